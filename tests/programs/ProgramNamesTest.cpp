#include "programs/ProgramLookup.h"

#include <gtest/gtest.h>

#include <string>

TEST (ProgramNames, NamesAreExactIncludingDoubleSpaces)
{
    struct Case { int row; const char* name; };
    const Case cases[] = {
        { 0, "Large Rhall" },
        { 25, "Large Hall" },
        { 44, "Small & Bright" },
        { 68, "10W-40" },
        { 94, "Tremolo L&R" },
        { 134, "224 Atmosphere" },
        { 195, "300 P130 Contem-Plate" },
        { 210, "300 P146 Pole Flange  Left 0ms" },
        { 211, "300 P147 Bulkie Roll  Left 8ms" },
        { 213, "300 P149 Going  Going" },
        { 224, "300 P206 DM  Delay - Pitch" },
        { 230, "300 P214 DM  Gear Up" },
        { 236, "300 P223  Dly Daze" },
        { 238, "300 P301 Rev -  Dly" },
        { 243, "300 P309  Dly - Comp" },
        { 244, "300 P316  JetVerb" },
        { 247, "300 P322  EKO - Faze" },
        { 248, "480 Voc Whispers" },
    };
    for (const Case& c : cases)
        EXPECT_EQ (std::string (programNameForRow (c.row)), c.name) << "row " << c.row;
}

TEST (ProgramNames, RowOutsideTheTableIsEmpty)
{
    EXPECT_EQ (std::string (programNameForRow (-1)), "(Empty)");
    EXPECT_EQ (std::string (programNameForRow (249)), "(Empty)");
}

TEST (BankNames, WorkedExamples)
{
    EXPECT_EQ (bankNameForProgram (35), "480L PLATES");     // row 191 sits beyond the 480L families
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
    EXPECT_EQ (bankNameForProgram (100), "480L ALT");
    EXPECT_EQ (bankNameForProgram (119), "224X ALGORITHMS");
    EXPECT_EQ (bankNameForProgram (140), "224X SMALL HALLS");
    EXPECT_EQ (bankNameForProgram (179), "224X CHAMBERS");
    EXPECT_EQ (bankNameForProgram (180), "300L HALLS");
    EXPECT_EQ (bankNameForProgram (259), "300L EFFECTS");
}
