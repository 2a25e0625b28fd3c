// ReverbTank decay and damping coefficients.
//
// INTERIM VERSION by the tank-core developer, to be replaced by the Parts 2.4-2.6 developer.
// Implemented as written: step 1 (cache), step 2 (damping cut-off), step 3 (target gains),
// the "without bassCompensate" branch of step 6 (used for both settings of bassCompensate),
// the bass-shelf cap of step 7, the flat high shelf of step 8 and the peak trim of step 9.
// Missing: the damping bisection of step 4, the bass compensation passes of step 6, the
// stability limiter (steps 6, 7, 8) and the high shelf for decayHighRatio >= 1 (step 8).
#include "ReverbTank.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace orv
{
namespace
{
constexpr double kPi = 3.14159265358979323846264338327950;
using cd = std::complex<double>;

// Damping D(f) = m * H + (1 - m), H = a / (1 - (1 - a) z^-1), squared for two poles.
double dampingMagnitude (double f, double sr, double a, double m, int poles)
{
    const cd zi = std::polar (1.0, -2.0 * kPi * f / sr);
    cd den = 1.0 - (1.0 - a) * zi;
    if (std::abs (den) < 1e-12)
        den = 1e-12;
    cd h = a / den;
    if (poles == 2)
        h *= h;
    return std::abs (m * h + (1.0 - m));
}

// One bass stage S_k(f) with the stage coefficients derived from t = tan(pi fc / sr).
double bassStageMagnitude (double f, double sr, double t, double k)
{
    const cd zi = std::polar (1.0, -2.0 * kPi * f / sr);
    const double p = 1.0 / (1.0 + t), q = t / (1.0 + t), b1 = (t - 1.0) * p;
    cd den = 1.0 + b1 * zi;
    if (std::abs (den) < 1e-9)
        den = 1e-9;
    return std::abs ((q * k * (1.0 + zi) + p * (1.0 - zi)) / den);
}
} // namespace

void ReverbTank::updateCoefficients()
{
    // 1. Rate check and input cache.
    if (sampleRate <= 0.0)
        return;
    const float inputs[12] = { static_cast<float> (sampleRate), decaySeconds, bassMultiply, decayHighRatio,
                               dampingHz, crossoverHz, dampingAmount, static_cast<float> (dampingPoles),
                               bassCompensate ? 1.0f : 0.0f, sizeScalesTimes ? 1.0f : 0.0f, sizeScale,
                               loopSeconds };
    if (coefCacheValid && std::equal (std::begin (inputs), std::end (inputs), std::begin (coefCache)))
        return;
    std::copy (std::begin (inputs), std::end (inputs), std::begin (coefCache));
    coefCacheValid = true;

    const double sr = sampleRate;

    // 2. Damping cut-off.
    dampCoef = static_cast<float> (1.0 - std::exp (-2.0 * kPi * dampingHz / sr));

    // 3. Target gain per application of loopGain.
    double lsec = loopSeconds;
    if (sizeScalesTimes && sizeScale > 0.0f)
        lsec /= sizeScale;
    const double c = -0.75 * lsec;
    const double T = std::max (static_cast<double> (decaySeconds), 1e-3);
    const double b = std::max (static_cast<double> (bassMultiply), 1e-3);
    const double G = std::pow (10.0, c / T);
    const double Gb = std::pow (10.0, c / (b * T));

    // 6. (interim: uncompensated branch) decay gain and bass shelf gain.
    const double m = dampingAmount;
    const double dLow = dampingMagnitude (125.0, sr, dampCoef, m, dampingPoles);
    const double t = std::tan (kPi * crossoverHz / sr);
    const double p = 1.0 / (1.0 + t);
    double lg = std::min (G, 0.9995);
    double k = std::sqrt (Gb / std::max (G, 1e-6));

    // 7. Bass shelf cap and coefficients.
    double kSq = k * k;
    const double cap = 0.998 / std::max (1e-6, dLow * lg * lg);
    if (cap < kSq)
        kSq = cap;
    k = std::sqrt (kSq);
    loopGain = static_cast<float> (lg);
    bassShelfGainSq = static_cast<float> (kSq);
    bassB1 = static_cast<float> ((t - 1.0) * p);
    bassA0 = static_cast<float> (p * (t * k + 1.0));
    bassA1 = static_cast<float> (p * (t * k - 1.0));

    // 8. (interim) flat high shelf.
    highA0 = 1.0f;
    highA1 = 0.0f;
    highB1 = 0.0f;

    // 9. Peak trim over 321 log-spaced frequencies.
    double peak = 0.0;
    const double top = 0.499 * sr / 20.0;
    for (int i = 0; i <= 320; ++i)
    {
        const double f = 20.0 * std::pow (top, i / 320.0);
        const double s = bassStageMagnitude (f, sr, t, k);
        const double l = lg * lg * dampingMagnitude (f, sr, dampCoef, m, dampingPoles) * s * s;
        peak = std::max (peak, l);
    }
    loopPeakGain = static_cast<float> (peak);
    loopTrim = peak > 0.99899954 ? static_cast<float> (0.99899954 / peak) : 1.0f;
}
} // namespace orv
