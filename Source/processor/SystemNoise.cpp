/*
 * Adds a separate lowpassed white-noise hiss to each channel; prepare sets the filter coefficient
 * and a gain that keeps the output RMS at kTargetRms whatever the rate.
 */
#include "processor/SystemNoise.h"

#include "dsp/Xorshift.h"

#include <cmath>

void SystemNoise::prepare (double sampleRate) noexcept
{
    // This is the matched one-pole coefficient: at 48000 Hz, k = 1 - exp(-10957.875 / 48000) ≈
    // 0.204.
    const double k = 1.0 - std::exp (-kCornerRadiansPerSecond / sampleRate);
    coeff = (float) k;
    // sqrt(k / (2 - k)) is the RMS gain of the one-pole lowpass on white noise.
    gain = (float) (kTargetRms / (kUniformRms * std::sqrt (k / (2.0 - k))));
}

void SystemNoise::addTo (float* left, float* right, int numSamples) noexcept
{
    float* const out[2] { left, right };
    for (int i = 0; i < numSamples; ++i)
    {
        for (int c = 0; c < 2; ++c)
        {
            const float w = orv::xorshiftBipolar24 (orv::xorshiftNext (seed[c]));
            state[c] += coeff * (w - state[c]);
            if (out[c] != nullptr)
                out[c][i] += state[c] * gain;
        }
    }
}
