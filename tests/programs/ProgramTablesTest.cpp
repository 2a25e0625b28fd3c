#include "programs/BodyTaps.h"
#include "programs/ProgramLookup.h"
#include "programs/ProgramTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

TEST (ProgramTables, ReachableRowsHoldTheirListedParameters)
{
    const ProgramDef& largeHall = kPrograms[25];
    EXPECT_FLOAT_EQ (largeHall.reverbTime, 2.19f);
    EXPECT_FLOAT_EQ (largeHall.shapePercent, 49.4118f);
    EXPECT_FLOAT_EQ (largeHall.spread, 179.0f);
    EXPECT_FLOAT_EQ (largeHall.size, 37.0f);
    EXPECT_FLOAT_EQ (largeHall.hfCutoff, 2860.0f);
    EXPECT_FLOAT_EQ (largeHall.preDelay, 24.0f);
    EXPECT_FLOAT_EQ (largeHall.bassMultiply, 1.2194f);
    EXPECT_FLOAT_EQ (largeHall.crossover, 752.0f);
    EXPECT_FLOAT_EQ (largeHall.rtHfCutoff, 4180.0f);
    EXPECT_FLOAT_EQ (largeHall.diffusion, 99.0f);
    EXPECT_EQ (largeHall.mode, 0);

    const ProgramDef& ricochet = kPrograms[73];
    EXPECT_FLOAT_EQ (ricochet.rtHfCutoff, 11010.5596f);
    EXPECT_FLOAT_EQ (ricochet.preEchoDelay[0], 371.81f);
    EXPECT_FLOAT_EQ (ricochet.preEchoDelay[1], 315.93f);
    EXPECT_FLOAT_EQ (ricochet.preEchoDelay[2], 0.0f);

    const ProgramDef& richPlate = kPrograms[191];
    EXPECT_EQ (richPlate.mode, 4);
    EXPECT_FLOAT_EQ (richPlate.size, 33.9438f);
    EXPECT_FLOAT_EQ (richPlate.spin, 20.0f);
    EXPECT_FLOAT_EQ (richPlate.wander, 0.21f);

    const ProgramDef& whispers = kPrograms[87];
    EXPECT_FLOAT_EQ (whispers.spread, 61.5f);
    EXPECT_FLOAT_EQ (whispers.spin, 20.0f);
    EXPECT_FLOAT_EQ (whispers.wander, 0.15f);
}

TEST (ProgramTables, PreEchoListsFillFromTheFirstTap)
{
    const ProgramDef& varoom = kPrograms[74];
    EXPECT_FLOAT_EQ (varoom.preEchoLevel[0], 1.7f);
    EXPECT_FLOAT_EQ (varoom.preEchoLevel[11], 3.8f);
    EXPECT_FLOAT_EQ (varoom.preEchoDelay[0], 1.5f);
    EXPECT_FLOAT_EQ (varoom.preEchoDelay[11], 71.3f);

    const ProgramDef& smallBright = kPrograms[44];
    EXPECT_FLOAT_EQ (smallBright.preEchoLevel[3], 54.4035f);
    EXPECT_FLOAT_EQ (smallBright.preEchoDelay[3], 43.87f);
    EXPECT_FLOAT_EQ (smallBright.preEchoLevel[4], 0.0f);

    const ProgramDef& snare = kPrograms[13];
    EXPECT_FLOAT_EQ (snare.preEchoLevel[0], 35.5f);
    EXPECT_FLOAT_EQ (snare.preEchoDelay[1], 152.0f);
}

TEST (ProgramTables, ReachableProgramsCarryNoOwnLevelOrShelf)
{
    for (int number = 0; number < 50; ++number)
    {
        const int row = rowForProgram (number);
        const ProgramDef& rec = kPrograms[row];
        EXPECT_FLOAT_EQ (rec.level, 0.0f) << "row " << row;
        EXPECT_FLOAT_EQ (rec.shelf, 0.0f) << "row " << row;
        EXPECT_EQ (rec.engine, (row >= 85 && row <= 94) ? 1 : 0) << "row " << row;
        EXPECT_EQ (rec.mode, (row >= 191 && row <= 195) ? 4 : 0) << "row " << row;
    }
}

TEST (ProgramTables, UnreachableRowsLoadAsDefaultReverb)
{
    for (int row : { 0, 15, 55, 95, 134, 200, 248 })
    {
        const ProgramDef& rec = kPrograms[row];
        EXPECT_FLOAT_EQ (rec.reverbTime, 1.415f) << "row " << row;
        EXPECT_FLOAT_EQ (rec.shapePercent * 2.55f, 51.0f) << "row " << row;
        EXPECT_FLOAT_EQ (rec.size, 27.0f) << "row " << row;
        EXPECT_EQ (rec.mode, 0) << "row " << row;
        EXPECT_EQ (rec.engine, 0) << "row " << row;
    }
    for (int row = 45; row <= 54; ++row)
    {
        EXPECT_EQ (kPrograms[row].engine, 1) << "row " << row;
        EXPECT_EQ (kPrograms[row].mode, 3) << "row " << row;
    }
}

TEST (ProgramTables, VoicingBlockExceptions)
{
    EXPECT_FLOAT_EQ (kPrograms[15].width, 0.7f);
    EXPECT_FLOAT_EQ (kPrograms[80].width, 0.8f);
    EXPECT_FLOAT_EQ (kPrograms[106].dampingPoles, 2.0f);
    EXPECT_FLOAT_EQ (kPrograms[107].dampingPoles, 1.0f);
    EXPECT_FLOAT_EQ (kPrograms[33].lowCutHz, 120.0f);
    EXPECT_FLOAT_EQ (kPrograms[84].lowCutHz, 150.0f);
    EXPECT_FLOAT_EQ (kPrograms[95].lowCutHz, 20.0f);
    EXPECT_FLOAT_EQ (kPrograms[8].modDepthMs, 2.5f);
    EXPECT_FLOAT_EQ (kPrograms[9].bassMapBlend, 1.0f);
    EXPECT_FLOAT_EQ (kPrograms[10].bassMapBlend, 0.0f);
    EXPECT_FLOAT_EQ (kPrograms[112].dampingAmount, 0.35f);
    EXPECT_FLOAT_EQ (kPrograms[190].decayHighRatio, 2.38828f);
    EXPECT_FLOAT_EQ (kPrograms[248].decayHighRatio, 1.53984f);
    EXPECT_FLOAT_EQ (kPrograms[22].sizeFactor, 2.0f);
    EXPECT_FLOAT_EQ (kPrograms[33].echoMirrorA, 1.0f);
    EXPECT_FLOAT_EQ (kPrograms[34].echoMirrorB, 1.6f);
    EXPECT_FLOAT_EQ (kPrograms[20].modAllpassScale, 1.08f);
    EXPECT_FLOAT_EQ (kPrograms[33].innerAllpassScale, 1.08f);
}

TEST (ProgramTables, EffectsAndTwinDelayEntries)
{
    const EffectsProgramDef& whispers = kEffectsPrograms[87 - kEffectsFirstRow];
    EXPECT_EQ (whispers.fxNum, 28);
    EXPECT_FLOAT_EQ (whispers.fxFbl, 0.15849f);
    EXPECT_FLOAT_EQ (whispers.fxFbd, 412.0f);
    EXPECT_FLOAT_EQ (whispers.fxInd, 244.0f);
    EXPECT_FLOAT_EQ (whispers.outputTrimDb, -3.0f);

    const EffectsProgramDef& tremolo = kEffectsPrograms[94 - kEffectsFirstRow];
    EXPECT_TRUE (tremolo.fxSgn);
    EXPECT_FLOAT_EQ (tremolo.fxMon, 0.5f);
    EXPECT_EQ (tremolo.fxNum, 4);

    const TwinDelayProgramDef& pitter = kTwinDelayPrograms[48 - kTwinDelayFirstRow];
    EXPECT_FLOAT_EQ (pitter.delayMs[3], 954.0f);
    EXPECT_FLOAT_EQ (pitter.feedback[3], -0.75f);
    EXPECT_FLOAT_EQ (pitter.rolloffHz[1], 7181.0f);
    EXPECT_FLOAT_EQ (pitter.modDepthMs, 0.3225f);

    const TwinDelayProgramDef& onAndOn = kTwinDelayPrograms[54 - kTwinDelayFirstRow];
    EXPECT_EQ (onAndOn.routing, 1);
    EXPECT_FLOAT_EQ (onAndOn.crossAmount, 1.58f);
    EXPECT_FLOAT_EQ (onAndOn.modRateHz, 3.4f);

    const TwinDelayProgramDef& xPan = kTwinDelayPrograms[49 - kTwinDelayFirstRow];
    EXPECT_FLOAT_EQ (xPan.pan[0], 1.0f);
    EXPECT_FLOAT_EQ (xPan.pan[1], 0.0f);
}

TEST (ProgramTables, EveryRowWithAProgramHasExactlyOneTrim)
{
    std::set<int> trimmed;
    for (const ProgramTrim& trim : kProgTrims)
        EXPECT_TRUE (trimmed.insert (trim.row).second) << "row " << trim.row << " listed twice";

    const std::set<int> withoutTrim { 134, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163,
                                      164, 165, 166, 167, 168, 169, 170, 171, 172, 200, 248 };
    for (int row = 0; row < kProgramRowCount; ++row)
        EXPECT_EQ (trimmed.count (row) == 1, withoutTrim.count (row) == 0) << "row " << row;
}

TEST (ProgramTables, AlgorithmAndBankNameTables)
{
    EXPECT_STREQ (k480Algorithms[0], "Random Halls");
    EXPECT_STREQ (k480Algorithms[7], "Wild Spaces");
    EXPECT_STREQ (k480Algorithms[9], "Effects");
    EXPECT_STREQ (k224Algorithms[0], "SmHall A");
    EXPECT_STREQ (k224Algorithms[8], "Chorus");
    EXPECT_STREQ (kTailBankNames[15], "300L EFFECTS");
}

namespace
{
struct TapListCase
{
    int row;
    const BodyTap* taps;
    int count;
    float minDelay, maxDelay, minGain, maxGain;
    int rightCount;
};
} // namespace

TEST (BodyTaps, ListsMatchTheirRowsAndBounds)
{
    const TapListCase cases[] = {
        { 63, kChorusRoomBodyTaps, 79, 13.1f, 120.9f, 0.0327f, 1.0f, 39 },
        { 65, kBrickWallBodyTaps, 90, 0.0f, 225.1f, 0.3033f, 1.0f, 45 },
        { 66, kBuckramBodyTaps, 90, 35.1f, 206.1f, 0.2459f, 1.0f, 45 },
        { 72, kInsideOutBodyTaps, 90, 20.0f, 380.8f, 0.3802f, 1.0f, 45 },
        { 73, kRicochetBodyTaps, 90, 18.0f, 323.8f, 0.3963f, 0.8557f, 45 },
        { 74, kVaroomTaps, 86, 77.5f, 460.3f, 0.0934f, 1.0f, 43 },
    };
    for (const TapListCase& c : cases)
    {
        SCOPED_TRACE (c.row);
        EXPECT_EQ (kPrograms[c.row].bodyTaps, c.taps);
        EXPECT_EQ (kPrograms[c.row].bodyTapCount, c.count);

        const BodyTap* end = c.taps + c.count;
        EXPECT_TRUE (std::is_sorted (c.taps, end, [] (const BodyTap& a, const BodyTap& b) { return a.delayMs < b.delayMs; }));
        EXPECT_FLOAT_EQ (c.taps[0].delayMs, c.minDelay);
        EXPECT_FLOAT_EQ (end[-1].delayMs, c.maxDelay);
        const auto byGain = std::minmax_element (c.taps, end, [] (const BodyTap& a, const BodyTap& b) { return a.gain < b.gain; });
        EXPECT_FLOAT_EQ (byGain.first->gain, c.minGain);
        EXPECT_FLOAT_EQ (byGain.second->gain, c.maxGain);
        EXPECT_EQ (std::count_if (c.taps, end, [] (const BodyTap& t) { return t.side == 1; }), c.rightCount);
        EXPECT_TRUE (std::all_of (c.taps, end, [] (const BodyTap& t) { return t.side == 0 || t.side == 1; }));
    }
}

TEST (BodyTaps, FirstEntriesAndRowsWithoutTaps)
{
    EXPECT_FLOAT_EQ (kChorusRoomBodyTaps[1].delayMs, 23.2f);
    EXPECT_FLOAT_EQ (kChorusRoomBodyTaps[1].gain, 0.8776f);
    EXPECT_EQ (kChorusRoomBodyTaps[0].side, 1);
    EXPECT_FLOAT_EQ (kBrickWallBodyTaps[2].delayMs, 5.4f);
    EXPECT_FLOAT_EQ (kBrickWallBodyTaps[2].gain, 0.5173f);
    EXPECT_EQ (kBrickWallBodyTaps[1].side, 1);

    int rowsWithTaps = 0;
    for (const ProgramDef& rec : kPrograms)
    {
        EXPECT_EQ (rec.bodyTaps == nullptr, rec.bodyTapCount == 0) << rec.name;
        rowsWithTaps += rec.bodyTaps != nullptr ? 1 : 0;
    }
    EXPECT_EQ (rowsWithTaps, 6);
}
