/*
 * Measures reverberation time per octave band. For each band centre, measureBand filters each
 * channel through an OctaveBand of six Biquad sections and sums the squared outputs into a
 * per-sample energy. It then builds the Schroeder backward integral and stores a sampled decay
 * curve. It checks with endLevelDb that the response decayed far enough, fits a line between
 * kFitStartDb and kFitEndDb, and turns the slope into T60. Each rejection leaves t60Seconds empty
 * and sets whyNoFigure.
 */
#include "DecayReport.h"

#include <cmath>

namespace decayreport
{
namespace
{
constexpr double kPi = 3.14159265358979323846;
// A sixth-order Butterworth high-pass at the lower band edge and low-pass at the upper one,
// each as three second-order sections with these quality factors.
constexpr std::array<double, 3> kButterworthQ { 0.51763809, 0.70710678, 1.93185165 };
// Bands whose upper edge comes closer to half the sample rate than this fraction are not measured.
constexpr double kHighestEdgeOfRate = 0.45;
// Window over which the energy at the end of the response is compared with its loudest part.
constexpr double kLevelWindowSeconds = 0.05;

class Biquad
{
public:
    // The coefficients are divided by a0 so that run needs no division. Example: hz at a quarter
    // of sr gives w = pi/2, so c = 0 and edge = 0.5 for both kinds.
    static Biquad design (bool highPass, double hz, double q, double sr)
    {
        const double w = 2.0 * kPi * hz / sr;
        const double c = std::cos (w), alpha = std::sin (w) / (2.0 * q), a0 = 1.0 + alpha;
        Biquad f;
        const double edge = highPass ? (1.0 + c) / 2.0 : (1.0 - c) / 2.0;
        f.b0 = edge / a0;
        f.b1 = (highPass ? -2.0 : 2.0) * edge / a0;
        f.b2 = edge / a0;
        f.a1 = -2.0 * c / a0;
        f.a2 = (1.0 - alpha) / a0;
        return f;
    }

    // Transposed direct form II: s1 and s2 carry state between calls, so each Biquad must filter
    // one continuous stream.
    double run (double x)
    {
        const double y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }

private:
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0, s1 = 0.0, s2 = 0.0;
};

class OctaveBand
{
public:
    // The band edges lie half an octave either side of the centre; for 1000 Hz that is about 707
    // to 1414 Hz. The three high-pass sections run first, then the three low-pass ones.
    OctaveBand (double centreHz, double sr)
    {
        for (size_t i = 0; i < kButterworthQ.size(); ++i)
        {
            sections[i] = Biquad::design (true, centreHz / std::sqrt (2.0), kButterworthQ[i], sr);
            sections[i + kButterworthQ.size()] =
                Biquad::design (false, centreHz * std::sqrt (2.0), kButterworthQ[i], sr);
        }
    }

    double run (double x)
    {
        for (auto& s : sections)
            x = s.run (x);
        return x;
    }

private:
    std::array<Biquad, 2 * kButterworthQ.size()> sections;
};

std::vector<double> bandEnergy (const juce::AudioBuffer<float>& ir, double centreHz, double sr)
{
    std::vector<double> energy ((size_t) ir.getNumSamples(), 0.0);
    for (int c = 0; c < ir.getNumChannels(); ++c)
    {
        // A fresh filter for each channel keeps one channel's state out of the next.
        OctaveBand band (centreHz, sr);
        const float* x = ir.getReadPointer (c);
        for (size_t i = 0; i < energy.size(); ++i)
        {
            const double y = band.run (x[i]);
            energy[i] += y * y;
        }
    }
    return energy;
}

// Level of the last window of the energy against its loudest window, in dB.
double endLevelDb (const std::vector<double>& energy, size_t window)
{
    // After the loop, sum holds the mean of the last window, which may be partial. Example: if the
    // last window's mean is 1e-6 of the loudest, the result is -60 dB. A silent input gives 0 dB.
    double loudest = 0.0, sum = 0.0;
    for (size_t start = 0; start < energy.size(); start += window)
    {
        sum = 0.0;
        for (size_t i = start; i < std::min (energy.size(), start + window); ++i)
            sum += energy[i];
        sum /= (double) (std::min (energy.size(), start + window) - start);
        loudest = std::max (loudest, sum);
    }
    return loudest > 0.0 ? 10.0 * std::log10 (std::max (sum, 1.0e-300) / loudest) : 0.0;
}

double toDb (double ratio)
{
    return 10.0 * std::log10 (std::max (ratio, 1.0e-30));
}

BandDecay measureBand (const juce::AudioBuffer<float>& ir, double centreHz, double sr)
{
    BandDecay band;
    band.centreHz = centreHz;
    const size_t n = (size_t) ir.getNumSamples();
    // Example: the 8000 Hz band has its upper edge near 11314 Hz, so it is skipped at 22050 Hz
    // (limit 9922.5 Hz) and measured at 48000 Hz.
    if (centreHz * std::sqrt (2.0) >= kHighestEdgeOfRate * sr)
    {
        band.whyNoFigure = "band lies too close to half the sample rate";
        return band;
    }

    const auto energy = bandEnergy (ir, centreHz, sr);
    // remaining[n] stays 0 as a sentinel, so remaining[i] is the energy from i to the end.
    std::vector<double> remaining (n + 1, 0.0); // Schroeder backward integral
    for (size_t i = n; i-- > 0;)
        remaining[i] = remaining[i + 1] + energy[i];
    const double total = remaining[0];

    // At 48000 Hz the step is 48 samples; it is never less than 1.
    const size_t step = std::max<size_t> (1, (size_t) std::lround (kCurveStepSeconds * sr));
    for (size_t i = 0; i < n; i += step)
        band.curveDb.push_back ((float) (total > 0.0 ? toDb (remaining[i] / total) : -300.0));

    if (! (total > 0.0))
    {
        band.whyNoFigure = "no energy in this band";
        return band;
    }
    const size_t window = std::max<size_t> (1, (size_t) std::lround (kLevelWindowSeconds * sr));
    // The end must lie at or below kFitEndDb - kTailMarginDb, which is -40 dB.
    if (endLevelDb (energy, window) > kFitEndDb - kTailMarginDb)
    {
        band.whyNoFigure = "the response ends before this band has decayed far enough";
        return band;
    }

    const double startLevel = total * std::pow (10.0, kFitStartDb / 10.0);
    const double endLevel = total * std::pow (10.0, kFitEndDb / 10.0);
    // first is the first sample at or below -5 dB, and last is the first sample below -25 dB. The
    // fit needs last inside the response and at least two points.
    size_t first = 0;
    while (first < n && remaining[first] > startLevel)
        ++first;
    size_t last = first;
    while (last < n && remaining[last] >= endLevel)
        ++last;
    if (last >= n || last - first < 2)
    {
        band.whyNoFigure = "the decay curve does not span the fit range";
        return band;
    }

    // Least-squares line through the curve in dB against time.
    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0, count = 0.0;
    for (size_t i = first; i < last; ++i)
    {
        const double t = (double) i / sr, db = toDb (remaining[i] / total);
        sx += t;
        sy += db;
        sxx += t * t;
        sxy += t * db;
        count += 1.0;
    }
    const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx); // dB per second
    if (! (slope < 0.0))
    {
        band.whyNoFigure = "the decay curve does not fall";
        return band;
    }
    const double intercept = (sy - slope * sx) / count;
    double deviation = 0.0;
    for (size_t i = first; i < last; ++i)
        deviation =
            std::max (deviation, std::abs (toDb (remaining[i] / total) - (intercept + slope * (double) i / sr)));
    band.fitDeviationDb = deviation;
    if (deviation > kMaxFitDeviationDb)
    {
        band.whyNoFigure = "the decay curve is no straight line in the fit range (separate echoes)";
        return band;
    }
    // Example: a slope of -30 dB per second gives T60 = 2 s.
    band.t60Seconds = -60.0 / slope;
    return band;
}
} // namespace

DecayAnalysis analyseDecay (const juce::AudioBuffer<float>& impulseResponse, double sampleRate)
{
    // The band filters ring down into denormal numbers wherever the response falls silent,
    // which would slow the analysis many times over.
    juce::ScopedNoDenormals noDenormals;
    DecayAnalysis analysis;
    analysis.sampleRate = sampleRate;
    // This is the untrimmed length of the buffer passed in, in seconds.
    analysis.lengthSeconds = impulseResponse.getNumSamples() / sampleRate;
    for (const double centre : kBandCentresHz)
        analysis.bands.push_back (measureBand (impulseResponse, centre, sampleRate));
    return analysis;
}

juce::String bandName (double centreHz)
{
    // Whole kHz are shown without decimals and others with one: 2000 gives "2 kHz" and 1500 gives
    // "1.5 kHz".
    if (centreHz >= 1000.0)
        return juce::String (centreHz / 1000.0, centreHz == 1000.0 * std::round (centreHz / 1000.0) ? 0 : 1) + " kHz";
    return juce::String (juce::roundToInt (centreHz)) + " Hz";
}
} // namespace decayreport
