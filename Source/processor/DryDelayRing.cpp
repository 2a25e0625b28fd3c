/*
 * Holds a stereo ring of recent dry samples and can replace each incoming sample with one read a
 * smoothed distance back. prepare sizes and zeroes the ring and resets the glide. processRun then
 * writes each input, eases the delay towards the target with a one-pole step and reads back with
 * linear interpolation; process wraps it for a single sample.
 */
#include "processor/DryDelayRing.h"

#include <algorithm>
#include <cmath>

void DryDelayRing::prepare (double sampleRate)
{
    const auto samples = (size_t) ((int) (kRingSeconds * sampleRate) + kRingExtraSamples);
    for (auto& channel : ring)
        channel.assign (samples, 0.0f);
    writePos = 0;
    smoothed = 0.0f;
    glideCoeff = (float) std::exp (-1.0 / (kGlideSeconds * sampleRate));
    primed = false;
}

float DryDelayRing::targetSamples (float delayMs, double sampleRate) const noexcept
{
    const float target = delayMs * 0.001f * (float) sampleRate;
    // For example, 5 ms at 48 kHz gives 240 samples; capping at length() − 2 keeps the older
    // neighbour that the interpolation reads from ever reaching the sample just written.
    return target < 0.0f ? 0.0f : std::min (target, (float) std::max (length() - 2, 0));
}

void DryDelayRing::process (float& left, float& right, float targetSamples, bool delayed) noexcept
{
    processRun (&left, &right, 1, targetSamples, delayed);
}

void DryDelayRing::processRun (float* left, float* right, int count, float targetSamples, bool delayed) noexcept
{
    const int n = length();
    if (n <= 0)
        return;

    float* const ringL = ring[0].data();
    float* const ringR = ring[1].data();
    int w = writePos;
    float d = smoothed;
    bool started = primed;
    const float coeff = glideCoeff;
    for (int i = 0; i < count; ++i)
    {
        ringL[w] = left[i];
        ringR[w] = right[i];
        // The first sample after prepare jumps straight to the target instead of gliding up from
        // zero.
        d = started ? (d - targetSamples) * coeff + targetSamples : targetSamples;
        started = true;
        if (delayed && d > kMinDelaySamples)
        {
            // The glide stays within the ring (both its ends are clamped targets): one wrap at most.
            const int whole = (int) std::floor (d);
            const float frac = d - (float) whole;
            int r = w - whole;
            r += r < 0 ? n : 0;
            const int r1 = r == 0 ? n - 1 : r - 1;
            left[i] = ringL[r] + (ringL[r1] - ringL[r]) * frac;
            right[i] = ringR[r] + (ringR[r1] - ringR[r]) * frac;
        }
        w = w + 1 >= n ? 0 : w + 1;
    }
    writePos = w;
    smoothed = d;
    primed = started;
}
