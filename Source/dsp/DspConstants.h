#pragma once

// Constants shared by the engines (and by the processor).
namespace orv
{
constexpr double kPi = 3.14159265358979323846264338327950;
constexpr double kTwoPi = 2.0 * kPi;
} // namespace orv
