#pragma once

#include <cstdint>

// Optional system noise: a faint lowpassed hiss per channel, at the same level at every rate.
class SystemNoise
{
public:
    // One-pole lowpass corner: 10957.875 rad/s, about 1744 Hz.
    static constexpr double kCornerRadiansPerSecond = 10957.875;
    // RMS of the added noise, about -87.5 dBFS.
    static constexpr double kTargetRms = 4.216965e-5;
    // RMS of uniform noise in -1 ... 1.
    static constexpr double kUniformRms = 0.5774;

    void prepare (double sampleRate) noexcept;

    // Adds the noise of both generators; right may be null (its generator still runs).
    void addTo (float* left, float* right, int numSamples) noexcept;

private:
    std::uint32_t seed[2] { 0x1234ABCDu, 0x9876FEDCu };
    float state[2] { 0.0f, 0.0f };
    float coeff = 0.2f;
    float gain = 0.0f; // silent until prepared
};
