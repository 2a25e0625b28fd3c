#include "ProgramTables.h"

namespace programs
{
// clang-format off
// Algorithm names of machine 1 ("224"), indexed by algorithm.
const char* const k224Algorithms[] = {
    "SmHall A",
    "SmHall B",
    "LgHall B",
    "Chamber",
    "PercPlate",
    "VocPlate",
    "Room A",
    "ConstPlate",
    "Chorus",
};
} // namespace programs
