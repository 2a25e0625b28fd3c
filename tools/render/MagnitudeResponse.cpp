/*
 * Computes a smoothed magnitude response. Each channel's response, cut to at most 2^21 samples, is
 * zero-padded to a power of two and transformed with fft, and the channels' bin powers are
 * averaged. Then, for log-spaced frequencies from kResponseLowestHz, the bins within half a step
 * either side are averaged and converted to dB.
 */
#include "MagnitudeResponse.h"

#include <cmath>
#include <complex>

namespace decayreport
{
namespace
{
// Longest stretch of the response transformed (the rest of a long tail is far below what is shown).
constexpr int kMaxFftOrder = 21;

// In-place radix-2 transform; the size is a power of two.
void fft (std::vector<std::complex<double>>& a)
{
    // A bit-reversal permutation comes first, then butterflies of doubling length. Example for n =
    // 8: index 1 swaps with 4, and 3 swaps with 6.
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const double angle = -2.0 * 3.14159265358979323846 / (double) len;
        const std::complex<double> unit (std::cos (angle), std::sin (angle));
        for (size_t start = 0; start < n; start += len)
        {
            std::complex<double> w (1.0, 0.0);
            for (size_t k = 0; k < len / 2; ++k)
            {
                const auto even = a[start + k], odd = a[start + k + len / 2] * w;
                a[start + k] = even + odd;
                a[start + k + len / 2] = even - odd;
                w *= unit;
            }
        }
    }
}
} // namespace

std::vector<ResponsePoint> magnitudeResponse (const juce::AudioBuffer<float>& ir, double sampleRate)
{
    // order starts at 1, so the size is at least 2. Example: 1000 samples give order 10 and size
    // 1024.
    const int length = std::min (ir.getNumSamples(), 1 << kMaxFftOrder);
    int order = 1;
    while ((1 << order) < length)
        ++order;
    const size_t size = (size_t) 1 << order;

    std::vector<double> power (size / 2 + 1, 0.0);
    std::vector<std::complex<double>> bins (size);
    for (int c = 0; c < ir.getNumChannels(); ++c)
    {
        std::fill (bins.begin(), bins.end(), std::complex<double>());
        for (int i = 0; i < length; ++i)
            bins[(size_t) i] = ir.getSample (c, i);
        fft (bins);
        for (size_t k = 0; k < power.size(); ++k)
            power[k] += std::norm (bins[k]) / std::max (1, ir.getNumChannels());
    }

    std::vector<ResponsePoint> points;
    const double binHz = sampleRate / (double) size, nyquist = sampleRate / 2.0;
    // This is 2^(1/48), about 1.0145, half of a 1/24-octave step.
    const double halfStep = std::pow (2.0, 0.5 / kResponsePointsPerOctave);
    for (int i = 0;; ++i)
    {
        const double hz = kResponseLowestHz * std::pow (2.0, (double) i / kResponsePointsPerOctave);
        // Points stop once the upper edge of a stretch passes half the sample rate.
        if (hz * halfStep > nyquist)
            break;
        // The bins within half a step either side; the nearest one where the stretch holds none.
        auto lo = (size_t) std::ceil (hz / halfStep / binHz), hi = (size_t) std::floor (hz * halfStep / binHz);
        // Example: size 1024 at 48000 Hz gives 46.875 Hz per bin. At 20 Hz, lo is 1 and hi is 0,
        // so the nearest bin, 0, is used.
        if (hi < lo)
            lo = hi = (size_t) std::lround (hz / binHz);
        hi = std::min (hi, power.size() - 1);
        double sum = 0.0;
        for (size_t k = lo; k <= hi; ++k)
            sum += power[k];
        const double mean = sum / (double) (hi - lo + 1);
        // The floor keeps log10 finite on silent stretches, at -300 dB.
        points.push_back ({ hz, 10.0 * std::log10 (std::max (mean, 1.0e-30)) });
    }
    return points;
}
} // namespace decayreport
