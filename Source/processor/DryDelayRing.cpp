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
    return target < 0.0f ? 0.0f : std::min (target, (float) std::max (length() - 2, 0));
}

void DryDelayRing::process (float& left, float& right, float targetSamples, bool delayed) noexcept
{
    const int n = length();
    if (n <= 0)
        return;

    float* ringL = ring[0].data();
    float* ringR = ring[1].data();
    ringL[writePos] = left;
    ringR[writePos] = right;
    if (primed)
        smoothed = (smoothed - targetSamples) * glideCoeff + targetSamples;
    else
    {
        smoothed = targetSamples;
        primed = true;
    }

    const float d = smoothed;
    if (delayed && d > kMinDelaySamples)
    {
        const int whole = (int) std::floor (d);
        const float frac = d - (float) whole;
        int r = (writePos - whole) % n;
        if (r < 0)
            r += n;
        const int r1 = r == 0 ? n - 1 : r - 1;
        left = ringL[r] + (ringL[r1] - ringL[r]) * frac;
        right = ringR[r] + (ringR[r1] - ringR[r]) * frac;
    }
    if (++writePos >= n)
        writePos = 0;
}
