#include "ProgramLookup.h"

#include "ProgramTables.h"
#include "RowFamilies.h"

int rowForProgram (int number)
{
    if (number < 0 || number >= kProgramNumberCount)
        return -1;
    const int row = number < kProgramOrderCount ? kProgramOrder[number] : kTailRows[number - kProgramOrderCount];
    return row >= 0 ? row : -1;
}

int firstProgramForRow (int row)
{
    if (row < 0)
        return -1;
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
