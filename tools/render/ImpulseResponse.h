#pragma once

// Renders the response of a prepared processor to a unit impulse, for as long as its tail lasts.
#include <juce_audio_processors/juce_audio_processors.h>

namespace decayreport
{
// The render stops once the output has stayed this far below its loudest part for kQuietHoldSeconds,
// or at kMaxImpulseSeconds. The hold outlasts the longest gap between echoes (4 s twin delays), so
// an echo program is not cut off between two repeats.
inline constexpr double kTailFloorDb = 80.0;
inline constexpr double kQuietHoldSeconds = 4.5;
inline constexpr double kMaxImpulseSeconds = 30.0;

struct ImpulseResponse
{
    juce::AudioBuffer<float> samples; // two channels
    double sampleRate = 0.0;
    bool reachedFloor = false; // false when the render stopped at kMaxImpulseSeconds
};

// The processor must be prepared for two input channels at sampleRate and blockSize; the impulse
// (height 1) enters both channels.
ImpulseResponse renderImpulseResponse (juce::AudioProcessor& processor, double sampleRate, int blockSize);
} // namespace decayreport
