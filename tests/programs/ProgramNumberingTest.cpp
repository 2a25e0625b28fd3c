#include "programs/ProgramLookup.h"
#include "programs/ProgramTables.h"
#include "programs/RowVoicing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

using programs::findProgTrim;
using programs::firstProgramForRow;
using programs::kLegacyTailRows;
using programs::kProgramNumberCount;
using programs::kProgramRowCount;
using programs::machineAlgorithmForRow;
using programs::programNameForRow;
using programs::rowForProgram;

namespace
{
constexpr int kLoadableProgramCount = 50;   // numbers 0..49
constexpr int kFirst224Row = 95;            // the rows before it are the first ten "480L" families
constexpr int kProgramsPerBank = 10;

bool isLegacyRow (int row)
{
    return std::find (std::begin (kLegacyTailRows), std::end (kLegacyTailRows), row) != std::end (kLegacyTailRows);
}
} // namespace

TEST (ProgramNumbering, RowForProgramFollowsBothTables)
{
    // Numbers on both sides of the seam between the two tables, given by the program they load.
    struct Case { int number; const char* name; };
    const Case cases[] = {
        { 0, "Large Hall" }, { 9, "Auto Park" }, { 12, "Medium Room" }, { 29, "Varoom" }, { 30, "A Plate" },
        { 31, "Snare Plate" }, { 34, "Fat Plate" }, { 35, "300 P126 Rich Plate" }, { 39, "300 P130 Contem-Plate" },
        { 40, "Illusion" }, { 49, "Tremolo L&R" }, { 60, "Large Rhall" }, { 99, "Reverb Tail" },
        { 100, "480 Large+Stage" }, { 107, "480 Duckram" }, { 110, "224 SmHall A" }, { 140, "224 Small Hall 21.1" },
        { 142, "224 Small Hall 21.3" }, { 258, "300 P322  EKO - Faze" },
    };
    for (const Case& c : cases)
    {
        const int row = rowForProgram (c.number);
        ASSERT_GE (row, 0) << "number " << c.number;
        EXPECT_EQ (std::string (programNameForRow (row)), c.name) << "number " << c.number;
    }

    // Empty numbers and numbers outside 0..259 have no row.
    for (int number : { 108, 143, 259, -1, 260, 100000 })
        EXPECT_EQ (rowForProgram (number), -1) << "number " << number;
}

TEST (ProgramNumbering, ReachableProgramsUseDistinctLoadableRows)
{
    std::set<int> rows;
    for (int number = 0; number < kLoadableProgramCount; ++number)
    {
        const int row = rowForProgram (number);
        ASSERT_GE (row, 0) << "number " << number;
        ASSERT_LT (row, kProgramRowCount) << "number " << number;
        EXPECT_TRUE (rows.insert (row).second) << "row " << row << " used twice";

        // The processor runs every loadable program on machine 0.
        int machine = -1;
        int algorithm = -1;
        machineAlgorithmForRow (row, machine, algorithm);
        EXPECT_EQ (machine, 0) << "row " << row;

        // Every loadable program brings its own level (99 would mean none).
        const programs::ProgramTrim* trim = findProgTrim (row);
        ASSERT_NE (trim, nullptr) << "row " << row;
        EXPECT_LT (trim->programLevelDb, 90.0f) << "row " << row;
    }
    EXPECT_EQ (rows.size(), static_cast<std::size_t> (kLoadableProgramCount));
}

TEST (ProgramNumbering, EveryRowExceptTheUnreachableOnesHasANumber)
{
    // Today's numbering reaches the first ten "480L" families and every row the former
    // numbering of the tail reached, and nothing else.
    for (int row = 0; row < kProgramRowCount; ++row)
    {
        const bool reached = firstProgramForRow (row) >= 0;
        EXPECT_EQ (reached, row < kFirst224Row || isLegacyRow (row)) << "row " << row;
    }
}

TEST (ProgramNumbering, FirstProgramForRowPicksTheLowestNumber)
{
    // Reference: walk the numbers from the top down, so the lowest number is written last.
    std::map<int, int> lowest;
    for (int number = kProgramNumberCount - 1; number >= 0; --number)
        if (rowForProgram (number) >= 0)
            lowest[rowForProgram (number)] = number;

    for (int row = -1; row <= kProgramRowCount; ++row)
    {
        const auto it = lowest.find (row);
        EXPECT_EQ (firstProgramForRow (row), it != lowest.end() ? it->second : -1) << "row " << row;
    }

    // Row 191 is reached twice, from the plates bank (35) and from the tail (200).
    EXPECT_EQ (rowForProgram (200), rowForProgram (35));
    EXPECT_EQ (firstProgramForRow (rowForProgram (35)), 35);
}

TEST (ProgramNumbering, LegacyTailRowsAreFourGaplessRuns)
{
    // The former numbering lists the rows from the first "224" row on, in ascending order, in
    // runs of consecutive rows broken only by the rows it never reached.
    EXPECT_EQ (kLegacyTailRows[0], kFirst224Row);
    int runs = 1;
    for (int i = 1; i < programs::kLegacyTailRowCount; ++i)
    {
        EXPECT_GT (kLegacyTailRows[i], kLegacyTailRows[i - 1]) << "entry " << i;
        if (kLegacyTailRows[i] != kLegacyTailRows[i - 1] + 1)
            ++runs;
    }
    EXPECT_EQ (runs, 4);
    EXPECT_LT (kLegacyTailRows[programs::kLegacyTailRowCount - 1], kProgramRowCount);
}

TEST (ProgramNumbering, LegacyNumberResolvesThroughItsRow)
{
    // Every former number still finds its program today.
    for (int i = 0; i < programs::kLegacyTailRowCount; ++i)
    {
        const int number = firstProgramForRow (kLegacyTailRows[i]);
        ASSERT_GE (number, 0) << "former number " << 100 + i;
        EXPECT_EQ (rowForProgram (number), kLegacyTailRows[i]) << "former number " << 100 + i;
    }

    // Old number 120 lies in the first run, so it meant row 95 + 20; that row ("224 Small Hall 21.3")
    // is the third program of today's small-halls bank 14.
    EXPECT_EQ (kLegacyTailRows[20], kFirst224Row + 20);
    EXPECT_EQ (firstProgramForRow (kLegacyTailRows[20]), 14 * kProgramsPerBank + 2);
}
