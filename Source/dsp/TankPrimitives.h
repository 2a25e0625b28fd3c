#pragma once

#include "CubicReadBatch.h"
#include "DelayLine.h"
#include "Xorshift.h"

#include <cmath>
#include <cstdint>

namespace orv
{
// Transposed direct form II biquad; c = b0, b1, b2, a1, a2; z = z1, z2.
inline float biquadTdf2 (const float* c, float* z, float x) noexcept
{
    const float y = c[0] * x + z[0];
    z[0] = c[1] * x - c[3] * y + z[1];
    z[1] = c[2] * x - c[4] * y;
    return y;
}

// First-order section y = a0 x + a1 x1 - b1 y1; st = x1, y1.
inline float firstOrder (float a0, float a1, float b1, float* st, float x) noexcept
{
    const float y = a0 * x + a1 * st[0] - b1 * st[1];
    st[0] = x;
    st[1] = y;
    return y;
}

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

    // x[0 .. count) through the section in place, unmodulated: what process (x[n], 0) gives for
    // each n in turn. A run no longer than the delay less one reads only samples written before
    // it, so its reads go together and then its writes.
    void processRun (float* x, int count) noexcept
    {
        constexpr float kMinimum = DelayLine::kReadMinimum;
        const float d = delaySamples > kMinimum ? delaySamples : kMinimum;
        // Beyond the line's length a read would wrap onto the run's own writes.
        const int longest = d < static_cast<float> (line.size() - 1) ? static_cast<int> (d) - 1 : 0;
        if (quantum > 0.0f || longest < 1)
        {
            for (int n = 0; n < count; ++n)
                x[n] = process (x[n], 0.0f);
            return;
        }
        constexpr int kRun = 64;
        float read[kRun], stored[kRun];
        for (int start = 0; start < count;)
        {
            int run = count - start < longest ? count - start : longest;
            run = run < kRun ? run : kRun;
            readCubicRun (line, d, kMinimum, line.writeIndex, run, read);
            float* const y = x + start;
            for (int n = 0; n < run; ++n)
            {
                const float v = y[n] + gain * read[n];
                stored[n] = v;
                y[n] = read[n] - gain * v;
            }
            line.writeRun (stored, run);
            start += run;
        }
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
        float out;
        stepRun (&out, 1);
        return out;
    }

    // count steps into out, with the state held in registers meanwhile. A step draws a new
    // target when its countdown has run out, then moves both smoothers toward it.
    ORV_FORCE_INLINE void stepRun (float* out, int count) noexcept
    {
        int c = countdown;
        float a = smoothA, b = smoothB, held = target;
        const float coef = smoothCoef;
        for (int n = 0; n < count; ++n)
        {
            const int now = c;
            c = now - 1;
            if (now < 1)
            {
                c = holdSamples;
                held = xorshiftBipolar24 (xorshiftNext (rngState));
            }
            a += (held - a) * coef;
            b += (a - b) * coef;
            out[n] = b;
        }
        countdown = c;
        smoothA = a;
        smoothB = b;
        target = held;
    }
};
} // namespace orv
