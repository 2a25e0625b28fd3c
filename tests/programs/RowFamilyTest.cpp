#include "programs/ProgramLookup.h"

#include <gtest/gtest.h>

TEST (RowFamilies, MachineAndAlgorithmAtRangeBoundaries)
{
    struct Case { int row; int machine; int algorithm; };
    const Case cases[] = {
        { -1, 0, 0 }, { -50, 0, 0 },
        { 0, 0, 0 }, { 9, 0, 0 }, { 10, 0, 1 }, { 14, 0, 1 }, { 15, 0, 2 }, { 34, 0, 3 }, { 35, 0, 4 },
        { 54, 0, 5 }, { 55, 0, 6 }, { 74, 0, 7 }, { 75, 0, 8 }, { 85, 0, 9 }, { 94, 0, 9 },
        { 95, 1, 0 }, { 134, 1, 0 }, { 143, 1, 0 }, { 144, 0, 3 }, { 175, 0, 3 }, { 176, 0, 4 },
        { 189, 0, 4 }, { 190, 0, 7 }, { 191, 0, 1 }, { 200, 0, 1 }, { 201, 0, 2 }, { 207, 0, 2 },
        { 208, 0, 9 }, { 248, 0, 9 }, { 5000, 0, 9 },
    };
    for (const Case& c : cases)
    {
        int machine = -7;
        int algorithm = -7;
        machineAlgorithmForRow (c.row, machine, algorithm);
        EXPECT_EQ (machine, c.machine) << "row " << c.row;
        EXPECT_EQ (algorithm, c.algorithm) << "row " << c.row;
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
