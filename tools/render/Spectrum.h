#pragma once

// Magnitude spectrum of an impulse response, smoothed over fractions of an octave for plotting.
#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace decayreport
{
inline constexpr double kSpectrumLowestHz = 20.0;
inline constexpr int kSpectrumPointsPerOctave = 24;

struct SpectrumPoint
{
    double hz = 0.0;
    double db = 0.0; // gain re the impulse's height, power averaged over the channels
};

// One point per 1/kSpectrumPointsPerOctave octave from kSpectrumLowestHz up to half the sample
// rate, each the mean power of the transform's bins in that stretch.
std::vector<SpectrumPoint> magnitudeSpectrum (const juce::AudioBuffer<float>& impulseResponse, double sampleRate);
} // namespace decayreport
