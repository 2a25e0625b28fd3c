#pragma once

// Reverberation time per octave band of an impulse response: octave band-pass, Schroeder
// backward integration, straight-line fit over a fixed range, extrapolated to 60 dB.
#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <optional>
#include <vector>

namespace decayreport
{
inline constexpr std::array<double, 7> kBandCentresHz { 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0 };

// The line is fitted where the band's decay curve lies between these levels (dB re its start).
inline constexpr double kFitStartDb = -5.0;
inline constexpr double kFitEndDb = -25.0;
// A band reports no figure unless its energy at the end of the response lies this far below
// the fit range: a response cut off earlier bends the curve inside the range.
inline constexpr double kTailMarginDb = 15.0;
// A band reports no figure when its curve strays further than this from the fitted line: a decay
// in separate steps (echoes) has no single rate.
inline constexpr double kMaxFitDeviationDb = 5.0;
// Spacing of the stored decay curves.
inline constexpr double kCurveStepSeconds = 0.001;

struct BandDecay
{
    double centreHz = 0.0;
    std::optional<double> t60Seconds; // empty when the curve does not allow a fit
    juce::String whyNoFigure;         // set when t60Seconds is empty
    double fitDeviationDb = 0.0;      // largest distance of the curve from the fitted line
    std::vector<float> curveDb;       // the decay curve, one value per kCurveStepSeconds
};

struct DecayAnalysis
{
    double sampleRate = 0.0;
    double lengthSeconds = 0.0;
    std::vector<BandDecay> bands; // one per kBandCentresHz, in that order
};

// The energies of all channels are summed in each band.
DecayAnalysis analyseDecay (const juce::AudioBuffer<float>& impulseResponse, double sampleRate);

// Name of a band for people: "125 Hz", "1 kHz".
juce::String bandName (double centreHz);
} // namespace decayreport
