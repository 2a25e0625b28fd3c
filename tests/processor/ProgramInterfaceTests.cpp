/*
 * Checks the processor's program interface: fifty fixed factory program names, with empty names
 * and empty slots outside 0..49; bank names looked up by row, with "(EMPTY)" outside the known
 * rows; the pre-echo count picked from the current program and the mode parameter; and the static
 * mapping from a row to machine and algorithm. Every test except the row mapping builds its own
 * HalcyraProcessor, and the row mapping calls a static method.
 */
#include "support/ProcessorHarness.h"

#include "processor/ParameterIds.h"

#include <gtest/gtest.h>

TEST (ProgramInterface, FiftyNamedProgramsAndNothingOutside)
{
    HalcyraProcessor p;
    EXPECT_EQ (p.getNumPrograms(), 50);
    EXPECT_EQ (p.getProgramName (0), "Large Hall");
    EXPECT_EQ (p.getProgramName (35), "300 P126 Rich Plate");
    EXPECT_EQ (p.getProgramName (49), "Tremolo L&R");
    // Index 50 is one past the last program and -1 is before the first, and both give an empty
    // name.
    EXPECT_EQ (p.getProgramName (50), "");
    EXPECT_EQ (p.getProgramName (-1), "");
    EXPECT_TRUE (p.isProgramEmpty (50));
    EXPECT_TRUE (p.isProgramEmpty (-1));
    EXPECT_FALSE (p.isProgramEmpty (0));
    p.changeProgramName (0, "Renamed");
    EXPECT_EQ (p.getProgramName (0), "Large Hall"); // factory names are fixed
}

TEST (ProgramInterface, BankNames)
{
    HalcyraProcessor p;
    EXPECT_EQ (p.getBankName (35), "480L PLATES");
    EXPECT_EQ (p.getBankName (45), "480L EFFECTS");
    EXPECT_EQ (p.getBankName (65), "480L RANDOM HALLS");
    EXPECT_EQ (p.getBankName (108), "480L ALT");
    EXPECT_EQ (p.getBankName (260), "(EMPTY)");
    EXPECT_EQ (p.getBankName (-1), "(EMPTY)");
}

TEST (ProgramInterface, PreEchoCountFollowsProgramAndAlgorithm)
{
    HalcyraProcessor p;
    struct Case
    {
        int program;
        float mode;
        int expected;
    };
    const Case cases[] = {
        { 12, 0.0f, 2 }, // row 37, Rooms
        { 0, 0.0f, 6 },  // row 25, Halls
        { 35, 0.0f, 2 }, // row 191, Plates
        { 0, 1.0f, 4 },  // Random
        { 0, 2.0f, 0 },  // Ambience
        { 0, 3.0f, 0 },  // Twin Delays
    };
    for (const auto& c : cases)
    {
        // The program index is written straight into the member rather than through
        // setCurrentProgram, and the mode parameter set next picks the algorithm that the count
        // depends on.
        p.currentProgram = c.program;
        harness::setParam (p, pid::mode, c.mode);
        EXPECT_EQ (p.getPreEchoCount(), c.expected) << c.program << " mode " << c.mode;
    }
}

TEST (ProgramInterface, RowsGiveMachineAndAlgorithm)
{
    struct Case
    {
        int row, machine, algorithm;
    };
    // Row -1 gives machine 0 and algorithm 0, as does row 95 but with machine 1; rows 143 and 144
    // sit on either side of a change in machine.
    const Case cases[] = { { 190, 0, 7 }, { 248, 0, 9 }, { -1, 0, 0 }, { 95, 1, 0 }, { 143, 1, 0 }, { 144, 0, 3 } };
    for (const auto& c : cases)
    {
        // -5 matches no expected result, so a call that left either output unwritten fails the
        // comparison.
        int machine = -5, algorithm = -5;
        HalcyraProcessor::machineAlgorithmForIndex (c.row, machine, algorithm);
        EXPECT_EQ (machine, c.machine) << c.row;
        EXPECT_EQ (algorithm, c.algorithm) << c.row;
    }
}
