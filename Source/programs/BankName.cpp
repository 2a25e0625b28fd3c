#include "ProgramLookup.h"

#include "ProgramTables.h"

#include <cctype>

namespace
{
// Algorithm whose name titles a bank of numbers 0..99. Banks are named after the
// family of their rows; numbers 60..69 hold the random halls, and banks whose rows
// lie above the "480L" families fall back to their position.
int bankAlgorithmForNumber (int number)
{
    if (number >= 60 && number <= 69)
        return 0;

    const auto row = static_cast<unsigned int> (kProgramOrder[number]);
    int algorithm;
    if (row < 15)
        algorithm = 1;
    else if (row < 25)
        algorithm = 2;
    else if (row < 35)
        algorithm = 3;
    else if (row < 45)
        algorithm = 4;
    else if (row < 55)
        algorithm = 5;
    else if (row < 65)
        algorithm = 6;
    else if (row < 75)
        algorithm = 7;
    else if (number >= 35 && number <= 39)
        algorithm = 1;
    else if (number >= 40 && number <= 49)
        algorithm = 9;
    else
        algorithm = 8;
    return algorithm < 9 ? algorithm : 9;
}

std::string upperCase (const char* text)
{
    std::string result (text);
    for (char& c : result)
        c = static_cast<char> (std::toupper (static_cast<unsigned char> (c)));
    return result;
}
} // namespace

std::string bankNameForProgram (int number)
{
    if (number < 0 || number >= kProgramNumberCount)
        return "(EMPTY)";
    if (number >= kProgramOrderCount)
        return kTailBankNames[(number - kProgramOrderCount) / 10];
    return "480L " + upperCase (k480Algorithms[bankAlgorithmForNumber (number)]);
}
