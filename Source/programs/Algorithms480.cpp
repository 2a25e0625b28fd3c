#include "ProgramTables.h"

namespace programs
{
// clang-format off
// Algorithm names of machine 0 ("480L"), indexed by algorithm.
const char* const k480Algorithms[] = {
    "Random Halls",
    "Plates",
    "Ambience",
    "Halls",
    "Rooms",
    "Twin Delays",
    "Random Spaces",
    "Wild Spaces",
    "Post Ambience",
    "Effects",
};
} // namespace programs
