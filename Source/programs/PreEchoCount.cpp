#include "ProgramLookup.h"

int preEchoCountFor (int effectiveAlgorithm, int row)
{
    if (effectiveAlgorithm == 1)
        return 4;
    if (effectiveAlgorithm >= 2 && effectiveAlgorithm <= 4)
        return 0;

    // Reverb: plates and rooms offer two pre-echoes, every other family six.
    int machine = 0;
    int algorithm = 0;
    if (row >= 10)
        machineAlgorithmForRow (row, machine, algorithm);
    return (algorithm == 1 || algorithm == 4) ? 2 : 6;
}
