#pragma once

#include "ProgramTypes.h"

#include <cstdint>

namespace programs
{
// The voicing block in force before any program is applied.
constexpr ProgramVoicingBlock kNeutralVoicingBlock {
    1.0f,       // width
    2.0f,       // dampingPoles
    0.0f,       // lowCutHz
    2.0f,       // modDepthMs
    0.0f,       // bassMapBlend
    1.0f,       // hfCutoffScale
    1.0f,       // dampingAmount
    0.0f,       // outputShelfDb
    0.0f,       // inputShelfDb
    250.0f,     // inputShelfHz
    0,          // earlyDry
    0.0f,       // earlyToTank
    0.0f,       // bloomOffsetMs
    1.0f,       // bloomMix
    0.0f,       // earlyLowpassHz
    0.0f,       // densityAmount
    0.0f,       // densityFeedback
    0.0f,       // postAllpassAmount
    0.0f,       // tapBurstMs
    0.0f,       // decayHighRatio
    1.0f,       // spreadScale
    nullptr,    // bodyTaps
    0,          // bodyTapCount
    1.0f,       // bodyTapGain
    1.0f,       // tankInputGain
    0.0f,       // earlyFieldToTankGain
    0.0f,       // earlyFieldDiffusion
    0.65f,      // decayDiffusion
    0.0f,       // earlyFieldSmoothHz
    0.0f,       // bodyTapLowpassShare
    1.0f,       // sizeFactor
    0.0f,       // innerDiffusion
    0.0f,       // modDiffusion
    0.0f,       // allpassSkew
    1.0f,       // modAllpassScale
    1.0f,       // innerAllpassScale
    1.0f,       // decayAllpassScale
    0.0f,       // echoMirrorA
    1.0f,       // echoMirrorB
    0.0f,       // echoFlatten
};

// Everything the voicing pass needs from the current program's row: the row's voicing block,
// its trim and its tank quantisation level. The initial values are the neutral voicing used
// before any program is applied.
//
// block is the row's voicing block as kPrograms lists it. The fields after it that share a name
// with a block field (decayHighRatio, spreadScale, decayDiffusion, hfCutoffScale, dampingAmount,
// inputShelfDb, inputShelfHz, earlyDry) hold the values after the trim and the row rules; the
// voicing pass reads those, never the block's own copy. Every other block field is used as is.
struct RowVoicing
{
    ProgramVoicingBlock block = kNeutralVoicingBlock;

    float tankQDb = 0.0f;
    float decayScale = 1.0f;
    float wanderScale = 1.0f;
    float decayHighRatio = 0.0f;
    float wobbleScale = 1.0f;
    float tapWobbleHz = 6.0f;
    float spreadScale = 1.0f;
    float decayDiffusion = 0.65f;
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
} // namespace programs
