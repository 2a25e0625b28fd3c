#pragma once

#include <string>

namespace programs
{
// Row of a program number: 0..99 through kProgramOrder, 100..259 through kTailRows;
// -1 for any other number and for an empty number.
int rowForProgram (int number);

// Lowest program number 0..259 whose row is the given row, or -1 if there is none.
int firstProgramForRow (int row);

// Machine (0 "480L", 1 "224") and algorithm of a row, from its family in kRowFamilies;
// a negative row gives 0, 0.
void machineAlgorithmForRow (int row, int& machine, int& algorithm);

// Display name of a row; "(Empty)" for a row outside kPrograms (an empty program slot).
const char* programNameForRow (int row);

// Bank name shown for a program number 0..259; "(EMPTY)" outside that range.
std::string bankNameForProgram (int number);

// Number of pre-echo taps the editor offers, given the running algorithm family
// (0 Reverb, 1 Random, 2 Ambience, 3 Twin Delays, 4 Effects) and the current program's row.
int preEchoCountFor (int effectiveAlgorithm, int row);
} // namespace programs
