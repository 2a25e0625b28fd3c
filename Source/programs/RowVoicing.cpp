/*
 * Builds the RowVoicing for one kPrograms row. It copies the row's voicing block, looks up the
 * tank quantisation level, and lays the row's trim (or the neutral trim) over it. It then applies
 * fixed per-row rules that combine block and trim values. The lookups are linear searches over
 * constant tables.
 */
#include "RowVoicing.h"

#include "NeutralProgram.h"
#include "ProgramLookup.h"
#include "ProgramTables.h"
#include "RowFamilies.h"

namespace programs
{
namespace
{
// Injection direct tap: the short delay for most rows, the long one for the rows of the
// "480L" spaces and effects algorithms.
constexpr float kShortDirectTapMs = 6.38f / 48.0f * 39.0f;
// Both taps are scaled by 39/48: the short one is 6.38 × 39 / 48 ≈ 5.18 ms and the long one 15.3 ×
// 39 / 48 ≈ 12.43 ms.
constexpr float kLongDirectTapMs = 15.3f / 48.0f * 39.0f;

// Rows from here on (the "224" rows and the later "480L" rows) use one fixed decay diffusion.
constexpr int kFirstRowWithFixedDecayDiffusion = 95;
constexpr float kFixedDecayDiffusion = 0.65f;

constexpr float kTankQOffDb = -300.0f;

bool usesLongDirectTap (int row)
{
    int machine = 0;
    int algorithm = 0;
    machineAlgorithmForRow (row, machine, algorithm);
    return machine == 0 && (algorithm == k480RandomSpaces || algorithm == k480WildSpaces || algorithm == k480Effects);
}

// Zero or negative table entries count as unset, so positiveOr (0.0f, 1.0f) gives 1.0.
float positiveOr (float value, float fallback)
{
    return value > 0.0f ? value : fallback;
}

// Fields copied as is keep even a zero. Scale fields fall back to 1, earlyFieldLevelDb to -9 dB
// unless negative, and earlyFieldTaps to 45 unless at least 1.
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
    // Only a positive trim ratio replaces the block's value, which rowVoicingFor sets just before
    // calling applyTrim.
    if (t.decayHighRatio > 0.0f)
        rv.decayHighRatio = t.decayHighRatio;
}
} // namespace

RowVoicing rowVoicingFor (int row)
{
    RowVoicing rv;
    // Out-of-range rows, negative ones included, return the default-constructed neutral voicing.
    if (row < 0 || row >= kProgramRowCount)
        return rv;

    const ProgramDef& rec = kPrograms[row];
    const ProgramVoicingBlock& block = rec.block;
    // A row without a trim entry behaves exactly as one with the neutral trim.
    const ProgramTrim* entry = findProgTrim (row);
    const ProgramTrim trim = entry != nullptr ? *entry : neutralTrim (row);

    rv.block = block;
    rv.tankQDb = tankQDbForRow (row);
    rv.decayHighRatio = block.decayHighRatio;
    applyTrim (rv, trim);

    // Only rows 2 and 63 get extra wobble: scale 8 at 1.5 Hz and 12 at 1.0 Hz; every other row
    // keeps 1 at 6 Hz.
    rv.wobbleScale = row == 2 ? 8.0f : row == 63 ? 12.0f : 1.0f;
    rv.tapWobbleHz = row == 2 ? 1.5f : row == 63 ? 1.0f : 6.0f;

    // The block and trim scales multiply: a block spread scale of 0.8 with an unset trim scale
    // gives 0.8 × 1 = 0.8.
    rv.spreadScale = block.spreadScale * positiveOr (trim.spreadScale, 1.0f);
    rv.decayDiffusion = row < kFirstRowWithFixedDecayDiffusion ? block.decayDiffusion : kFixedDecayDiffusion;
    rv.directTapMs = usesLongDirectTap (row) ? kLongDirectTapMs : kShortDirectTapMs;

    rv.hfCutoffScale = positiveOr (block.hfCutoffScale, 1.0f) * positiveOr (trim.hfCutoffScale, 1.0f);
    rv.dampingAmount = positiveOr (block.dampingAmount, 1.0f);
    rv.inputShelfDb = block.inputShelfDb + trim.inputShelfDbOffset;
    // A positive trim frequency wins; otherwise the block's is used, and 250 Hz when neither is
    // set.
    rv.inputShelfHz = trim.inputShelfHz > 0.0f ? trim.inputShelfHz : positiveOr (block.inputShelfHz, 250.0f);
    // A positive trim earlyDryForce can switch early dry on, but no trim can switch it off.
    rv.earlyDry = trim.earlyDryForce > 0.0f ? 1 : block.earlyDry;
    rv.referenceSize = rec.size;
    rv.referenceWander = rec.wander;
    return rv;
}

float tankQDbForRow (int row)
{
    for (const TankQEntry& entry : kTankQ)
        if (entry.row == row)
            return entry.db;
    return kTankQOffDb;
}

// The first matching entry wins; the pointer refers into the constant kProgTrims table.
const ProgramTrim* findProgTrim (int row)
{
    for (const ProgramTrim& trim : kProgTrims)
        if (trim.row == row)
            return &trim;
    return nullptr;
}

bool twinLinearInterpolationForRow (int row)
{
    const ProgramTrim* trim = findProgTrim (row);
    return trim != nullptr && trim->twinLinearInterpolation > 0.5f;
}
} // namespace programs
