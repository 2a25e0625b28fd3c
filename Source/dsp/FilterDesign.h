#pragma once

#include "DspConstants.h"

#include <cmath>

namespace orv
{
// Coefficients of one biquad, normalised: b0, b1, b2, a1, a2.
struct BiquadCoefficients
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
};

// Second-order Butterworth high-pass (Q = 1/sqrt 2) at hz, computed in double.
inline BiquadCoefficients butterworthHighPass (double hz, double sampleRate) noexcept
{
    const double w = kTwoPi * hz / sampleRate;
    const double cw = std::cos (w);
    const double alpha = std::sin (w) / std::sqrt (2.0);
    const double a0 = 1.0 + alpha;
    BiquadCoefficients c;
    c.b0 = static_cast<float> ((1.0 + cw) / 2.0 / a0);
    c.b1 = static_cast<float> (-(1.0 + cw) / a0);
    c.b2 = c.b0;
    c.a1 = static_cast<float> (-2.0 * cw / a0);
    c.a2 = static_cast<float> ((1.0 - alpha) / a0);
    return c;
}

// One-pole smoothing coefficient for a corner at hz: 1 - e^(-2 pi hz / sr).
inline float onePoleCoefficient (double hz, double sampleRate) noexcept
{
    return static_cast<float> (1.0 - std::exp (-kTwoPi * hz / sampleRate));
}
} // namespace orv
