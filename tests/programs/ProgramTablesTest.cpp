/*
 * Checks the static program tables against the rules that the lookups and engines rely on. Most
 * tests walk kPrograms, either by program number through rowForProgram or over every row, and
 * assert parameter ranges, defaults for rows no program reaches, voicing-block fields that differ
 * from a common value, and the one-to-one pairing of trims with rows that have a program. Effects
 * and twin-delay entries are checked against their own parameter ranges and tied to their rows by
 * offset from kEffectsFirstRow and kTwinDelayFirstRow. The body-tap lists are checked against the
 * rows that point at them, and for their order, bounds, gains and balance between the two sides.
 * The helpers only read the tables, so the tests do not depend on one another's order.
 */
#include "programs/BodyTaps.h"
#include "programs/NeutralProgram.h"
#include "programs/ProgramLookup.h"
#include "programs/ProgramTables.h"
#include "programs/RowFamilies.h"
#include "programs/RowVoicing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <string>
#include <vector>

using programs::BodyTap;
using programs::EffectsProgramDef;
using programs::findProgTrim;
using programs::firstProgramForRow;
using programs::k224Algorithms;
using programs::k480Algorithms;
using programs::kEffectsFirstRow;
using programs::kEffectsProgramCount;
using programs::kEffectsPrograms;
using programs::kProgramRowCount;
using programs::kPrograms;
using programs::kProgTrims;
using programs::kTwinDelayFirstRow;
using programs::kTwinDelayProgramCount;
using programs::kTwinDelayPrograms;
using programs::machineAlgorithmForRow;
using programs::ProgramDef;
using programs::ProgramTrim;
using programs::ProgramVoicingBlock;
using programs::programNameForRow;
using programs::rowForProgram;
using programs::TwinDelayProgramDef;

namespace
{
// Only numbers below this are passed to rowForProgram, and the returned row is used to index
// kPrograms unchecked, so each of these numbers must map to a valid row.
constexpr int kLoadableProgramCount = 50;   // numbers 0..49

// Keeps only the algorithm half of machineAlgorithmForRow; the -1 start values come back if the
// call leaves its outputs untouched.
int algorithmOf (int row)
{
    int machine = -1;
    int algorithm = -1;
    machineAlgorithmForRow (row, machine, algorithm);
    return algorithm;
}

// Linear search by exact name that returns the first matching row, or -1 when no row carries the
// name; callers either ASSERT on that or let the mismatch fail.
int rowNamed (const std::string& name)
{
    for (int row = 0; row < kProgramRowCount; ++row)
        if (name == programNameForRow (row))
            return row;
    return -1;
}

// Closed interval, so a value equal to either bound passes.
bool inRange (float value, float low, float high)
{
    return value >= low && value <= high;
}

// True when the linear gain is a whole number of decibels (the level parameters step in dB).
bool isWholeDecibels (float gain)
{
    // Example: a gain of 0.5 gives about -6.0206 dB, which is not whole, while a gain of about
    // 0.50119 gives -6.000 and is. A gain of 0 gives minus infinity and then NaN below, which
    // compares false, so callers test for zero first.
    const double db = 20.0 * std::log10 (static_cast<double> (gain));
    // The 0.001 dB tolerance absorbs the rounding of a dB value stored as a float gain.
    return std::abs (db - std::round (db)) < 1.0e-3;
}
} // namespace

TEST (ProgramTables, ReachableRowsHoldParametersInTheirRanges)
{
    // Every loadable program lies inside the ranges its parameters accept (frequencies of the
    // reverb-time cutoff only inside the audio band: the host clamps two of them), and none
    // falls back to the stand-in parameters of the rows behind no program.
    for (int number = 0; number < kLoadableProgramCount; ++number)
    {
        // rowForProgram is trusted to return an in-range row here, because the next line indexes
        // the table without a check.
        const int row = rowForProgram (number);
        const ProgramDef& rec = kPrograms[row];
        // Names the program in every failure inside this iteration.
        SCOPED_TRACE (rec.name);
        EXPECT_GT (rec.reverbTime, 0.0f);
        EXPECT_LE (rec.reverbTime, 61.715f);
        EXPECT_TRUE (inRange (rec.shapePercent, 0.0f, 100.0f));
        EXPECT_TRUE (inRange (rec.spread, 0.0f, 450.0f));
        EXPECT_TRUE (inRange (rec.size, 1.0f, 45.0f));
        EXPECT_TRUE (inRange (rec.hfCutoff, 2500.0f, 26000.0f));
        EXPECT_TRUE (inRange (rec.preDelay, 0.0f, 300.0f));
        EXPECT_TRUE (inRange (rec.bassMultiply, 0.08f, 4.0f));
        EXPECT_TRUE (inRange (rec.crossover, 60.0f, 8000.0f));
        EXPECT_TRUE (inRange (rec.rtHfCutoff, 20.0f, 22050.0f));
        EXPECT_TRUE (inRange (rec.diffusion, 0.0f, 100.0f));
        EXPECT_TRUE (inRange (rec.spin, 0.0f, 58.0f));
        EXPECT_TRUE (inRange (rec.wander, 0.0f, 20.0f));
        // Modes 0 to 4 are the only ones accepted, with both ends included.
        EXPECT_TRUE (rec.mode >= 0 && rec.mode <= 4);
        // Each row holds 12 pre-echo taps, and every level and delay is checked on its own.
        for (int tap = 0; tap < 12; ++tap)
        {
            EXPECT_TRUE (inRange (rec.preEchoLevel[tap], 0.0f, 250.0f)) << "tap " << tap;
            EXPECT_TRUE (inRange (rec.preEchoDelay[tap], 0.0f, 500.0f)) << "tap " << tap;
        }
        // All three fields must equal kNeutralParameters exactly for this to fail, so a program
        // that differs in just one of them passes.
        EXPECT_FALSE (rec.reverbTime == programs::kNeutralParameters.reverbTime
                      && rec.size == programs::kNeutralParameters.size
                      && rec.hfCutoff == programs::kNeutralParameters.hfCutoff);
    }
}

TEST (ProgramTables, PreEchoListsFillFromTheFirstTap)
{
    // Pre-echo taps alternate left and right from the first one, so a list that starts at the
    // first tap ends on a right tap; and a tap with a level also has a delay.
    for (const ProgramDef& rec : kPrograms)
    {
        SCOPED_TRACE (rec.name);
        // -1 means no tap of the row is used.
        int lastUsed = -1;
        for (int tap = 0; tap < 12; ++tap)
        {
            // A tap counts as used when either its level or its delay is nonzero.
            if (rec.preEchoLevel[tap] != 0.0f || rec.preEchoDelay[tap] != 0.0f)
                lastUsed = tap;
            // A delay without a level is allowed; only a level without a delay fails.
            if (rec.preEchoLevel[tap] > 0.0f)
            {
                EXPECT_GT (rec.preEchoDelay[tap], 0.0f) << "tap " << tap;
            }
        }
        // Example: taps 0 to 3 used gives 3, which is odd and passes; taps 0 to 2 gives 2 and
        // fails. Only the last used index is checked, not gaps before it.
        EXPECT_TRUE (lastUsed < 0 || lastUsed % 2 == 1) << "last used tap " << lastUsed;
    }
}

TEST (ProgramTables, ReachableProgramsCarryNoOwnLevelOrShelf)
{
    for (int number = 0; number < kLoadableProgramCount; ++number)
    {
        const int row = rowForProgram (number);
        const ProgramDef& rec = kPrograms[row];
        // Half-open range, so the effects rows are kEffectsFirstRow up to kEffectsFirstRow +
        // kEffectsProgramCount - 1.
        const bool effectsRow = row >= kEffectsFirstRow && row < kEffectsFirstRow + kEffectsProgramCount;
        EXPECT_FLOAT_EQ (rec.level, 0.0f) << "row " << row;
        EXPECT_FLOAT_EQ (rec.shelf, 0.0f) << "row " << row;
        // Twin-delay rows carry engine 1 (checked below), so this also requires that no program
        // below 50 lands on a twin-delay row outside the effects range.
        EXPECT_EQ (rec.engine, effectsRow ? 1 : 0) << "row " << row;
        // Among the reachable rows, only rows 191 to 195 may use mode 4.
        EXPECT_EQ (rec.mode, (row >= 191 && row <= 195) ? 4 : 0) << "row " << row;
    }
}

TEST (ProgramTables, UnreachableRowsLoadAsDefaultReverb)
{
    // Sample rows no program maps to; each must hold the same default reverb values.
    for (int row : { 0, 15, 55, 95, 134, 200, 248 })
    {
        const ProgramDef& rec = kPrograms[row];
        EXPECT_FLOAT_EQ (rec.reverbTime, 1.415f) << "row " << row;
        // Scaling by 2.55 and comparing with 51 requires a shapePercent of about 20.
        EXPECT_FLOAT_EQ (rec.shapePercent * 2.55f, 51.0f) << "row " << row;
        EXPECT_FLOAT_EQ (rec.size, 27.0f) << "row " << row;
        EXPECT_EQ (rec.mode, 0) << "row " << row;
        EXPECT_EQ (rec.engine, 0) << "row " << row;
    }
    // Every twin-delay row, not only a sample, must run engine 1 in mode 3.
    for (int row = kTwinDelayFirstRow; row < kTwinDelayFirstRow + kTwinDelayProgramCount; ++row)
    {
        EXPECT_EQ (kPrograms[row].engine, 1) << "row " << row;
        EXPECT_EQ (kPrograms[row].mode, 3) << "row " << row;
    }
}

namespace
{
// One voicing-block field: the value most rows share, and the row ranges that differ from it.
struct RowRange
{
    // Both bounds are inclusive, so a single row is written as first equal to last.
    int first;
    int last;
    float value;
};

struct ColumnRule
{
    const char* field;
    // A pointer to member lets one table drive the check over different fields of
    // ProgramVoicingBlock.
    float ProgramVoicingBlock::*member;
    float common;
    // Rows not covered by any range must hold the common value.
    std::vector<RowRange> exceptions;
};

// The first matching range wins, so overlapping ranges resolve to the earlier one. Example: width
// for row 20 gives 0.7, and for row 30 it gives 1.0.
float expectedValue (const ColumnRule& rule, int row)
{
    for (const RowRange& r : rule.exceptions)
        if (row >= r.first && row <= r.last)
            return r.value;
    return rule.common;
}
} // namespace

TEST (ProgramTables, VoicingBlockExceptions)
{
    // Every row is checked against every field listed here, so changing a voicing value or adding
    // a row needs a matching edit in this table.
    const ColumnRule rules[] = {
        { "width", &ProgramVoicingBlock::width, 1.0f, { { 15, 24, 0.7f }, { 75, 84, 0.8f } } },
        { "dampingPoles", &ProgramVoicingBlock::dampingPoles, 1.0f,
          { { 25, 34, 2.0f }, { 55, 74, 2.0f }, { 106, 106, 2.0f }, { 144, 172, 2.0f }, { 176, 176, 2.0f },
            { 178, 178, 2.0f }, { 180, 185, 2.0f }, { 193, 193, 2.0f }, { 199, 199, 2.0f }, { 201, 205, 2.0f },
            { 207, 207, 2.0f }, { 211, 211, 2.0f }, { 214, 216, 2.0f }, { 221, 222, 2.0f }, { 226, 227, 2.0f },
            { 231, 233, 2.0f }, { 238, 242, 2.0f }, { 244, 244, 2.0f }, { 247, 247, 2.0f } } },
        { "lowCutHz", &ProgramVoicingBlock::lowCutHz, 20.0f,
          { { 0, 32, 0.0f }, { 33, 34, 120.0f }, { 35, 42, 0.0f }, { 43, 43, 120.0f }, { 44, 55, 0.0f },
            { 56, 64, 150.0f }, { 65, 67, 0.0f }, { 68, 68, 150.0f }, { 69, 70, 0.0f }, { 71, 71, 150.0f },
            { 72, 72, 0.0f }, { 73, 73, 150.0f }, { 74, 74, 0.0f }, { 75, 79, 150.0f }, { 80, 81, 0.0f },
            { 82, 82, 150.0f }, { 83, 83, 0.0f }, { 84, 84, 150.0f }, { 85, 94, 0.0f } } },
        { "modDepthMs", &ProgramVoicingBlock::modDepthMs, 2.0f, { { 8, 8, 2.5f } } },
        { "bassMapBlend", &ProgramVoicingBlock::bassMapBlend, 0.0f, { { 0, 9, 1.0f } } },
        { "dampingAmount", &ProgramVoicingBlock::dampingAmount, 1.0f,
          { { 112, 112, 0.35f }, { 124, 124, 0.5f }, { 134, 134, 0.44f } } },
        { "sizeFactor", &ProgramVoicingBlock::sizeFactor, 1.0f, { { 22, 24, 2.0f } } },
        { "echoMirrorA", &ProgramVoicingBlock::echoMirrorA, 0.0f, { { 33, 33, 1.0f }, { 34, 34, 0.5312f } } },
        { "echoMirrorB", &ProgramVoicingBlock::echoMirrorB, 1.0f, { { 34, 34, 1.6f } } },
        { "modAllpassScale", &ProgramVoicingBlock::modAllpassScale, 1.0f,
          { { 20, 20, 1.08f }, { 23, 23, 1.08f }, { 33, 33, 0.92f } } },
        { "innerAllpassScale", &ProgramVoicingBlock::innerAllpassScale, 1.0f, { { 33, 33, 1.08f } } },
    };
    for (const ColumnRule& rule : rules)
        for (int row = 0; row < kProgramRowCount; ++row)
            EXPECT_FLOAT_EQ (kPrograms[row].block.*rule.member, expectedValue (rule, row))
                << rule.field << " of row " << row;

    // Rows below 144 take their decay high ratio from their trims; later rows carry their own,
    // and row 190 holds the largest of all.
    float largest = 0.0f;
    for (int row = 0; row < kProgramRowCount; ++row)
    {
        const float ratio = kPrograms[row].block.decayHighRatio;
        // Starting from 0 means rows holding 0 never raise the maximum.
        largest = std::max (largest, ratio);
        // Rows below 144 must hold exactly 0; later rows hold either 0 or a value from 0.3 to 2.4.
        if (row < 144)
            EXPECT_FLOAT_EQ (ratio, 0.0f) << "row " << row;
        else
            EXPECT_TRUE (ratio == 0.0f || inRange (ratio, 0.3f, 2.4f)) << "row " << row;
    }
    // Row 190 must equal the maximum; another row may tie with it.
    EXPECT_FLOAT_EQ (kPrograms[190].block.decayHighRatio, largest);
    // The last row must carry a ratio of its own.
    EXPECT_GT (kPrograms[248].block.decayHighRatio, 0.0f);
}

TEST (ProgramTables, EffectsAndTwinDelayEntries)
{
    // Effects entries: values inside the ranges of the effects parameters they load into, the
    // feedback level a whole number of decibels (the parameter takes dB), and the sign flip
    // only in the tremolo.
    for (int i = 0; i < kEffectsProgramCount; ++i)
    {
        // Entry i belongs to row kEffectsFirstRow + i, so both tables must keep the same order.
        const EffectsProgramDef& fx = kEffectsPrograms[i];
        const std::string name = programNameForRow (kEffectsFirstRow + i);
        SCOPED_TRACE (name);
        EXPECT_EQ (kPrograms[kEffectsFirstRow + i].engine, 1);
        EXPECT_TRUE (inRange (fx.fxSpn, 0.0f, 58.0f));
        EXPECT_TRUE (inRange (fx.fxSlp, 0.0f, 255.0f));
        EXPECT_TRUE (inRange (fx.fxLng, 0.0f, 500.0f));
        EXPECT_TRUE (inRange (fx.fxWan, 0.0f, 40.0f));
        EXPECT_TRUE (fx.fxNum >= 1 && fx.fxNum <= 40);
        EXPECT_TRUE (inRange (fx.fxPdl, 0.0f, 254.0f));
        // Scaling by 100 means fxMon itself must lie in 0 to 1.
        EXPECT_TRUE (inRange (fx.fxMon * 100.0f, 0.0f, 100.0f));
        // A feedback of 0 skips the decibel check, which could not handle it. A nonzero value must
        // be a whole dB from 0.001 to 1, that is from -60 dB to 0 dB.
        EXPECT_TRUE (fx.fxFbl == 0.0f || (isWholeDecibels (fx.fxFbl) && inRange (fx.fxFbl, 0.001f, 1.0f)));
        EXPECT_TRUE (inRange (fx.fxFbd, 0.0f, 500.0f));
        EXPECT_TRUE (inRange (fx.fxDif, 0.0f, 99.0f));
        EXPECT_TRUE (inRange (fx.fxInd, 0.0f, 504.0f));
        // fxSgn is compared with a bool, so it is set for the entry named "Tremolo L&R" and clear
        // for every other entry.
        EXPECT_EQ (fx.fxSgn, name == "Tremolo L&R");
        EXPECT_TRUE (inRange (fx.outputTrimDb, -24.0f, 0.0f));
        // The output trim must be a whole number of dB.
        EXPECT_FLOAT_EQ (fx.outputTrimDb, std::round (fx.outputTrimDb));
    }

    // Twin-delay entries: an unused voice has neither delay nor level, delays fit the delay
    // parameters, feedback stays inside +-95 %, the two pans mirror each other, and only the
    // cross-routed program sets a cross amount.
    for (int i = 0; i < kTwinDelayProgramCount; ++i)
    {
        // Entry i belongs to row kTwinDelayFirstRow + i.
        const TwinDelayProgramDef& td = kTwinDelayPrograms[i];
        SCOPED_TRACE (programNameForRow (kTwinDelayFirstRow + i));
        EXPECT_EQ (kPrograms[kTwinDelayFirstRow + i].engine, 1);
        for (int voice = 0; voice < 4; ++voice)
        {
            // Compares two truth values, so a delay is 0 exactly when its level is 0.
            EXPECT_EQ (td.delayMs[voice] == 0.0f, td.level[voice] == 0.0f) << "voice " << voice;
            EXPECT_TRUE (inRange (td.delayMs[voice], 0.0f, 1200.0f)) << "voice " << voice;
            EXPECT_TRUE (inRange (td.level[voice], 0.0f, 1.0f)) << "voice " << voice;
            EXPECT_TRUE (inRange (td.feedback[voice], -0.95f, 0.95f)) << "voice " << voice;
        }
        for (int side = 0; side < 2; ++side)
        {
            // A rolloff of 0 is accepted on its own; any other value must lie in 20 to 20000 Hz.
            EXPECT_TRUE (td.rolloffHz[side] == 0.0f || inRange (td.rolloffHz[side], 20.0f, 20000.0f));
            EXPECT_TRUE (inRange (td.pan[side], 0.0f, 1.0f));
        }
        // Example: pans of 0.3 and 0.7 pass, while 0.3 and 0.6 fail.
        EXPECT_FLOAT_EQ (td.pan[0] + td.pan[1], 1.0f);
        EXPECT_TRUE (td.routing == 0 || td.routing == 1);
        // crossAmount must be positive exactly when routing is 1.
        EXPECT_EQ (td.crossAmount > 0.0f, td.routing == 1);
        EXPECT_GT (td.modDepthMs, 0.0f);
        EXPECT_GT (td.modRateHz, 0.0f);
    }
}

TEST (ProgramTables, EveryRowWithAProgramHasExactlyOneTrim)
{
    std::set<int> trimmed;
    for (const ProgramTrim& trim : kProgTrims)
        EXPECT_TRUE (trimmed.insert (trim.row).second) << "row " << trim.row << " listed twice";

    for (int row = 0; row < kProgramRowCount; ++row)
        EXPECT_EQ (trimmed.count (row) == 1, firstProgramForRow (row) >= 0) << "row " << row;
}

TEST (ProgramTables, AlgorithmAndBankNameTables)
{
    // The algorithms the lookups single out by index carry the names they stand for.
    EXPECT_STREQ (k480Algorithms[programs::k480Plates], "Plates");
    EXPECT_STREQ (k480Algorithms[programs::k480Rooms], "Rooms");
    EXPECT_STREQ (k480Algorithms[programs::k480RandomSpaces], "Random Spaces");
    EXPECT_STREQ (k480Algorithms[programs::k480WildSpaces], "Wild Spaces");
    EXPECT_STREQ (k480Algorithms[programs::k480Effects], "Effects");

    // Every "224" algorithm has a row of its own, named after it.
    for (const char* algorithm : k224Algorithms)
    {
        const int row = rowNamed (std::string ("224 ") + algorithm);
        // Stops the test before row -1 would be passed to machineAlgorithmForRow.
        ASSERT_GE (row, 0) << algorithm;
        int machine = -1;
        int family = -1;
        // Only the machine is checked; family is not used.
        machineAlgorithmForRow (row, machine, family);
        EXPECT_EQ (machine, 1) << algorithm;
    }

    // The first "480L" algorithm is the one whose rows the random-halls bank holds.
    EXPECT_EQ (algorithmOf (rowNamed ("Large Rhall")), 0);
    EXPECT_STREQ (k480Algorithms[0], "Random Halls");

    // A "300L" bank named after a "480L" algorithm holds only rows of that algorithm.
    for (int number = programs::kProgramOrderCount; number < programs::kProgramNumberCount; ++number)
    {
        const std::string bank = programs::bankNameForProgram (number);
        const int row = rowForProgram (number);
        // Skips banks without the "300L " prefix and numbers that map to no row.
        if (bank.compare (0, 5, "300L ") != 0 || row < 0)
            continue;
        for (int algorithm = 0; algorithm < programs::k480AlgorithmCount; ++algorithm)
        {
            // The algorithm name is upper-cased before it is compared with the bank suffix. For
            // example, a bank named "300L ROOMS" would match "Rooms".
            std::string upper = k480Algorithms[algorithm];
            for (char& c : upper)
                c = static_cast<char> (std::toupper (static_cast<unsigned char> (c)));
            if (bank.substr (5) == upper)
            {
                // A bank whose suffix matches no algorithm name is not checked at all.
                EXPECT_EQ (algorithmOf (row), algorithm) << "number " << number << " in " << bank;
            }
        }
    }
}

namespace
{
struct TapListCase
{
    const char* program;
    const BodyTap* taps;
    int count;
};

// Each of the six lists here must be pointed at by exactly its named row, as the tests below
// require.
const TapListCase kTapLists[] = {
    { "Chorus Room", programs::kChorusRoomBodyTaps, programs::kChorusRoomBodyTapCount },
    { "Brick Wall", programs::kBrickWallBodyTaps, programs::kBrickWallBodyTapCount },
    { "Buckram", programs::kBuckramBodyTaps, programs::kBuckramBodyTapCount },
    { "Inside Out", programs::kInsideOutBodyTaps, programs::kInsideOutBodyTapCount },
    { "Ricochet", programs::kRicochetBodyTaps, programs::kRicochetBodyTapCount },
    { "Varoom", programs::kVaroomBodyTaps, programs::kVaroomBodyTapCount },
};
} // namespace

TEST (BodyTaps, ListsMatchTheirRowsAndBounds)
{
    // Each list belongs to the program it is named after; its taps are sorted by delay, lie
    // within half a second, have gains in (0, 1] and are shared evenly between the two sides.
    for (const TapListCase& c : kTapLists)
    {
        SCOPED_TRACE (c.program);
        const int row = rowNamed (c.program);
        ASSERT_GE (row, 0);
        // Compares pointers, so the row must point at this exact array, not at a copy with equal
        // contents.
        EXPECT_EQ (kPrograms[row].block.bodyTaps, c.taps);
        EXPECT_EQ (kPrograms[row].block.bodyTapCount, c.count);

        const BodyTap* end = c.taps + c.count;
        // Sorting with < allows equal delays next to each other.
        EXPECT_TRUE (std::is_sorted (c.taps, end, [] (const BodyTap& a, const BodyTap& b) { return a.delayMs < b.delayMs; }));
        // These read c.taps[0], which assumes every list has at least one tap. Because the list is
        // sorted, checking the two ends bounds every delay.
        EXPECT_GE (c.taps[0].delayMs, 0.0f);
        EXPECT_LT (end[-1].delayMs, 500.0f);
        const auto byGain = std::minmax_element (c.taps, end, [] (const BodyTap& a, const BodyTap& b) { return a.gain < b.gain; });
        EXPECT_GT (byGain.first->gain, 0.0f);
        EXPECT_LE (byGain.second->gain, 1.0f);
        // Odd counts round down, so a list of 7 taps needs 3 on side 1. Together with the next
        // check, the rest sit on side 0.
        EXPECT_EQ (std::count_if (c.taps, end, [] (const BodyTap& t) { return t.side == 1; }), c.count / 2);
        EXPECT_TRUE (std::all_of (c.taps, end, [] (const BodyTap& t) { return t.side == 0 || t.side == 1; }));
    }
}

// Only neighbouring taps are compared, so identical taps separated by another tap are not caught.
TEST (BodyTaps, FirstEntriesAndRowsWithoutTaps)
{
    // No two taps of a list coincide, so none of them is a duplicated placeholder.
    for (const TapListCase& c : kTapLists)
        for (int i = 1; i < c.count; ++i)
            EXPECT_FALSE (c.taps[i].delayMs == c.taps[i - 1].delayMs && c.taps[i].side == c.taps[i - 1].side
                          && c.taps[i].gain == c.taps[i - 1].gain)
                << c.program << " tap " << i;

    // Only the rows named by a tap list have body taps.
    std::set<std::string> withTaps;
    for (const ProgramDef& rec : kPrograms)
    {
        // A null list must come with a count of 0, and a non-null list with a nonzero count.
        EXPECT_EQ (rec.block.bodyTaps == nullptr, rec.block.bodyTapCount == 0) << rec.name;
        if (rec.block.bodyTaps != nullptr)
            withTaps.insert (rec.name);
    }
    std::set<std::string> expected;
    for (const TapListCase& c : kTapLists)
        expected.insert (c.program);
    // The comparison is by name, so two rows sharing a name collapse into one entry.
    EXPECT_EQ (withTaps, expected);
}

TEST (BodyTaps, SpanTheRangesTheirVoicingsWereBuiltFor)
{
    // Each list reaches from its first to its last delay and spans its whole gain range.
    const struct
    {
        const BodyTap* taps;
        int count;
        // The expected delays and gains are exact values, compared with operator== below.
        float firstMs, lastMs, minGain, maxGain;
    } lists[] = {
        { programs::kChorusRoomBodyTaps, programs::kChorusRoomBodyTapCount, 13.1f, 120.9f, 0.0327f, 1.0f },
        { programs::kBrickWallBodyTaps, programs::kBrickWallBodyTapCount, 0.0f, 225.1f, 0.3033f, 1.0f },
        { programs::kBuckramBodyTaps, programs::kBuckramBodyTapCount, 35.1f, 206.1f, 0.2459f, 1.0f },
        { programs::kInsideOutBodyTaps, programs::kInsideOutBodyTapCount, 20.0f, 380.8f, 0.3802f, 1.0f },
        { programs::kRicochetBodyTaps, programs::kRicochetBodyTapCount, 18.0f, 323.8f, 0.3963f, 0.8557f },
        { programs::kVaroomBodyTaps, programs::kVaroomBodyTapCount, 77.5f, 460.3f, 0.0934f, 1.0f },
    };
    for (const auto& l : lists)
    {
        const BodyTap* end = l.taps + l.count;
        // Exact float equality is used, so the table literals must match these bit for bit.
        EXPECT_EQ (l.taps[0].delayMs, l.firstMs);
        EXPECT_EQ (end[-1].delayMs, l.lastMs);
        const auto byGain = std::minmax_element (l.taps, end, [] (const BodyTap& a, const BodyTap& b) { return a.gain < b.gain; });
        // The first delay is printed only to tell the lists apart in a failure message.
        EXPECT_EQ (byGain.first->gain, l.minGain) << l.firstMs;
        EXPECT_EQ (byGain.second->gain, l.maxGain) << l.firstMs;
    }
}
