#pragma once

// Constants shared by the engines (and by the processor).
namespace orv
{
constexpr double kPi = 3.14159265358979323846264338327950;
constexpr double kTwoPi = 2.0 * kPi;

// std::round of a float from 0 up to 2^31, as an int (halves away from zero), without the library
// call: below 2^24 the fraction x - trunc (x) is exact, above it x is whole.
inline int roundToInt (float x) noexcept
{
    const int whole = static_cast<int> (x);
    return whole + (x - static_cast<float> (whole) >= 0.5f ? 1 : 0);
}
} // namespace orv
