#include "programs/ProgramLookup.h"
#include "programs/ProgramTables.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{
std::set<int> unreachableRows()
{
    std::set<int> rows { 134, 200, 248 };
    for (int row = 152; row <= 172; ++row)
        rows.insert (row);
    return rows;
}
} // namespace

TEST (ProgramNumbering, RowForProgramFollowsBothTables)
{
    struct Case { int number; int row; };
    const Case cases[] = {
        { 0, 25 }, { 9, 34 }, { 12, 37 }, { 29, 74 }, { 30, 10 }, { 31, 13 }, { 34, 11 }, { 35, 191 },
        { 39, 195 }, { 40, 85 }, { 49, 94 }, { 60, 0 }, { 99, 84 },
        { 100, 173 }, { 107, 190 }, { 108, -1 }, { 110, 143 }, { 140, 113 }, { 142, 115 }, { 143, -1 }, { 258, 247 },
        { 259, -1 }, { -1, -1 }, { 260, -1 }, { 100000, -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ (rowForProgram (c.number), c.row) << "number " << c.number;
}

TEST (ProgramNumbering, ReachableProgramsUseTheDocumentedRows)
{
    std::set<int> expected;
    for (int row : { 10, 11, 12, 13, 14, 191, 192, 193, 194, 195 })
        expected.insert (row);
    for (int row = 25; row <= 44; ++row)
        expected.insert (row);
    for (int row = 65; row <= 74; ++row)
        expected.insert (row);
    for (int row = 85; row <= 94; ++row)
        expected.insert (row);

    std::set<int> actual;
    for (int number = 0; number < 50; ++number)
    {
        const int row = rowForProgram (number);
        ASSERT_GE (row, 0) << "number " << number;
        EXPECT_TRUE (actual.insert (row).second) << "row " << row << " used twice";
    }
    EXPECT_EQ (actual, expected);
}

TEST (ProgramNumbering, EveryRowExceptTheUnreachableOnesHasANumber)
{
    const std::set<int> unreachable = unreachableRows();
    for (int row = 0; row < kProgramRowCount; ++row)
    {
        const bool reached = firstProgramForRow (row) >= 0;
        EXPECT_EQ (reached, unreachable.count (row) == 0) << "row " << row;
    }
}

TEST (ProgramNumbering, FirstProgramForRowPicksTheLowestNumber)
{
    EXPECT_EQ (firstProgramForRow (191), 35);   // also number 200
    EXPECT_EQ (firstProgramForRow (25), 0);
    EXPECT_EQ (firstProgramForRow (173), 100);
    EXPECT_EQ (firstProgramForRow (247), 258);
    EXPECT_EQ (firstProgramForRow (134), -1);
    EXPECT_EQ (firstProgramForRow (-1), -1);
    EXPECT_EQ (firstProgramForRow (kProgramRowCount), -1);
}

TEST (ProgramNumbering, LegacyTailRowsAreFourGaplessRuns)
{
    std::vector<int> expected;
    for (int row = 95; row <= 133; ++row)
        expected.push_back (row);
    for (int row = 135; row <= 151; ++row)
        expected.push_back (row);
    for (int row = 173; row <= 199; ++row)
        expected.push_back (row);
    for (int row = 201; row <= 247; ++row)
        expected.push_back (row);

    const std::vector<int> actual (std::begin (kLegacyTailRows), std::end (kLegacyTailRows));
    EXPECT_EQ (actual, expected);
}

TEST (ProgramNumbering, LegacyNumberResolvesThroughItsRow)
{
    // Old number 120 meant row 115, which today is number 142.
    EXPECT_EQ (kLegacyTailRows[20], 115);
    EXPECT_EQ (firstProgramForRow (kLegacyTailRows[20]), 142);
}
