#pragma once

#include <atomic>

// Peak meters of the output, left and right, in dB: written by the audio thread after each
// block, read by the editor. A meter jumps up to a new peak and falls at 11.8 dB per second.
class OutputMeters
{
public:
    static constexpr float kFloorDb = -100.0f;
    static constexpr float kCeilingDb = 24.0f;
    static constexpr float kFallDbPerSecond = 11.8f;
    // Peaks at or below this read as the floor.
    static constexpr float kSilentPeak = 1e-6f;

    // Meters one block; a null right channel meters the left one on both sides.
    void update (const float* left, const float* right, int numSamples, double sampleRate) noexcept;

    float levelDb (int side) const noexcept { return meterDb[side > 0 ? 1 : 0].load(); }

private:
    std::atomic<float> meterDb[2] { { kFloorDb }, { kFloorDb } };
};
