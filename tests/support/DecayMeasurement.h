#pragma once

// Reverberation-time measurement on a rendered impulse response: octave band-pass, Schroeder
// backward integration, straight-line fit of the energy decay curve, extrapolation to 60 dB.
#include "dsp/DspConstants.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace decaytest
{
// RBJ band-pass (0 dB peak) in direct form I, double precision.
class BandPass
{
public:
    BandPass (double centreHz, double q, double sr)
    {
        const double w = orv::kTwoPi * centreHz / sr;
        const double alpha = std::sin (w) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        b0 = alpha / a0;
        b2 = -alpha / a0;
        a1 = -2.0 * std::cos (w) / a0;
        a2 = (1.0 - alpha) / a0;
    }

    double run (double x)
    {
        const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

private:
    double b0 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
};

// T60 in seconds of the octave band at centreHz of a stereo impulse response (channel energies summed).
// The Schroeder curve is fitted from -5 dB down to fitFloorDb and extrapolated to -60 dB.
inline double octaveBandT60 (const std::vector<float>& left, const std::vector<float>& right, double centreHz,
                             double sr, double fitFloorDb = -25.0)
{
    const std::size_t n = left.size();
    std::vector<double> energy (n, 0.0);
    for (const std::vector<float>* channel : { &left, &right })
    {
        // Two cascaded second-order sections of octave bandwidth (Q = sqrt 2).
        BandPass first (centreHz, std::sqrt (2.0), sr), second (centreHz, std::sqrt (2.0), sr);
        for (std::size_t i = 0; i < n; ++i)
        {
            const double y = second.run (first.run ((*channel)[i]));
            energy[i] += y * y;
        }
    }
    std::vector<double> edc (n + 1, 0.0); // Schroeder backward integral
    for (std::size_t i = n; i-- > 0;)
        edc[i] = edc[i + 1] + energy[i];
    if (! (edc[0] > 0.0))
        return 0.0;

    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    int count = 0;
    for (std::size_t i = 0; i < n; i += 8)
    {
        const double db = 10.0 * std::log10 (edc[i] / edc[0]);
        if (db > -5.0)
            continue;
        if (db < fitFloorDb)
            break;
        const double t = static_cast<double> (i) / sr;
        sx += t;
        sy += db;
        sxx += t * t;
        sxy += t * db;
        ++count;
    }
    const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx); // dB per second
    return -60.0 / slope;
}
} // namespace decaytest
