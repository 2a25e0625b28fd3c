// ReverbTank decay design: damping, decay gain, bass and high shelves, stability limiter and peak trim.
// The loop gain of one half-pass is L(f) = loopGain^2 |D(f)| |S_k(f)|^2 |HS_h(f)| (see LoopResponse.h);
// each decay time is met at its own frequency and every shelf gain is limited so that L stays below 1.
#include "DecayDesignGrids.h"
#include "DspConstants.h"
#include "LoopResponse.h"
#include "ReverbTank.h"

#include <algorithm>
#include <cmath>

namespace orv
{
namespace
{
using loop::Complex;

constexpr double kPeakLimit = 0.99899954; // largest half-pass gain the loop may have
constexpr double kMaxLoopGain = 0.9995;
constexpr double kDesignMinDen = 1e-12; // denominator clamp of the design responses
constexpr double kLimiterMinDen = 1e-9; // denominator clamp inside the stability limiter
constexpr int kLimiterSteps = DecayDesignGrids::kLimiterSteps;
constexpr int kLimiterBisections = 14;
constexpr int kTrimSteps = DecayDesignGrids::kTrimSteps;
constexpr int kDampingBisections = 24;

// Lowers a shelf gain until the loop's half-pass gain stays at or below kPeakLimit on a 161-point grid.
class StabilityLimiter
{
public:
    StabilityLimiter (const Complex* grid, const loop::Damping& damping, const loop::BassStage& bass,
                      const loop::HighShelf& high)
        : bassStage (bass), highShelf (high), zi (grid)
    {
        for (int i = 0; i <= kLimiterSteps; ++i)
            dampMag[i] = damping.magnitude (zi[i], kLimiterMinDen);
    }

    // Bass variant: loopGain^2 |D| |S_x|^2.
    double limitBass (double x, double loopGain) const { return limit (x, loopGain, true); }

    // High variant: loopGain^2 |D| |HS_x| (the bass shelf not included).
    double limitHigh (double x, double loopGain) const { return limit (x, loopGain, false); }

private:
    bool exceeds (double x, double g2, bool bass) const
    {
        for (int i = 0; i <= kLimiterSteps; ++i)
        {
            const double shelf = bass ? bassStage.magnitudeSq (zi[i], x, kLimiterMinDen)
                                      : highShelf.magnitude (zi[i], x, kLimiterMinDen);
            if (g2 * dampMag[i] * shelf > kPeakLimit)
                return true;
        }
        return false;
    }

    double limit (double x, double loopGain, bool bass) const
    {
        const double g2 = loopGain * loopGain;
        if (x <= 0.0 || ! exceeds (x, g2, bass))
            return x;
        // Bisection on [0, x]; an accepted midpoint becomes the lower bound, so the answer is that bound.
        double lo = 0.0, hi = x;
        for (int i = 0; i < kLimiterBisections; ++i)
        {
            const double mid = 0.5 * (lo + hi);
            if (exceeds (mid, g2, bass))
                hi = mid;
            else
                lo = mid;
        }
        return lo;
    }

    const loop::BassStage& bassStage;
    const loop::HighShelf& highShelf;
    const Complex* zi; // kLimiterSteps + 1 unit delays
    double dampMag[kLimiterSteps + 1];
};

// One-pole coefficient whose damping makes |D(8 kHz)| / |D(1 kHz)| meet target (24 bisection steps).
double solveDampingCoef (double target, double sr, const loop::Damping& shape)
{
    const Complex z1k = loop::unitDelay (1000.0, sr);
    const Complex z8k = loop::unitDelay (8000.0, sr);
    double lo = 1.0 - std::exp (-2.0 * kPi * 200.0 / sr);
    double hi = 1.0 - std::exp (-2.0 * kPi * 20000.0 / sr);
    loop::Damping d = shape;
    for (int i = 0; i < kDampingBisections; ++i)
    {
        d.a = 0.5 * (lo + hi);
        const double ratio = d.magnitude (z8k, kDesignMinDen) / std::max (1e-9, d.magnitude (z1k, kDesignMinDen));
        if (ratio > target)
            hi = d.a; // too little damping: lower the cut-off
        else
            lo = d.a;
    }
    return 0.5 * (lo + hi);
}

// Shelf gain k >= 0 with loopGain^2 |D(125 Hz)| |S_k(125 Hz)|^2 = Gb^2 (g2d = loopGain^2 |D(125 Hz)|).
double solveBassShelf (const loop::BassStage& bass, Complex z125, double gb, double g2d)
{
    const Complex a = bass.numeratorA (z125);
    const Complex c = bass.numeratorC (z125);
    const double target = gb * gb / g2d * std::norm (bass.denominator (z125));
    const double e = std::max (1e-12, std::norm (a));
    const double b = std::real (a * std::conj (c));
    const double c0 = std::norm (c);
    return std::max (0.0, (std::sqrt (std::max (0.0, b * b - e * (c0 - target))) - b) / e);
}
} // namespace

void ReverbTank::updateCoefficients()
{
    const LoopCoefficients before = loopCoefficients();
    const DecayShape beforeShape = glideShape;
    if (! designDecay())
        return;
    if (loopHasRun)
        startDecayGlide (before, beforeShape);
    else
    {
        glideShape = designedShape;
        glideStepsLeft = 0;
    }
}

void DecayDesignGrids::prepareFor (double sampleRate) noexcept
{
    if (rate == sampleRate)
        return;
    rate = sampleRate;
    for (int i = 0; i <= kLimiterSteps; ++i)
        limiter[i] = loop::unitDelay (loop::logGridHz (i, kLimiterSteps, sampleRate), sampleRate);
    for (int i = 0; i <= kTrimSteps; ++i)
        trim[i] = loop::unitDelay (loop::logGridHz (i, kTrimSteps, sampleRate), sampleRate);
}

bool ReverbTank::designDecay()
{
    if (sampleRate <= 0.0)
        return false;
    // Rate and flags are cached as floats; with every input unchanged the outputs stay as they are.
    if (! coefCache.changed (static_cast<float> (sampleRate), decaySeconds, bassMultiply, decayHighRatio, dampingHz,
                             crossoverHz, dampingAmount, static_cast<float> (dampingPoles), bassCompensate ? 1.0f : 0.0f,
                             sizeScalesTimes ? 1.0f : 0.0f, sizeScale, loopSeconds))
        return false;

    const double sr = sampleRate;
    const Complex z125 = loop::unitDelay (125.0, sr);
    const Complex z1k = loop::unitDelay (1000.0, sr);
    const Complex z8k = loop::unitDelay (8000.0, sr);

    // Damping cut-off as set; a high decay ratio below 1 solves it anew further down.
    loop::Damping damping;
    damping.amount = dampingAmount;
    damping.twoPoles = dampingPoles == 2;
    dampCoef = static_cast<float> (1.0 - std::exp (-2.0 * kPi * dampingHz / sr));

    // Target gain per application of loopGain, which acts four times per circulation of both halves:
    // G^4 = 10^(-3 Lsec / T), a 60 dB decay in T.
    double lsec = loopSeconds;
    if (sizeScalesTimes && sizeScale > 0.0f)
        lsec /= sizeScale;
    const double c = -0.75 * lsec;
    const double T = std::max (static_cast<double> (decaySeconds), 1e-3);
    const double b = std::max (static_cast<double> (bassMultiply), 1e-3);
    const double r = decayHighRatio;
    const double G = std::pow (10.0, c / T);
    const double Gb = std::pow (10.0, c / (b * T));

    // Shorter high decay: solve the damping cut-off for the 8 kHz / 1 kHz ratio.
    if (r > 0.0 && r < 1.0)
    {
        const double ghf = std::pow (10.0, c / (r * T));
        const double ratio = std::min (1.0, ghf / G);
        dampCoef = static_cast<float> (solveDampingCoef (ratio * ratio, sr, damping));
    }
    damping.a = dampCoef;

    // Mid-band compensation of the damping loss and the bass stage constants.
    const double comp = bassCompensate ? 1.0 / std::sqrt (std::max (0.05, damping.magnitude (z1k, kDesignMinDen))) : 1.0;
    const double dLow = damping.magnitude (z125, kDesignMinDen);
    const auto bass = loop::BassStage::fromCrossover (crossoverHz, sr);
    const auto high = loop::HighShelf::at2500 (sr);
    designGrids.prepareFor (sr); // taken in prepare: only a rate set some other way takes them here
    const StabilityLimiter limiter (designGrids.limiter, damping, bass, high);

    // Decay gain and bass shelf gain.
    double lg, k;
    if (! bassCompensate)
    {
        lg = std::min (G, kMaxLoopGain);
        k = std::sqrt (Gb / std::max (G, 1e-6));
    }
    else
    {
        // Four passes: the 1 kHz gain depends on k through the shelf's skirt, and k on loopGain.
        const double gc = G * comp;
        lg = std::min (gc, kMaxLoopGain);
        k = 0.0;
        for (int pass = 0; pass < 4; ++pass)
        {
            if (pass > 0)
                lg = std::min (kMaxLoopGain, gc / std::sqrt (std::max (1e-6, bass.magnitudeSq (z1k, k, kDesignMinDen))));
            const double g2d = std::max (1e-9, lg * lg * dLow);
            k = solveBassShelf (bass, z125, Gb, g2d);
            k = std::min (k, std::sqrt (0.998 / std::max (1e-6, g2d)));
            k = limiter.limitBass (k, lg);
        }
    }

    // Bass shelf cap, final limit and stage coefficients.
    double kSq = k * k;
    const double cap = 0.998 / std::max (1e-6, dLow * lg * lg);
    if (cap < kSq)
    {
        kSq = cap;
        k = std::sqrt (kSq);
    }
    k = limiter.limitBass (k, lg);
    loopGain = static_cast<float> (lg);
    bassShelfGainSq = static_cast<float> (k * k);
    bassB1 = static_cast<float> (bass.b1);
    bassA0 = static_cast<float> (bass.p * (bass.t * k + 1.0));
    bassA1 = static_cast<float> (bass.p * (bass.t * k - 1.0));

    // High shelf: flat, or lifting the 8 kHz decay when the high ratio is at least 1.
    highA0 = 1.0f;
    highA1 = 0.0f;
    highB1 = 0.0f;
    double highShelf = 1.0;
    if (r >= 1.0)
    {
        const double ghf = std::pow (10.0, c / (r * T));
        const double d8 = damping.magnitude (z8k, kDesignMinDen);
        const double lg4 = lg * lg * lg * lg;
        const double need = std::sqrt (std::max (0.0, ghf * ghf * ghf * ghf / std::max (1e-12, lg4 * d8 * d8)));
        const double h = limiter.limitHigh (need, lg);
        highShelf = h;
        highB1 = static_cast<float> (high.b1());
        highA0 = static_cast<float> (high.a0 (h));
        highA1 = static_cast<float> (high.a1 (h));
    }

    // Peak trim over 321 log-spaced frequencies, evaluated with the stored coefficients the loop runs.
    const double g = loopGain;
    double peak = 0.0;
    for (int i = 0; i <= kTrimSteps; ++i)
    {
        const Complex zi = designGrids.trim[i];
        const double s = loop::firstOrderMagnitude (bassA0, bassA1, bassB1, zi, kDesignMinDen);
        const double h = loop::firstOrderMagnitude (highA0, highA1, highB1, zi, kDesignMinDen);
        peak = std::max (peak, g * g * damping.magnitude (zi, kDesignMinDen) * s * s * h);
    }
    loopPeakGain = static_cast<float> (peak);
    loopTrim = 1.0f;
    if (peak > kPeakLimit)
    {
        loopTrim = static_cast<float> (kPeakLimit / peak);
        if (static_cast<double> (loopTrim) * peak > kPeakLimit) // float rounding must not lift the peak
            loopTrim = std::nextafter (loopTrim, 0.0f);
    }
    designedShape = { loopGain, loopTrim, dampCoef, static_cast<float> (k), static_cast<float> (bass.t),
                      static_cast<float> (highShelf) };
    return true;
}
} // namespace orv
