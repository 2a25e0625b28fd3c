#pragma once

#include "ProgramTypes.h"

#include <cstdint>

// Everything the voicing pass needs from the current program's row: the row's voicing
// block, its trim and its tank quantisation level. The initial values are the neutral
// voicing used before any program is applied.
struct RowVoicing
{
    float tankQDb = 0.0f;
    float decayScale = 1.0f;
    float wanderScale = 1.0f;
    float decayHighRatio = 0.0f;
    float wobbleScale = 1.0f;
    float tapWobbleHz = 6.0f;
    float spreadScale = 1.0f;
    float decayDiffusion = 0.65f;
    float sizeFactor = 1.0f;
    float innerDiffusion = 0.0f;
    float modDiffusion = 0.0f;
    float allpassSkew = 0.0f;
    float modAllpassScale = 1.0f;
    float innerAllpassScale = 1.0f;
    float decayAllpassScale = 1.0f;
    float echoMirrorA = 0.0f;
    float echoMirrorB = 1.0f;
    float echoFlatten = 0.0f;
    float earlyToTank = 0.0f;
    float bloomOffsetMs = 0.0f;
    float bloomMix = 1.0f;
    float earlyLowpassHz = 0.0f;
    float densityAmount = 0.0f;
    float densityFeedback = 0.0f;
    float postAllpassAmount = 0.0f;
    float tapBurstMs = 0.0f;
    const BodyTap* bodyTaps = nullptr;
    std::int32_t bodyTapCount = 0;
    float bodyTapGain = 1.0f;
    float bodyTapLowpassShare = 0.0f;
    float tankInputGain = 1.0f;
    float earlyFieldToTankGain = 0.0f;
    float earlyFieldDiffusion = 0.0f;
    float earlyFieldSmoothHz = 0.0f;
    float bassMapBlend = 0.0f;
    float modDepthMs = 2.0f;
    float width = 1.0f;
    float lowCutHz = 0.0f;
    float dampingPoles = 2.0f;
    float outputShelfDb = 0.0f;
    float hfCutoffScale = 1.0f;
    float dampingAmount = 1.0f;
    float inputShelfDb = 0.0f;
    float inputShelfHz = 250.0f;
    std::int32_t earlyDry = 0;
    float referenceSize = 38.0f;
    float referenceWander = 0.21f;
    float directTapMs = 0.0f;
    float directTapGain = 0.0f;
    float spinOverride = 0.0f;
    float earlyFieldAmount = 0.0f;
    float bassScale = 1.0f;
    float modScale = 1.0f;
    float inputDiffusionScale = 1.0f;
    float sideBassGain = 1.0f;
    float sideBassHz = 500.0f;
    float gateThresholdDb = -1000.0f;
    float gateRatio = 1.0f;
    float gateHoldMs = 0.0f;
    float earlyFieldLevelDb = -9.0f;
    std::int32_t earlyFieldTaps = 45;
    float levelTrimDb = 0.0f;
    float programLevelDb = 0.0f;    // below 90: the level the program loads; 99 = none
};

// Voicing of a kPrograms row (0..248); any other row gives the neutral voicing.
// Reads only constant tables and allocates nothing, so it is safe on the audio thread.
RowVoicing rowVoicingFor (int row);

// Tank quantisation level of a row in dB; -300 (off) for rows without one.
float tankQDbForRow (int row);

// The first kProgTrims entry of a row, or nullptr when the row has none.
const ProgramTrim* findProgTrim (int row);

// True when the row's trim asks the twin delay for linear interpolation.
bool twinLinearInterpolationForRow (int row);
