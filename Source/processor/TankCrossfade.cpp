/*
 * Moves the crossfade position from 0 to 1 in steps of 1 / (0.3 s × rate) and mixes the incoming
 * and outgoing tanks with smoothstep gains, linear or equal-power. start publishes the running
 * flag after its other fields, blend clears the flag itself when the position reaches 1, and
 * countBlock counts idle samples between crossfades.
 */
#include "processor/TankCrossfade.h"

#include <algorithm>
#include <cmath>

namespace
{
// pi / 2 as the float the equal-power gains are computed with.
constexpr float kHalfPi = 1.5707963f;
} // namespace

void TankCrossfade::prepare (double sampleRate) noexcept
{
    // At 48000 Hz the step is 1 / 14400; the max keeps a zero or tiny rate from dividing by zero.
    step = (float) (1.0 / std::max (kSeconds * sampleRate, 1.0));
    running = false;
    position = 1.0f;
    samplesSinceCrossfade = kSamplesSinceEndMax;
}

void TankCrossfade::start (float outgoingGain, bool useEqualPower) noexcept
{
    fromGain = outgoingGain;
    equalPower = useEqualPower;
    position = 0.0f;
    running.store (true, std::memory_order_release);
}

void TankCrossfade::blend (float& wetL, float& wetR, float outgoingL, float outgoingR, float levelGain) noexcept
{
    float p = position + step;
    if (p >= 1.0f)
    {
        running.store (false, std::memory_order_release);
        samplesSinceCrossfade = 0;
        p = 1.0f;
    }
    position = p;

    const float s = (3.0f - 2.0f * p) * p * p; // smoothstep
    float gIn = s, gOut = 1.0f - s;
    if (equalPower)
    {
        gIn = std::sin (s * kHalfPi);
        gOut = std::cos (s * kHalfPi);
    }
    // This rescales the outgoing tank so that it keeps fromGain after the later levelGain scaling:
    // fromGain 0.5 with levelGain 0.25 gives a ratio of 2.
    const float ratio = levelGain > kSilentLevelGain ? fromGain / levelGain : 0.0f;
    wetL = gIn * wetL + ratio * gOut * outgoingL;
    wetR = gIn * wetR + ratio * gOut * outgoingR;
}

void TankCrossfade::countBlock (int numSamples) noexcept
{
    if (! running.load())
        samplesSinceCrossfade =
            (int) std::min ((long long) samplesSinceCrossfade + numSamples, (long long) kSamplesSinceEndMax);
}
