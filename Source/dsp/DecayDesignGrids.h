#pragma once

#include <complex>

namespace orv
{
// The log-spaced frequencies the decay design checks, as unit delays z^-1 = e^(-j 2 pi f / sr):
// the stability limiter's grid and the peak trim's. They depend on the rate alone, so they are
// taken once per rate rather than at every design.
struct DecayDesignGrids
{
    static constexpr int kLimiterSteps = 160; // 161 points
    static constexpr int kTrimSteps = 320;    // 321 points

    double rate = 0.0;
    std::complex<double> limiter[kLimiterSteps + 1];
    std::complex<double> trim[kTrimSteps + 1];

    // Takes the grids for sampleRate unless they are for it already.
    void prepareFor (double sampleRate) noexcept;
};
} // namespace orv
