/*
 * Meters one block: each side's absolute peak becomes dB, floored below silence. A higher reading
 * replaces the meter at once; a lower one lets it fall at most by the fall rate times the block's
 * duration.
 */
#include "processor/OutputMeters.h"

#include <algorithm>
#include <cmath>

namespace
{
float peakMagnitude (const float* data, int numSamples) noexcept
{
    float peak = 0.0f;
    if (data != nullptr)
        for (int i = 0; i < numSamples; ++i)
            peak = std::max (peak, std::abs (data[i]));
    return peak;
}
} // namespace

void OutputMeters::update (const float* left, const float* right, int numSamples, double sampleRate) noexcept
{
    if (numSamples <= 0)
        return;
    // Block duration in seconds, e.g. 512 samples at 48000 Hz is 10.7 ms, allowing a fall of about
    // 0.126 dB.
    const float dt = (float) numSamples / (float) std::max (sampleRate, 1.0);
    const float* const channels[2] { left, right != nullptr ? right : left };
    for (int c = 0; c < 2; ++c)
    {
        const float peak = peakMagnitude (channels[c], numSamples);
        const float db = peak > kSilentPeak ? std::max (20.0f * std::log10 (peak), kFloorDb) : kFloorDb;
        const float meter = meterDb[c].load();
        const float next = db > meter ? db : std::max (db, meter - kFallDbPerSecond * dt);
        meterDb[c].store (std::clamp (next, kFloorDb, kCeilingDb));
    }
}
