#pragma once

// Magnitude response of an impulse response, smoothed over fractions of an octave for plotting.
#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace decayreport
{
inline constexpr double kResponseLowestHz = 20.0;
inline constexpr int kResponsePointsPerOctave = 24;

struct ResponsePoint
{
    double hz = 0.0;
    double db = 0.0; // gain re the impulse's height, power averaged over the channels
};

// One point per 1/kResponsePointsPerOctave octave from kResponseLowestHz up to half the sample
// rate, each the mean power of the transform's bins in that stretch.
std::vector<ResponsePoint> magnitudeResponse (const juce::AudioBuffer<float>& impulseResponse, double sampleRate);
} // namespace decayreport
