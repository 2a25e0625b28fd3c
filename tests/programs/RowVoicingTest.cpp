#include "programs/BodyTaps.h"
#include "programs/RowVoicing.h"

#include <gtest/gtest.h>

TEST (RowVoicing, VaroomCombinesBlockAndTrim)
{
    const RowVoicing rv = rowVoicingFor (74);
    EXPECT_EQ (rv.bodyTaps, kVaroomTaps);
    EXPECT_EQ (rv.bodyTapCount, 86);
    EXPECT_FLOAT_EQ (rv.bodyTapGain, 0.3f);
    EXPECT_FLOAT_EQ (rv.bodyTapLowpassShare, 0.7f);
    EXPECT_FLOAT_EQ (rv.tankInputGain, 0.3f);
    EXPECT_FLOAT_EQ (rv.earlyFieldToTankGain, 0.25f);
    EXPECT_FLOAT_EQ (rv.earlyFieldDiffusion, 0.9f);
    EXPECT_FLOAT_EQ (rv.earlyFieldSmoothHz, 1500.0f);
    EXPECT_FLOAT_EQ (rv.decayScale, 2.756f);
    EXPECT_FLOAT_EQ (rv.decayHighRatio, 0.9362f);
    EXPECT_FLOAT_EQ (rv.hfCutoffScale, 4.0f);
    EXPECT_FLOAT_EQ (rv.inputShelfDb, 11.8584f);
    EXPECT_FLOAT_EQ (rv.inputShelfHz, 250.0f);
    EXPECT_FLOAT_EQ (rv.spreadScale, 0.413f);
    EXPECT_FLOAT_EQ (rv.spinOverride, 52.0f);
    EXPECT_FLOAT_EQ (rv.bassScale, 1.53f);
    EXPECT_FLOAT_EQ (rv.levelTrimDb, 3.57152f);
    EXPECT_FLOAT_EQ (rv.programLevelDb, -2.7672f);
    EXPECT_FLOAT_EQ (rv.directTapMs, 12.43125f);
    EXPECT_FLOAT_EQ (rv.dampingPoles, 2.0f);
    EXPECT_FLOAT_EQ (rv.lowCutHz, 0.0f);
    EXPECT_FLOAT_EQ (rv.referenceSize, 28.0f);
    EXPECT_FLOAT_EQ (rv.referenceWander, 0.0f);
}

TEST (RowVoicing, LargeHallTakesItsDecayHighRatioFromTheTrim)
{
    const RowVoicing rv = rowVoicingFor (25);
    EXPECT_FLOAT_EQ (rv.decayHighRatio, 0.705f);
    EXPECT_FLOAT_EQ (rv.hfCutoffScale, 1.1589f);
    EXPECT_FLOAT_EQ (rv.inputShelfDb, 7.7223f);
    EXPECT_FLOAT_EQ (rv.inputShelfHz, 30.8f);
    EXPECT_FLOAT_EQ (rv.spinOverride, 52.0f);
    EXPECT_FLOAT_EQ (rv.levelTrimDb, 2.05542f);
    EXPECT_FLOAT_EQ (rv.spreadScale, 1.1624f);
    EXPECT_FLOAT_EQ (rv.directTapMs, 5.18375f);
    EXPECT_FLOAT_EQ (rv.tankQDb, -300.0f);
    EXPECT_EQ (rv.bodyTaps, nullptr);
}

TEST (RowVoicing, ChorusRoomWobblesSlowly)
{
    const RowVoicing rv = rowVoicingFor (63);
    EXPECT_FLOAT_EQ (rv.wobbleScale, 12.0f);
    EXPECT_FLOAT_EQ (rv.tapWobbleHz, 1.0f);
    EXPECT_EQ (rv.bodyTaps, kChorusRoomBodyTaps);
    EXPECT_EQ (rv.bodyTapCount, 79);
    EXPECT_FLOAT_EQ (rv.directTapMs, 12.43125f);

    const RowVoicing medium = rowVoicingFor (2);
    EXPECT_FLOAT_EQ (medium.wobbleScale, 8.0f);
    EXPECT_FLOAT_EQ (medium.tapWobbleHz, 1.5f);

    const RowVoicing plain = rowVoicingFor (3);
    EXPECT_FLOAT_EQ (plain.wobbleScale, 1.0f);
    EXPECT_FLOAT_EQ (plain.tapWobbleHz, 6.0f);
}

TEST (RowVoicing, DecayDiffusionIsFixedFromRow95On)
{
    struct Case { int row; float value; };
    const Case cases[] = { { 0, 0.35f }, { 73, 0.45f }, { 94, 0.35f }, { 95, 0.65f }, { 134, 0.65f }, { 248, 0.65f } };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ (rowVoicingFor (c.row).decayDiffusion, c.value) << "row " << c.row;
}

TEST (RowVoicing, DirectTapDelayByRowRange)
{
    const float shortTap = 5.18375f;
    const float longTap = 12.43125f;
    struct Case { int row; float ms; };
    const Case cases[] = {
        { 0, shortTap }, { 54, shortTap }, { 55, longTap }, { 74, longTap }, { 75, shortTap }, { 84, shortTap },
        { 85, longTap }, { 94, longTap }, { 95, shortTap }, { 189, shortTap }, { 190, longTap },
        { 191, shortTap }, { 207, shortTap }, { 208, longTap }, { 248, longTap },
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ (rowVoicingFor (c.row).directTapMs, c.ms) << "row " << c.row;
}

TEST (RowVoicing, TankQuantisation)
{
    EXPECT_FLOAT_EQ (tankQDbForRow (9), -300.0f);
    EXPECT_FLOAT_EQ (tankQDbForRow (2), -108.0f);
    EXPECT_FLOAT_EQ (tankQDbForRow (0), -100.0f);
    EXPECT_FLOAT_EQ (tankQDbForRow (17), -84.0f);
    EXPECT_FLOAT_EQ (tankQDbForRow (23), -300.0f);
    EXPECT_FLOAT_EQ (tankQDbForRow (78), -88.0f);
    EXPECT_FLOAT_EQ (tankQDbForRow (-1), -300.0f);
    EXPECT_FLOAT_EQ (rowVoicingFor (8).tankQDb, -96.0f);
}

TEST (RowVoicing, TrimDefaultsReplaceNonPositiveValues)
{
    // Small Room: bass, modulation and input diffusion scales of 0 fall back to 1.
    const RowVoicing smallRoom = rowVoicingFor (38);
    EXPECT_FLOAT_EQ (smallRoom.bassScale, 1.0f);
    EXPECT_FLOAT_EQ (smallRoom.modScale, 1.0f);
    EXPECT_FLOAT_EQ (smallRoom.inputDiffusionScale, 1.0f);
    EXPECT_FLOAT_EQ (smallRoom.inputShelfDb, -6.0f);
    EXPECT_FLOAT_EQ (smallRoom.sideBassGain, 1.5f);
    EXPECT_FLOAT_EQ (smallRoom.sideBassHz, 700.0f);
    EXPECT_FLOAT_EQ (smallRoom.earlyFieldLevelDb, -9.0f);
    EXPECT_EQ (smallRoom.earlyFieldTaps, 45);

    const RowVoicing mediumRoom = rowVoicingFor (37);
    EXPECT_FLOAT_EQ (mediumRoom.earlyFieldLevelDb, -6.0f);
    EXPECT_EQ (mediumRoom.earlyFieldTaps, 24);
    EXPECT_FLOAT_EQ (mediumRoom.earlyFieldAmount, 2.5f);

    const RowVoicing bigBottom = rowVoicingFor (67);
    EXPECT_FLOAT_EQ (bigBottom.gateThresholdDb, -63.7f);
    EXPECT_FLOAT_EQ (bigBottom.gateRatio, 1.48f);
}

TEST (RowVoicing, TrimMultipliesAndForces)
{
    const RowVoicing aPlate = rowVoicingFor (10);     // block 1.196, trim 1.4108
    EXPECT_FLOAT_EQ (aPlate.hfCutoffScale, 1.196f * 1.4108f);
    EXPECT_EQ (aPlate.earlyDry, 0);

    const RowVoicing smallHallStage = rowVoicingFor (30);
    EXPECT_EQ (smallHallStage.earlyDry, 1);
    EXPECT_FLOAT_EQ (smallHallStage.modDiffusion, 0.45f);

    const RowVoicing smallHall = rowVoicingFor (29);  // block 2.2, trim 1.0652
    EXPECT_FLOAT_EQ (smallHall.spreadScale, 2.2f * 1.0652f);
    EXPECT_FLOAT_EQ (smallHall.earlyToTank, 0.35f);
    EXPECT_FLOAT_EQ (smallHall.bloomOffsetMs, 12.0f);
}

TEST (RowVoicing, RowWithoutTrimUsesNeutralTrimValues)
{
    const RowVoicing rv = rowVoicingFor (134);
    EXPECT_FLOAT_EQ (rv.programLevelDb, 99.0f);
    EXPECT_FLOAT_EQ (rv.levelTrimDb, 0.0f);
    EXPECT_FLOAT_EQ (rv.decayScale, 1.0f);
    EXPECT_FLOAT_EQ (rv.gateThresholdDb, -1000.0f);
    EXPECT_FLOAT_EQ (rv.earlyFieldLevelDb, -9.0f);
    EXPECT_EQ (rv.earlyFieldTaps, 45);
    EXPECT_FLOAT_EQ (rv.dampingAmount, 0.44f);
    EXPECT_FLOAT_EQ (rv.earlyToTank, 0.6f);
    EXPECT_FLOAT_EQ (rv.tapBurstMs, 4.0f);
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
    for (int row : { 45, 47, 48, 49 })
        EXPECT_TRUE (twinLinearInterpolationForRow (row)) << "row " << row;
    for (int row : { -1, 46, 50, 54, 25, 134 })
        EXPECT_FALSE (twinLinearInterpolationForRow (row)) << "row " << row;
}

TEST (RowVoicing, InitialValuesAreNeutral)
{
    const RowVoicing rv;
    EXPECT_FLOAT_EQ (rv.referenceSize, 38.0f);
    EXPECT_FLOAT_EQ (rv.referenceWander, 0.21f);
    EXPECT_FLOAT_EQ (rv.modDepthMs, 2.0f);
    EXPECT_FLOAT_EQ (rv.decayDiffusion, 0.65f);
    EXPECT_FLOAT_EQ (rv.dampingPoles, 2.0f);
    EXPECT_FLOAT_EQ (rv.echoMirrorB, 1.0f);
    EXPECT_FLOAT_EQ (rv.inputShelfHz, 250.0f);
    EXPECT_FLOAT_EQ (rv.gateThresholdDb, -1000.0f);
    EXPECT_EQ (rv.earlyFieldTaps, 45);
    EXPECT_EQ (rv.bodyTaps, nullptr);
    EXPECT_EQ (rv.bodyTapCount, 0);

    // Rows outside the table leave the voicing neutral.
    const RowVoicing outside = rowVoicingFor (249);
    EXPECT_FLOAT_EQ (outside.referenceSize, 38.0f);
    EXPECT_FLOAT_EQ (outside.tankQDb, 0.0f);
}
