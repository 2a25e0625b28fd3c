#include "programs/ProgramLookup.h"
#include "programs/ProgramTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

using programs::bankNameForProgram;
using programs::k224Algorithms;
using programs::kProgramNumberCount;
using programs::kProgramOrderCount;
using programs::kProgramRowCount;
using programs::machineAlgorithmForRow;
using programs::programNameForRow;
using programs::rowForProgram;

namespace
{
constexpr int kProgramsPerBank = 10;
constexpr int kFirst224Row = 95;    // the rows before it are the first ten "480L" families

bool startsWith (const std::string& text, const std::string& prefix)
{
    return text.compare (0, prefix.size(), prefix) == 0;
}

std::string upperCase (std::string text)
{
    for (char& c : text)
        c = static_cast<char> (std::toupper (static_cast<unsigned char> (c)));
    return text;
}

int machineOf (int row)
{
    int machine = -1;
    int algorithm = -1;
    machineAlgorithmForRow (row, machine, algorithm);
    return machine;
}

// Series prefix a program name carries in a tail bank of the given series ("480L", "224X", "300L").
std::string namePrefixOfSeries (const std::string& series)
{
    if (series == "480L")
        return "480 ";
    if (series == "224X")
        return "224 ";
    return "300 P";
}
} // namespace

TEST (ProgramNames, NamesAreExactIncludingDoubleSpaces)
{
    // Names are kept character for character: nothing trimmed or padded, nothing but printable
    // ASCII, and the double spaces inside some of the later names survive.
    const std::set<int> rowsWithDoubleSpace { 210, 211, 213, 224, 230, 236, 238, 243, 244, 247 };
    std::set<std::string> seen;
    for (int row = 0; row < kProgramRowCount; ++row)
    {
        const std::string name = programNameForRow (row);
        SCOPED_TRACE ("row " + std::to_string (row) + " \"" + name + "\"");
        ASSERT_FALSE (name.empty());
        EXPECT_NE (name.front(), ' ');
        EXPECT_NE (name.back(), ' ');
        EXPECT_TRUE (std::all_of (name.begin(), name.end(), [] (char c) { return c >= ' ' && c <= '~'; }));
        EXPECT_EQ (name.find ("   "), std::string::npos);
        EXPECT_EQ (name.find ("  ") != std::string::npos, rowsWithDoubleSpace.count (row) == 1);
        EXPECT_TRUE (seen.insert (name).second) << "name used twice";

        // The name carries its row's series: the "224" rows, the later "480L" rows from other
        // sources, and the first ten "480L" families, which carry no prefix.
        if (machineOf (row) == 1)
        {
            EXPECT_TRUE (startsWith (name, "224 "));
        }
        else if (row < kFirst224Row)
        {
            EXPECT_FALSE (startsWith (name, "224 ") || startsWith (name, "300 ") || startsWith (name, "480"));
        }
        else
        {
            EXPECT_TRUE (startsWith (name, "300 P") || startsWith (name, "480R ") || startsWith (name, "480 "));
        }
    }
}

TEST (ProgramNames, RowOutsideTheTableIsEmpty)
{
    EXPECT_EQ (std::string (programNameForRow (-1)), "(Empty)");
    EXPECT_EQ (std::string (programNameForRow (249)), "(Empty)");
}

TEST (BankNames, WorkedExamples)
{
    EXPECT_EQ (bankNameForProgram (35), "480L PLATES");     // row 191 belongs to the later plate family
    EXPECT_EQ (bankNameForProgram (45), "480L EFFECTS");
    EXPECT_EQ (bankNameForProgram (65), "480L RANDOM HALLS");
    EXPECT_EQ (bankNameForProgram (108), "480L ALT");
    EXPECT_EQ (bankNameForProgram (260), "(EMPTY)");
    EXPECT_EQ (bankNameForProgram (-1), "(EMPTY)");
}

TEST (BankNames, EveryNumberOfABankSharesTheBankName)
{
    const char* const banks[] = {
        "480L HALLS", "480L ROOMS", "480L WILD SPACES", "480L PLATES", "480L EFFECTS",
        "480L TWIN DELAYS", "480L RANDOM HALLS", "480L RANDOM SPACES", "480L AMBIENCE", "480L POST AMBIENCE",
    };
    for (int bank = 0; bank < 10; ++bank)
        for (int number = bank * 10; number < bank * 10 + 10; ++number)
            EXPECT_EQ (bankNameForProgram (number), banks[bank]) << "number " << number;
}

TEST (BankNames, TailBanks)
{
    for (int first = kProgramOrderCount; first < kProgramNumberCount; first += kProgramsPerBank)
    {
        const std::string bank = bankNameForProgram (first);
        SCOPED_TRACE ("bank of " + std::to_string (first) + " \"" + bank + "\"");
        const std::string series = bank.substr (0, 4);
        ASSERT_TRUE (series == "480L" || series == "224X" || series == "300L");
        ASSERT_EQ (bank[4], ' ');
        const std::string subject = bank.substr (5);

        for (int number = first; number < first + kProgramsPerBank; ++number)
        {
            // Empty numbers too carry the name of their bank.
            EXPECT_EQ (bankNameForProgram (number), bank) << "number " << number;
            const int row = rowForProgram (number);
            if (row < 0)
                continue;

            // The programs of a bank belong to its series ...
            const std::string name = programNameForRow (row);
            EXPECT_TRUE (startsWith (name, namePrefixOfSeries (series))) << name;
            EXPECT_EQ (machineOf (row), series == "224X" ? 1 : 0) << name;

            // ... and a "224X" bank other than the algorithms bank names their kind in the singular.
            if (series == "224X" && subject != "ALGORITHMS")
            {
                std::string kind = subject;
                kind.pop_back();
                EXPECT_NE (upperCase (name).find (kind), std::string::npos) << name;
            }
        }
    }

    // The algorithms bank holds one program per "224" algorithm, named after it.
    std::set<std::string> expected;
    for (const char* algorithm : k224Algorithms)
        expected.insert (std::string ("224 ") + algorithm);
    std::set<std::string> names;
    for (int number = kProgramOrderCount; number < kProgramNumberCount; ++number)
    {
        if (bankNameForProgram (number) == "224X ALGORITHMS" && rowForProgram (number) >= 0)
        {
            EXPECT_TRUE (names.insert (programNameForRow (rowForProgram (number))).second);
        }
    }
    EXPECT_EQ (names, expected);
}
