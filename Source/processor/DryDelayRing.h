#pragma once

#include <vector>

// Ring of the raw stereo input that delays the dry signal for the effects engine: the delay
// glides to its target and is read with linear interpolation.
class DryDelayRing
{
public:
    // The ring holds the longest dry delay (504 ms) with room for the interpolation.
    static constexpr double kRingSeconds = 0.52;
    static constexpr int kRingExtraSamples = 4;
    // Time constant of the glide toward a new delay, so a changed delay does not click.
    static constexpr double kGlideSeconds = 0.02;
    // Delays at or below this many samples read the input directly.
    static constexpr float kMinDelaySamples = 0.001f;

    // Sizes and clears the ring for the rate; the next sample starts the glide at its target.
    void prepare (double sampleRate);

    // Delay target in samples for a delay in milliseconds, clamped to what the ring holds.
    float targetSamples (float delayMs, double sampleRate) const noexcept;

    // One sample: stores the input pair, moves the glide toward the target and, if delayed,
    // replaces the pair with the delayed input; otherwise the pair stays the undelayed input.
    void process (float& left, float& right, float targetSamples, bool delayed) noexcept;
    // process() for count pairs in place, with the ring's state held in registers meanwhile.
    void processRun (float* left, float* right, int count, float targetSamples, bool delayed) noexcept;

    int length() const noexcept { return (int) ring[0].size(); }

private:
    std::vector<float> ring[2];
    int writePos = 0;
    float smoothed = 0.0f;
    float glideCoeff = 0.0f;
    bool primed = false;
};
