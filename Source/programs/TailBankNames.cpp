#include "ProgramTables.h"

namespace programs
{
// clang-format off
// Bank names of program numbers 100..259, one per bank of ten.
const char* const kTailBankNames[] = {
    "480L ALT",
    "224X ALGORITHMS",
    "224X HALLS",
    "224X HALLS",
    "224X SMALL HALLS",
    "224X PLATES",
    "224X PLATES",
    "224X CHAMBERS",
    "300L HALLS",
    "300L ROOMS",
    "300L PLATES",
    "300L SPACES",
    "300L EFFECTS",
    "300L EFFECTS",
    "300L EFFECTS",
    "300L EFFECTS",
};
} // namespace programs
