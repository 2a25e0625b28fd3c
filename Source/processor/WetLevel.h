#pragma once

#include <atomic>
#include <cmath>

// The wet signal's mute ramp: a program change that must wait mutes the wet signal over a few
// milliseconds (target 0, written by the message thread) and releases it afterwards (target 1).
class WetMuteRamp
{
public:
    static constexpr double kSeconds = 0.006;

    void prepare (double sampleRate) noexcept
    {
        coeff = (float) std::exp (-1.0 / (kSeconds * sampleRate));
        gain = 1.0f;
        target.store (1.0f);
        heard.store (1.0f);
    }
    void setTarget (float newTarget) noexcept { target.store (newTarget); }
    float currentTarget() const noexcept { return target.load(); }

    // One sample toward the target (read once per block); the gain to apply.
    float next (float blockTarget) noexcept
    {
        gain = (gain - blockTarget) * coeff + blockTarget;
        return gain;
    }

    // The gain at the end of the last block, published once per block for the message thread.
    void publish() noexcept { heard.store (gain); }
    float lastBlockGain() const noexcept { return heard.load(); }

private:
    std::atomic<float> target { 1.0f };
    std::atomic<float> heard { 1.0f };
    float gain = 1.0f;
    float coeff = 0.0f; // instant until prepared
};

// Decaying peak of the wet signal, written by the audio thread once per block; crossfade
// starters read it to tell whether there is reverb sounding to hide a switch under.
class WetPeak
{
public:
    static constexpr float kDecayPerSample = 0.99999f;

    static float follow (float peak, float magnitude) noexcept
    {
        return peak < magnitude ? magnitude : peak * kDecayPerSample;
    }
    float load() const noexcept { return value.load(); }
    void store (float peak) noexcept { value.store (peak); }

private:
    std::atomic<float> value { 0.0f };
};
