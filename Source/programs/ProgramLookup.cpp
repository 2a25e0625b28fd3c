/*
 * Maps program numbers to factory rows and answers questions about a row: its family, name, bank
 * name and pre-echo count. Numbers 0..99 read kProgramOrder and numbers 100..259 read kTailRows; a
 * row's machine and algorithm come from the kRowFamilies range that holds it, and both the bank
 * name and the pre-echo count are derived from that algorithm.
 */
#include "ProgramLookup.h"

#include "ProgramTables.h"
#include "RowFamilies.h"

#include <cctype>

namespace programs
{
namespace
{
constexpr int kProgramsPerBank = 10;

std::string upperCase (const char* text)
{
    std::string result (text);
    for (char& c : result)
        c = static_cast<char> (std::toupper (static_cast<unsigned char> (c)));
    return result;
}
} // namespace

int rowForProgram (int number)
{
    if (number < 0 || number >= kProgramNumberCount)
        return -1;
    // Negative table entries mark empty numbers and come back as -1.
    const int row = number < kProgramOrderCount ? kProgramOrder[number] : kTailRows[number - kProgramOrderCount];
    return row >= 0 ? row : -1;
}

int firstProgramForRow (int row)
{
    if (row < 0)
        return -1;
    // The scan runs upward, so a row listed under several numbers returns the lowest.
    for (int number = 0; number < kProgramNumberCount; ++number)
        if (rowForProgram (number) == row)
            return number;
    return -1;
}

void machineAlgorithmForRow (int row, int& machine, int& algorithm)
{
    machine = 0;
    algorithm = 0;
    if (row < 0)
        return;
    // The first family whose range holds the row wins; a row in none keeps 0, 0.
    for (const RowFamily& family : kRowFamilies)
    {
        if (row >= family.firstRow && row <= family.lastRow)
        {
            machine = family.machine;
            algorithm = family.algorithm;
            return;
        }
    }
}

const char* programNameForRow (int row)
{
    if (row < 0 || row >= kProgramRowCount)
        return "(Empty)";
    return kPrograms[row].name;
}

std::string bankNameForProgram (int number)
{
    if (number < 0 || number >= kProgramNumberCount)
        return "(EMPTY)";
    // Tail numbers form banks of ten: 100..109 is bank 0, 110..119 is bank 1.
    if (number >= kProgramOrderCount)
        return kTailBankNames[(number - kProgramOrderCount) / kProgramsPerBank];

    // Every row behind numbers 0..99 lies in a "480L" family; the bank takes that family's name.
    int machine = 0;
    int algorithm = 0;
    machineAlgorithmForRow (kProgramOrder[number], machine, algorithm);
    return "480L " + upperCase (k480Algorithms[algorithm]);
}

int preEchoCountFor (int effectiveAlgorithm, int row)
{
    if (effectiveAlgorithm == 1)
        return 4;
    if (effectiveAlgorithm >= 2 && effectiveAlgorithm <= 4)
        return 0;

    // Reverb: plates and rooms offer two pre-echoes, every other family six.
    int machine = 0;
    int algorithm = 0;
    // A row of -1 leaves algorithm 0, which gives six pre-echoes.
    machineAlgorithmForRow (row, machine, algorithm);
    return (algorithm == k480Plates || algorithm == k480Rooms) ? 2 : 6;
}
} // namespace programs
