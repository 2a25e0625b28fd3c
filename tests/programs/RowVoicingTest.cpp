#include "programs/BodyTaps.h"
#include "programs/ProgramLookup.h"
#include "programs/ProgramTables.h"
#include "programs/RowVoicing.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <utility>

using programs::findProgTrim;
using programs::kProgramRowCount;
using programs::kPrograms;
using programs::kTankQ;
using programs::machineAlgorithmForRow;
using programs::ProgramDef;
using programs::ProgramTrim;
using programs::rowVoicingFor;
using programs::RowVoicing;
using programs::tankQDbForRow;
using programs::twinLinearInterpolationForRow;

namespace
{
// Injection direct taps, worked out by hand: 6.38 ms and 15.3 ms at 48 kHz, rescaled to 39 kHz.
constexpr float kShortDirectTapMs = 5.18375f;
constexpr float kLongDirectTapMs = 12.43125f;
constexpr float kTankQOffDb = -300.0f;

const ProgramTrim& trimOf (int row)
{
    const ProgramTrim* trim = findProgTrim (row);
    EXPECT_NE (trim, nullptr) << "row " << row;
    static const ProgramTrim none {};
    return trim != nullptr ? *trim : none;
}

bool inAny (int row, std::initializer_list<std::pair<int, int>> ranges)
{
    for (const auto& r : ranges)
        if (row >= r.first && row <= r.second)
            return true;
    return false;
}
} // namespace

TEST (RowVoicing, VaroomCombinesBlockAndTrim)
{
    const int row = 74;
    const RowVoicing rv = rowVoicingFor (row);
    const ProgramDef& rec = kPrograms[row];
    const ProgramTrim& trim = trimOf (row);

    // The voicing block arrives as the row holds it, with the row's own tap list.
    EXPECT_EQ (rv.block.bodyTaps, programs::kVaroomBodyTaps);
    EXPECT_EQ (rv.block.bodyTapCount, programs::kVaroomBodyTapCount);
    EXPECT_EQ (rv.block.bodyTapGain, rec.block.bodyTapGain);
    EXPECT_EQ (rv.block.bodyTapLowpassShare, rec.block.bodyTapLowpassShare);
    EXPECT_EQ (rv.block.tankInputGain, rec.block.tankInputGain);
    EXPECT_EQ (rv.block.earlyFieldToTankGain, rec.block.earlyFieldToTankGain);
    EXPECT_EQ (rv.block.earlyFieldDiffusion, rec.block.earlyFieldDiffusion);
    EXPECT_EQ (rv.block.earlyFieldSmoothHz, rec.block.earlyFieldSmoothHz);
    EXPECT_EQ (rv.block.dampingPoles, rec.block.dampingPoles);
    EXPECT_EQ (rv.block.lowCutHz, rec.block.lowCutHz);

    // Trim values taken over as they are.
    EXPECT_EQ (rv.decayScale, trim.decayScale);
    EXPECT_EQ (rv.spinOverride, trim.spinOverride);
    EXPECT_EQ (rv.bassScale, trim.bassScale);
    EXPECT_EQ (rv.levelTrimDb, trim.levelTrimDb);
    EXPECT_EQ (rv.programLevelDb, trim.programLevelDb);

    // Where the block holds the neutral value, the trim decides: its ratio replaces the block's
    // 0, its scales multiply the block's 1, its shelf offset adds to the block's 0 dB, and its
    // positive shelf frequency replaces the block's.
    ASSERT_EQ (rec.block.decayHighRatio, 0.0f);
    ASSERT_EQ (rec.block.hfCutoffScale, 1.0f);
    ASSERT_EQ (rec.block.spreadScale, 1.0f);
    ASSERT_EQ (rec.block.inputShelfDb, 0.0f);
    EXPECT_EQ (rv.decayHighRatio, trim.decayHighRatio);
    EXPECT_FLOAT_EQ (rv.hfCutoffScale, 4.0f);           // 1 x 4
    EXPECT_EQ (rv.inputShelfDb, trim.inputShelfDbOffset);
    EXPECT_EQ (rv.inputShelfHz, trim.inputShelfHz);
    EXPECT_EQ (rv.spreadScale, trim.spreadScale);

    EXPECT_FLOAT_EQ (rv.directTapMs, kLongDirectTapMs);
    EXPECT_EQ (rv.referenceSize, rec.size);
    EXPECT_EQ (rv.referenceWander, rec.wander);
}

TEST (RowVoicing, LargeHallTakesItsDecayHighRatioFromTheTrim)
{
    const int row = 25;
    const RowVoicing rv = rowVoicingFor (row);
    const ProgramDef& rec = kPrograms[row];
    const ProgramTrim& trim = trimOf (row);

    // The block holds no ratio, scale or shelf of its own, so the trim's values come through.
    ASSERT_EQ (rec.block.decayHighRatio, 0.0f);
    ASSERT_GT (trim.decayHighRatio, 0.0f);
    ASSERT_EQ (rec.block.hfCutoffScale, 1.0f);
    ASSERT_EQ (rec.block.inputShelfDb, 0.0f);
    ASSERT_EQ (rec.block.spreadScale, 1.0f);
    EXPECT_EQ (rv.decayHighRatio, trim.decayHighRatio);
    EXPECT_EQ (rv.hfCutoffScale, trim.hfCutoffScale);
    EXPECT_EQ (rv.inputShelfDb, trim.inputShelfDbOffset);
    EXPECT_EQ (rv.inputShelfHz, trim.inputShelfHz);
    EXPECT_EQ (rv.spinOverride, trim.spinOverride);
    EXPECT_EQ (rv.levelTrimDb, trim.levelTrimDb);
    EXPECT_EQ (rv.spreadScale, trim.spreadScale);

    EXPECT_FLOAT_EQ (rv.directTapMs, kShortDirectTapMs);
    EXPECT_FLOAT_EQ (rv.tankQDb, kTankQOffDb);          // a hall has no tank quantisation
    EXPECT_EQ (rv.block.bodyTaps, nullptr);
}

TEST (RowVoicing, ChorusRoomWobblesSlowly)
{
    const RowVoicing rv = rowVoicingFor (63);
    EXPECT_FLOAT_EQ (rv.wobbleScale, 12.0f);
    EXPECT_FLOAT_EQ (rv.tapWobbleHz, 1.0f);
    EXPECT_EQ (rv.block.bodyTaps, programs::kChorusRoomBodyTaps);
    EXPECT_EQ (rv.block.bodyTapCount, programs::kChorusRoomBodyTapCount);
    EXPECT_FLOAT_EQ (rv.directTapMs, kLongDirectTapMs);

    const RowVoicing medium = rowVoicingFor (2);
    EXPECT_FLOAT_EQ (medium.wobbleScale, 8.0f);
    EXPECT_FLOAT_EQ (medium.tapWobbleHz, 1.5f);

    const RowVoicing plain = rowVoicingFor (3);
    EXPECT_FLOAT_EQ (plain.wobbleScale, 1.0f);
    EXPECT_FLOAT_EQ (plain.tapWobbleHz, 6.0f);
}

TEST (RowVoicing, DecayDiffusionIsFixedFromRow95On)
{
    // Below row 95 each row keeps its own value (rows differ: 73 is not 72); from 95 on, 0.65.
    EXPECT_NE (kPrograms[73].block.decayDiffusion, kPrograms[72].block.decayDiffusion);
    for (int row = 0; row < kProgramRowCount; ++row)
    {
        const float expected = row < 95 ? kPrograms[row].block.decayDiffusion : 0.65f;
        EXPECT_EQ (rowVoicingFor (row).decayDiffusion, expected) << "row " << row;
    }
}

TEST (RowVoicing, DirectTapDelayByRowRange)
{
    struct Case { int row; float ms; };
    const Case cases[] = {
        { 0, kShortDirectTapMs }, { 54, kShortDirectTapMs }, { 55, kLongDirectTapMs }, { 64, kLongDirectTapMs },
        { 65, kLongDirectTapMs }, { 74, kLongDirectTapMs }, { 75, kShortDirectTapMs }, { 84, kShortDirectTapMs },
        { 85, kLongDirectTapMs }, { 94, kLongDirectTapMs }, { 95, kShortDirectTapMs }, { 189, kShortDirectTapMs },
        { 190, kLongDirectTapMs }, { 191, kShortDirectTapMs }, { 207, kShortDirectTapMs }, { 208, kLongDirectTapMs },
        { 248, kLongDirectTapMs },
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ (rowVoicingFor (c.row).directTapMs, c.ms) << "row " << c.row;

    // Over every row: the long tap exactly for the spaces rows, the effects rows and the late
    // effect-style rows.
    for (int row = 0; row < kProgramRowCount; ++row)
    {
        const bool longTap = inAny (row, { { 55, 74 }, { 85, 94 }, { 190, 190 }, { 208, 248 } });
        EXPECT_FLOAT_EQ (rowVoicingFor (row).directTapMs, longTap ? kLongDirectTapMs : kShortDirectTapMs)
            << "row " << row;
    }
}

TEST (RowVoicing, TankQuantisation)
{
    // Each listed row finds its own level; a row is listed at most once.
    std::set<int> listed;
    for (const programs::TankQEntry& entry : kTankQ)
    {
        EXPECT_TRUE (listed.insert (entry.row).second) << "row " << entry.row << " listed twice";
        EXPECT_EQ (tankQDbForRow (entry.row), entry.db) << "row " << entry.row;

        // Levels are whole 4 dB steps between -108 and -80 dB, and only the random and ambience
        // families of the first ten "480L" families quantise their tank.
        EXPECT_GE (entry.db, -108.0f) << "row " << entry.row;
        EXPECT_LE (entry.db, -80.0f) << "row " << entry.row;
        EXPECT_EQ (static_cast<int> (entry.db) % 4, 0) << "row " << entry.row;
        int machine = -1;
        int algorithm = -1;
        machineAlgorithmForRow (entry.row, machine, algorithm);
        EXPECT_LT (entry.row, 95) << "row " << entry.row;
        EXPECT_TRUE (machine == 0 && (algorithm == 0 || algorithm == 2 || algorithm == 6 || algorithm == 8))
            << "row " << entry.row;
    }

    // Every other row, and no row at all, is off.
    for (int row = -1; row < kProgramRowCount; ++row)
    {
        if (listed.count (row) == 0)
        {
            EXPECT_FLOAT_EQ (tankQDbForRow (row), kTankQOffDb) << "row " << row;
        }
    }

    // The row voicing carries the level.
    for (int row : { 2, 8, 9 })
        EXPECT_EQ (rowVoicingFor (row).tankQDb, tankQDbForRow (row)) << "row " << row;
}

TEST (RowVoicing, TrimDefaultsReplaceNonPositiveValues)
{
    // Small Room: bass, modulation and input diffusion scales of 0 fall back to 1; an early-field
    // level of 0 dB and a tap count of 0 fall back to -9 dB and 45 taps.
    const ProgramTrim& smallRoomTrim = trimOf (38);
    ASSERT_EQ (smallRoomTrim.bassScale, 0.0f);
    ASSERT_EQ (smallRoomTrim.modScale, 0.0f);
    ASSERT_EQ (smallRoomTrim.inputDiffusionScale, 0.0f);
    ASSERT_EQ (smallRoomTrim.earlyFieldLevelDb, 0.0f);
    ASSERT_EQ (smallRoomTrim.earlyFieldTaps, 0.0f);
    ASSERT_EQ (kPrograms[38].block.inputShelfDb, 0.0f);
    const RowVoicing smallRoom = rowVoicingFor (38);
    EXPECT_FLOAT_EQ (smallRoom.bassScale, 1.0f);
    EXPECT_FLOAT_EQ (smallRoom.modScale, 1.0f);
    EXPECT_FLOAT_EQ (smallRoom.inputDiffusionScale, 1.0f);
    EXPECT_EQ (smallRoom.inputShelfDb, smallRoomTrim.inputShelfDbOffset);
    EXPECT_EQ (smallRoom.sideBassGain, smallRoomTrim.sideBassGain);
    EXPECT_EQ (smallRoom.sideBassHz, smallRoomTrim.sideBassHz);
    EXPECT_FLOAT_EQ (smallRoom.earlyFieldLevelDb, -9.0f);
    EXPECT_EQ (smallRoom.earlyFieldTaps, 45);

    // Medium Room: a negative level and a tap count of at least one are kept, the count as an int.
    const ProgramTrim& mediumRoomTrim = trimOf (37);
    ASSERT_LT (mediumRoomTrim.earlyFieldLevelDb, 0.0f);
    ASSERT_GE (mediumRoomTrim.earlyFieldTaps, 1.0f);
    const RowVoicing mediumRoom = rowVoicingFor (37);
    EXPECT_EQ (mediumRoom.earlyFieldLevelDb, mediumRoomTrim.earlyFieldLevelDb);
    EXPECT_EQ (mediumRoom.earlyFieldTaps, static_cast<int> (mediumRoomTrim.earlyFieldTaps));
    EXPECT_EQ (mediumRoom.earlyFieldAmount, mediumRoomTrim.earlyFieldAmount);

    // Big Bottom: the gate settings are taken over.
    const ProgramTrim& bigBottomTrim = trimOf (67);
    const RowVoicing bigBottom = rowVoicingFor (67);
    EXPECT_EQ (bigBottom.gateThresholdDb, bigBottomTrim.gateThresholdDb);
    EXPECT_EQ (bigBottom.gateRatio, bigBottomTrim.gateRatio);
}

TEST (RowVoicing, TrimMultipliesAndForces)
{
    const RowVoicing aPlate = rowVoicingFor (10);     // block 1.196, trim 1.4108
    EXPECT_FLOAT_EQ (aPlate.hfCutoffScale, 1.196f * 1.4108f);
    EXPECT_EQ (aPlate.earlyDry, 0);

    const RowVoicing smallHallStage = rowVoicingFor (30);
    EXPECT_EQ (smallHallStage.earlyDry, 1);
    EXPECT_EQ (smallHallStage.block.modDiffusion, kPrograms[30].block.modDiffusion);

    const RowVoicing smallHall = rowVoicingFor (29);  // block 2.2, trim 1.0652
    EXPECT_FLOAT_EQ (smallHall.spreadScale, 2.2f * 1.0652f);
    EXPECT_EQ (smallHall.block.earlyToTank, kPrograms[29].block.earlyToTank);
    EXPECT_EQ (smallHall.block.bloomOffsetMs, kPrograms[29].block.bloomOffsetMs);
}

TEST (RowVoicing, RowWithoutTrimUsesNeutralTrimValues)
{
    ASSERT_EQ (findProgTrim (134), nullptr);
    const RowVoicing rv = rowVoicingFor (134);
    EXPECT_FLOAT_EQ (rv.programLevelDb, 99.0f);
    EXPECT_FLOAT_EQ (rv.levelTrimDb, 0.0f);
    EXPECT_FLOAT_EQ (rv.decayScale, 1.0f);
    EXPECT_FLOAT_EQ (rv.gateThresholdDb, -1000.0f);
    EXPECT_FLOAT_EQ (rv.earlyFieldLevelDb, -9.0f);
    EXPECT_EQ (rv.earlyFieldTaps, 45);

    // The row's own voicing stays: a positive damping amount is kept as it is.
    const ProgramDef& rec = kPrograms[134];
    ASSERT_GT (rec.block.dampingAmount, 0.0f);
    EXPECT_EQ (rv.dampingAmount, rec.block.dampingAmount);
    EXPECT_EQ (rv.block.earlyToTank, rec.block.earlyToTank);
    EXPECT_EQ (rv.block.tapBurstMs, rec.block.tapBurstMs);
    EXPECT_FLOAT_EQ (rv.inputShelfHz, 250.0f);
}

TEST (RowVoicing, NeutralTrimEntryMatchesHavingNoEntry)
{
    // Row 95 has a stand-in trim entry, row 200 none; neither is a reachable program.
    const RowVoicing withEntry = rowVoicingFor (95);
    const RowVoicing withoutEntry = rowVoicingFor (200);
    EXPECT_FLOAT_EQ (withEntry.programLevelDb, withoutEntry.programLevelDb);
    EXPECT_FLOAT_EQ (withEntry.decayScale, withoutEntry.decayScale);
    EXPECT_FLOAT_EQ (withEntry.bassScale, withoutEntry.bassScale);
    EXPECT_FLOAT_EQ (withEntry.sideBassHz, withoutEntry.sideBassHz);
    EXPECT_FLOAT_EQ (withEntry.earlyFieldLevelDb, withoutEntry.earlyFieldLevelDb);
    EXPECT_EQ (withEntry.earlyFieldTaps, withoutEntry.earlyFieldTaps);
    EXPECT_FLOAT_EQ (withEntry.inputShelfHz, 250.0f);
    EXPECT_FLOAT_EQ (withEntry.hfCutoffScale, 1.0f);
}

TEST (RowVoicing, TwinLinearInterpolationRows)
{
    // The trims store the choice as a switch (0 or 1); only twin-delay rows switch it on, and
    // rows without a trim or outside the table never do.
    int rowsAsking = 0;
    for (int row = -1; row <= kProgramRowCount; ++row)
    {
        const ProgramTrim* trim = findProgTrim (row);
        const float stored = trim != nullptr ? trim->twinLinearInterpolation : 0.0f;
        ASSERT_TRUE (stored == 0.0f || stored == 1.0f) << "row " << row;
        EXPECT_EQ (twinLinearInterpolationForRow (row), stored == 1.0f) << "row " << row;
        if (twinLinearInterpolationForRow (row))
        {
            ++rowsAsking;
            EXPECT_TRUE (row >= programs::kTwinDelayFirstRow
                         && row < programs::kTwinDelayFirstRow + programs::kTwinDelayProgramCount)
                << "row " << row;
        }
    }
    EXPECT_GT (rowsAsking, 0);
}

TEST (RowVoicing, InitialValuesAreNeutral)
{
    const RowVoicing rv;
    EXPECT_FLOAT_EQ (rv.referenceSize, 38.0f);
    EXPECT_FLOAT_EQ (rv.referenceWander, 0.21f);
    EXPECT_FLOAT_EQ (rv.block.modDepthMs, 2.0f);
    EXPECT_FLOAT_EQ (rv.decayDiffusion, 0.65f);
    EXPECT_FLOAT_EQ (rv.block.dampingPoles, 2.0f);
    EXPECT_FLOAT_EQ (rv.block.echoMirrorB, 1.0f);
    EXPECT_FLOAT_EQ (rv.inputShelfHz, 250.0f);
    EXPECT_FLOAT_EQ (rv.gateThresholdDb, -1000.0f);
    EXPECT_EQ (rv.earlyFieldTaps, 45);
    EXPECT_EQ (rv.block.bodyTaps, nullptr);
    EXPECT_EQ (rv.block.bodyTapCount, 0);

    // Rows outside the table leave the voicing neutral.
    const RowVoicing outside = rowVoicingFor (249);
    EXPECT_FLOAT_EQ (outside.referenceSize, 38.0f);
    EXPECT_FLOAT_EQ (outside.tankQDb, 0.0f);
}
