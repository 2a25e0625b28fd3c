#include "RowVoicing.h"

#include "NeutralProgram.h"
#include "ProgramTables.h"

namespace
{
// Injection direct tap: the short delay for most rows, the long one for the spaces,
// the effects rows and the late effect-style rows.
constexpr float kShortDirectTapMs = 6.38f / 48.0f * 39.0f;
constexpr float kLongDirectTapMs = 15.3f / 48.0f * 39.0f;

bool usesLongDirectTap (int row)
{
    return (row >= 55 && row <= 74) || (row >= 85 && row <= 94) || row == 190 || row >= 208;
}

float positiveOr (float value, float fallback)
{
    return value > 0.0f ? value : fallback;
}

void applyTrim (RowVoicing& rv, const ProgramTrim& t)
{
    rv.decayScale = t.decayScale;
    rv.wanderScale = t.wanderScale;
    rv.directTapGain = t.directTapGain;
    rv.spinOverride = t.spinOverride;
    rv.sideBassGain = t.sideBassGain;
    rv.sideBassHz = t.sideBassHz;
    rv.gateThresholdDb = t.gateThresholdDb;
    rv.gateRatio = t.gateRatio;
    rv.gateHoldMs = t.gateHoldMs;
    rv.levelTrimDb = t.levelTrimDb;
    rv.programLevelDb = t.programLevelDb;
    rv.earlyFieldAmount = t.earlyFieldAmount;
    rv.bassScale = positiveOr (t.bassScale, 1.0f);
    rv.modScale = positiveOr (t.modScale, 1.0f);
    rv.inputDiffusionScale = positiveOr (t.inputDiffusionScale, 1.0f);
    rv.earlyFieldLevelDb = t.earlyFieldLevelDb < 0.0f ? t.earlyFieldLevelDb : -9.0f;
    rv.earlyFieldTaps = t.earlyFieldTaps >= 1.0f ? static_cast<std::int32_t> (t.earlyFieldTaps) : 45;
    if (t.decayHighRatio > 0.0f)
        rv.decayHighRatio = t.decayHighRatio;
}

void copyVoicingBlock (RowVoicing& rv, const ProgramDef& rec)
{
    rv.sizeFactor = rec.sizeFactor;
    rv.innerDiffusion = rec.innerDiffusion;
    rv.modDiffusion = rec.modDiffusion;
    rv.allpassSkew = rec.allpassSkew;
    rv.modAllpassScale = rec.modAllpassScale;
    rv.innerAllpassScale = rec.innerAllpassScale;
    rv.decayAllpassScale = rec.decayAllpassScale;
    rv.echoMirrorA = rec.echoMirrorA;
    rv.echoMirrorB = rec.echoMirrorB;
    rv.echoFlatten = rec.echoFlatten;
    rv.earlyToTank = rec.earlyToTank;
    rv.bloomOffsetMs = rec.bloomOffsetMs;
    rv.bloomMix = rec.bloomMix;
    rv.earlyLowpassHz = rec.earlyLowpassHz;
    rv.densityAmount = rec.densityAmount;
    rv.densityFeedback = rec.densityFeedback;
    rv.postAllpassAmount = rec.postAllpassAmount;
    rv.tapBurstMs = rec.tapBurstMs;
    rv.bodyTaps = rec.bodyTaps;
    rv.bodyTapCount = rec.bodyTapCount;
    rv.bodyTapGain = rec.bodyTapGain;
    rv.bodyTapLowpassShare = rec.bodyTapLowpassShare;
    rv.tankInputGain = rec.tankInputGain;
    rv.earlyFieldToTankGain = rec.earlyFieldToTankGain;
    rv.earlyFieldDiffusion = rec.earlyFieldDiffusion;
    rv.earlyFieldSmoothHz = rec.earlyFieldSmoothHz;
    rv.bassMapBlend = rec.bassMapBlend;
    rv.modDepthMs = rec.modDepthMs;
    rv.width = rec.width;
    rv.lowCutHz = rec.lowCutHz;
    rv.dampingPoles = rec.dampingPoles;
    rv.outputShelfDb = rec.outputShelfDb;
}
} // namespace

RowVoicing rowVoicingFor (int row)
{
    RowVoicing rv;
    if (row < 0 || row >= kProgramRowCount)
        return rv;

    const ProgramDef& rec = kPrograms[row];
    // A row without a trim entry behaves exactly as one with the neutral trim.
    const ProgramTrim* entry = findProgTrim (row);
    const ProgramTrim trim = entry != nullptr ? *entry : neutralTrim (row);

    rv.tankQDb = tankQDbForRow (row);
    rv.decayHighRatio = rec.decayHighRatio;
    applyTrim (rv, trim);

    rv.wobbleScale = row == 2 ? 8.0f : row == 63 ? 12.0f : 1.0f;
    rv.tapWobbleHz = row == 2 ? 1.5f : row == 63 ? 1.0f : 6.0f;

    rv.spreadScale = rec.spreadScale * positiveOr (trim.spreadScale, 1.0f);
    rv.decayDiffusion = row < 95 ? rec.decayDiffusion : 0.65f;
    rv.directTapMs = usesLongDirectTap (row) ? kLongDirectTapMs : kShortDirectTapMs;

    copyVoicingBlock (rv, rec);
    rv.hfCutoffScale = positiveOr (rec.hfCutoffScale, 1.0f) * positiveOr (trim.hfCutoffScale, 1.0f);
    rv.dampingAmount = positiveOr (rec.dampingAmount, 1.0f);
    rv.inputShelfDb = rec.inputShelfDb + trim.inputShelfDbOffset;
    rv.inputShelfHz = trim.inputShelfHz > 0.0f ? trim.inputShelfHz : positiveOr (rec.inputShelfHz, 250.0f);
    rv.earlyDry = trim.earlyDryForce > 0.0f ? 1 : rec.earlyDry;
    rv.referenceSize = rec.size;
    rv.referenceWander = rec.wander;
    return rv;
}
