#include "programs/ProgramLookup.h"
#include "programs/ProgramTables.h"
#include "programs/RowFamilies.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using programs::kRowFamilies;
using programs::machineAlgorithmForRow;
using programs::preEchoCountFor;
using programs::RowFamily;

TEST (RowFamilies, TableCoversEveryRowExactlyOnce)
{
    // Ascending, gapless ranges from row 0 to the largest row number, each naming an algorithm
    // of its machine.
    EXPECT_EQ (kRowFamilies[0].firstRow, 0);
    for (int i = 0; i < programs::kRowFamilyCount; ++i)
    {
        const RowFamily& family = kRowFamilies[i];
        SCOPED_TRACE ("family from row " + std::to_string (family.firstRow));
        EXPECT_LE (family.firstRow, family.lastRow);
        if (i > 0)
        {
            EXPECT_EQ (family.firstRow, kRowFamilies[i - 1].lastRow + 1);
        }
        ASSERT_TRUE (family.machine == 0 || family.machine == 1);
        EXPECT_GE (family.algorithm, 0);
        EXPECT_LT (family.algorithm, family.machine == 0 ? programs::k480AlgorithmCount : programs::k224AlgorithmCount);
    }
    EXPECT_EQ (kRowFamilies[programs::kRowFamilyCount - 1].lastRow, std::numeric_limits<std::int32_t>::max());
}

TEST (RowFamilies, MachineAndAlgorithmAtRangeBoundaries)
{
    struct Case { int row; int machine; int algorithm; };
    std::vector<Case> cases { { -1, 0, 0 }, { -50, 0, 0 } };
    // Both ends and the middle of every family; the last family also takes the last row of
    // kPrograms and rows past the table.
    for (const RowFamily& family : kRowFamilies)
    {
        const bool open = family.lastRow == std::numeric_limits<std::int32_t>::max();
        const int last = open ? programs::kProgramRowCount - 1 : family.lastRow;
        for (int row : { family.firstRow, (family.firstRow + last) / 2, last })
            cases.push_back ({ row, family.machine, family.algorithm });
        if (open)
            cases.push_back ({ 5000, family.machine, family.algorithm });
    }
    for (const Case& c : cases)
    {
        int machine = -7;
        int algorithm = -7;
        machineAlgorithmForRow (c.row, machine, algorithm);
        EXPECT_EQ (machine, c.machine) << "row " << c.row;
        EXPECT_EQ (algorithm, c.algorithm) << "row " << c.row;
    }

    // The "224" rows (named so) all run that machine's first algorithm.
    for (int row = 0; row < programs::kProgramRowCount; ++row)
    {
        int machine = -7;
        int algorithm = -7;
        machineAlgorithmForRow (row, machine, algorithm);
        const bool named224 = std::string (programs::programNameForRow (row)).compare (0, 4, "224 ") == 0;
        EXPECT_EQ (machine, named224 ? 1 : 0) << "row " << row;
        if (machine == 1)
        {
            EXPECT_EQ (algorithm, 0) << "row " << row;
        }
    }
}

TEST (PreEchoCount, ReverbDependsOnTheRowFamily)
{
    struct Case { int row; int count; };
    const Case cases[] = {
        { 37, 2 },    // program 12, Rooms
        { 25, 6 },    // program 0, Halls
        { 191, 2 },   // program 35, plate family
        { 10, 2 },
        { 65, 6 },
        { 85, 6 },
        { 176, 2 },
        { 95, 6 },    // "224" rows
        { 5, 6 },
        { -1, 6 },    // no row
    };
    for (const Case& c : cases)
        EXPECT_EQ (preEchoCountFor (0, c.row), c.count) << "row " << c.row;

    // Over every row: two for the rows of the plate and room families, six for all others.
    auto inAny = [] (int row, std::initializer_list<std::pair<int, int>> ranges)
    {
        for (const auto& r : ranges)
            if (row >= r.first && row <= r.second)
                return true;
        return false;
    };
    for (int row = 0; row < programs::kProgramRowCount; ++row)
    {
        const bool platesOrRooms = inAny (row, { { 10, 14 }, { 35, 44 }, { 176, 189 }, { 191, 200 } });
        EXPECT_EQ (preEchoCountFor (0, row), platesOrRooms ? 2 : 6) << "row " << row;
    }
}

TEST (PreEchoCount, OtherFamiliesIgnoreTheRow)
{
    for (int row : { -1, 10, 25, 37 })
    {
        EXPECT_EQ (preEchoCountFor (1, row), 4);
        EXPECT_EQ (preEchoCountFor (2, row), 0);
        EXPECT_EQ (preEchoCountFor (3, row), 0);
        EXPECT_EQ (preEchoCountFor (4, row), 0);
    }
}
