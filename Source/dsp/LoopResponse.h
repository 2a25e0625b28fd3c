#pragma once

// Frequency responses of the tank's loop filters, evaluated on the unit circle.
// Used by the decay design (ReverbTankDecay.cpp); all in double precision.
#include "DspConstants.h"

#include <cmath>
#include <complex>

namespace orv::loop
{
using Complex = std::complex<double>;

// z^-1 = e^(-jw) at frequency f, w = 2 pi f / sr.
inline Complex unitDelay (double f, double sr)
{
    return std::polar (1.0, -2.0 * kPi * f / sr);
}

// num / den with |den| held at least minDen (its phase is kept).
inline Complex clampedDivide (Complex num, Complex den, double minDen)
{
    const double m = std::abs (den);
    if (m < minDen)
        den = m > 0.0 ? den * (minDen / m) : Complex (minDen, 0.0);
    return num / den;
}

// Damping D = m H + (1 - m), H = a / (1 - (1 - a) z^-1), H squared for two poles.
struct Damping
{
    double a = 0.5;
    double amount = 1.0;
    bool twoPoles = false;

    double magnitude (Complex zi, double minDen) const
    {
        Complex h = clampedDivide (a, 1.0 - (1.0 - a) * zi, minDen);
        if (twoPoles)
            h *= h;
        return std::abs (amount * h + (1.0 - amount));
    }
};

// One bass stage S_k = [q k (1 + z^-1) + p (1 - z^-1)] / (1 + b1 z^-1), t = tan(pi fc / sr):
// gain k at 0 Hz, 1 at Nyquist.
struct BassStage
{
    double t = 0.0, p = 1.0, q = 0.0, b1 = -1.0;

    static BassStage fromCrossover (double crossoverHz, double sr)
    {
        BassStage s;
        s.t = std::tan (kPi * crossoverHz / sr);
        s.p = 1.0 / (1.0 + s.t);
        s.q = s.t / (1.0 + s.t);
        s.b1 = (s.t - 1.0) * s.p;
        return s;
    }

    Complex numeratorA (Complex zi) const { return q * (1.0 + zi); } // the part scaled by k
    Complex numeratorC (Complex zi) const { return p * (1.0 - zi); }
    Complex denominator (Complex zi) const { return 1.0 + b1 * zi; }

    // |S_k|^2 of one stage (the gain of the two cascaded stages).
    double magnitudeSq (Complex zi, double k, double minDen) const
    {
        return std::norm (clampedDivide (k * numeratorA (zi) + numeratorC (zi), denominator (zi), minDen));
    }
};

// High shelf HS_h = [(h + t2) p2 + (t2 - h) p2 z^-1] / (1 + (t2 - 1) p2 z^-1) at 2500 Hz:
// gain 1 at 0 Hz, h at Nyquist.
struct HighShelf
{
    double t2 = 0.0, p2 = 1.0;

    static HighShelf at2500 (double sr)
    {
        HighShelf s;
        s.t2 = std::tan (kPi * 2500.0 / sr);
        s.p2 = 1.0 / (1.0 + s.t2);
        return s;
    }

    double b1() const { return (t2 - 1.0) * p2; }
    double a0 (double h) const { return (h + t2) * p2; }
    double a1 (double h) const { return (t2 - h) * p2; }

    double magnitude (Complex zi, double h, double minDen) const
    {
        return std::abs (clampedDivide (a0 (h) + a1 (h) * zi, 1.0 + b1() * zi, minDen));
    }
};

// First-order section (a0 + a1 z^-1) / (1 + b1 z^-1) from stored coefficients.
inline double firstOrderMagnitude (double a0, double a1, double b1, Complex zi, double minDen)
{
    return std::abs (clampedDivide (a0 + a1 * zi, 1.0 + b1 * zi, minDen));
}

// i-th of n + 1 log-spaced frequencies from 20 Hz to 0.499 sr.
inline double logGridHz (int i, int n, double sr)
{
    return 20.0 * std::pow (0.499 * sr / 20.0, static_cast<double> (i) / n);
}
} // namespace orv::loop
