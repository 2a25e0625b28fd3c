#include "ProgramTables.h"

namespace programs
{
// clang-format off
// Rows of program numbers 0..99, one bank of ten per line.
const std::int32_t kProgramOrder[] = {
    25, 26, 27, 28, 29, 30, 31, 32, 33, 34,         // bank 0
    35, 36, 37, 38, 39, 40, 41, 42, 43, 44,         // bank 1
    65, 66, 67, 68, 69, 70, 71, 72, 73, 74,         // bank 2
    10, 13, 12, 14, 11, 191, 192, 193, 194, 195,    // bank 3
    85, 86, 87, 88, 89, 90, 91, 92, 93, 94,         // bank 4
    45, 46, 47, 48, 49, 50, 51, 52, 53, 54,         // bank 5
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9,                   // bank 6
    55, 56, 57, 58, 59, 60, 61, 62, 63, 64,         // bank 7
    15, 16, 17, 18, 19, 20, 21, 22, 23, 24,         // bank 8
    75, 76, 77, 78, 79, 80, 81, 82, 83, 84,         // bank 9
};
} // namespace programs
