#pragma once

#include <algorithm>
#include <cmath>

// A gain set once per block that moves without steps. A new target is reached by a straight ramp
// across the block it arrives in, so that a host's block-wise automation joins up into one smooth
// line; ramps are kept between a few milliseconds (small blocks) and a few tens (huge blocks).
// An unchanged target holds its value exactly, so a static setting renders as a constant gain.
class GainRamp
{
public:
    static constexpr double kShortestRampSeconds = 0.005;
    static constexpr double kLongestRampSeconds = 0.05;

    void prepare (double sampleRate) noexcept
    {
        shortest = std::max (1, (int) std::lround (kShortestRampSeconds * sampleRate));
        longest = std::max (shortest, (int) std::lround (kLongestRampSeconds * sampleRate));
        snapNext = true;
    }

    // The next value jumps to its target instead of ramping (a fresh start).
    void snap() noexcept { snapNext = true; }

    // The target for a block of blockSamples samples.
    void setTarget (float newTarget, int blockSamples) noexcept
    {
        if (snapNext)
        {
            current = target = newTarget;
            remaining = 0;
            snapNext = false;
            return;
        }
        if (newTarget == target)
            return; // a ramp in progress goes on
        target = newTarget;
        remaining = std::clamp (blockSamples, shortest, longest);
        step = (target - current) / (float) remaining;
    }

    bool isSteady() const noexcept { return remaining == 0; }

    // The gains for the next n samples.
    void fill (float* out, int n) noexcept
    {
        if (remaining == 0)
        {
            std::fill (out, out + n, current);
            return;
        }
        for (int i = 0; i < n; ++i)
            out[i] = next();
    }

    // The gain for the next sample.
    float next() noexcept
    {
        if (remaining > 0)
            current = --remaining == 0 ? target : current + step;
        return current;
    }

private:
    float current = 1.0f, target = 1.0f, step = 0.0f;
    int remaining = 0;
    int shortest = 1, longest = 1;
    bool snapNext = true;
};
