#pragma once

#include "DelayLine.h"
#include "Xorshift.h"

#include <cmath>
#include <cstdint>

namespace orv
{
// One Schroeder allpass section with optional quantisation of the stored value.
struct TankAllpass
{
    float delaySamples = 1.0f;
    DelayLine line;
    float gain = 0.5f;
    float quantum = 0.0f;

    // Read before write: a section of delay D delays by D samples. m is a modulation in samples.
    ORV_FORCE_INLINE float process (float x, float m) noexcept
    {
        const float dv = line.read (delaySamples + m);
        float v = x + gain * dv;
        if (quantum > 0.0f)
            v = quantum * std::trunc (v / quantum);
        line.write (v);
        return dv - gain * v;
    }
};

// Slow random modulator: a held xorshift target smoothed by two one-poles, output in [-1, 1].
struct WanderMod
{
    std::uint32_t rngState = 1;
    int holdSamples = 4800;
    int countdown = 0;
    float smoothA = 0.0f;
    float smoothB = 0.0f;
    float target = 0.0f;
    float smoothCoef = 0.01f;

    ORV_FORCE_INLINE float step() noexcept
    {
        const int c = countdown;
        countdown = c - 1;
        if (c < 1)
        {
            countdown = holdSamples;
            target = xorshiftBipolar24 (xorshiftNext (rngState));
        }
        smoothA += (target - smoothA) * smoothCoef;
        smoothB += (smoothA - smoothB) * smoothCoef;
        return smoothB;
    }
};
} // namespace orv
