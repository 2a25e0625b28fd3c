#include "ProgramTables.h"

namespace programs
{
// clang-format off
// Tank quantisation level (dB) of the rows that have one; every other row is off (-300).
const TankQEntry kTankQ[] = {
    { 0, -100.0f },
    { 1, -100.0f },
    { 3, -100.0f },
    { 4, -100.0f },
    { 5, -100.0f },
    { 6, -100.0f },
    { 7, -100.0f },
    { 2, -108.0f },
    { 8, -96.0f },
    { 15, -92.0f },
    { 16, -96.0f },
    { 17, -84.0f },
    { 18, -88.0f },
    { 19, -80.0f },
    { 20, -80.0f },
    { 21, -92.0f },
    { 22, -80.0f },
    { 24, -96.0f },
    { 55, -100.0f },
    { 56, -100.0f },
    { 57, -100.0f },
    { 58, -100.0f },
    { 60, -100.0f },
    { 61, -100.0f },
    { 62, -96.0f },
    { 76, -100.0f },
    { 77, -100.0f },
    { 79, -100.0f },
    { 80, -100.0f },
    { 78, -88.0f },
    { 81, -96.0f },
};
} // namespace programs
