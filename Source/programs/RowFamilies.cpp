#include "RowFamilies.h"

#include <limits>

namespace programs
{
// clang-format off
// Row ranges in ascending order: { firstRow, lastRow, machine, algorithm }.
const RowFamily kRowFamilies[] = {
    { 0, 9, 0, 0 },
    { 10, 14, 0, 1 },
    { 15, 24, 0, 2 },
    { 25, 34, 0, 3 },
    { 35, 44, 0, 4 },
    { 45, 54, 0, 5 },
    { 55, 64, 0, 6 },
    { 65, 74, 0, 7 },
    { 75, 84, 0, 8 },
    { 85, 94, 0, 9 },
    { 95, 143, 1, 0 },
    { 144, 175, 0, 3 },
    { 176, 189, 0, 4 },
    { 190, 190, 0, 7 },
    { 191, 200, 0, 1 },
    { 201, 207, 0, 2 },
    { 208, std::numeric_limits<std::int32_t>::max(), 0, 9 },  // 208 and above
};
} // namespace programs
