// Decay design of the tank: decay times measured on rendered impulse responses, the loop response
// computed from the stored coefficients, stability at extreme settings, and the input cache.
#include "DecayMeasurement.h"
#include "TankTestHelpers.h"
#include "dsp/DspConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

using orv::kPi;
using tanktest::kRate;
using tanktest::makeTank;

namespace
{
constexpr double kPeakLimit = 0.99899954;
constexpr double kLoopSecondsAtSize1 = 0.78064; // sum of the tank's allpasses and delays at size 1

// Half-pass loop gain at f from the coefficients the loop runs with (damping blend, two bass
// stages, high shelf, loopGain twice, and the trim when asked).
double halfPassGain (const orv::ReverbTank& t, double f, bool withTrim = false)
{
    using C = std::complex<double>;
    const C z = std::polar (1.0, -2.0 * kPi * f / t.sampleRate);
    const double a = t.dampCoef, m = t.dampingAmount;
    C h = a / (1.0 - (1.0 - a) * z);
    if (t.dampingPoles == 2)
        h *= h;
    const double damping = std::abs (m * h + (1.0 - m));
    const double bass = std::abs ((static_cast<double> (t.bassA0) + static_cast<double> (t.bassA1) * z)
                                  / (1.0 + static_cast<double> (t.bassB1) * z));
    const double high = std::abs ((static_cast<double> (t.highA0) + static_cast<double> (t.highA1) * z)
                                  / (1.0 + static_cast<double> (t.highB1) * z));
    const double g = t.loopGain;
    return g * g * damping * bass * bass * high * (withTrim ? t.loopTrim : 1.0f);
}

// Target gain per application of loopGain for decay time T over a loop of loopSeconds.
double targetGain (double loopSeconds, double T) { return std::pow (10.0, -0.75 * loopSeconds / T); }

struct Response
{
    std::vector<float> l, r;
};

Response renderImpulse (orv::ReverbTank& t, double seconds)
{
    const auto n = static_cast<std::size_t> (seconds * t.sampleRate);
    Response out { std::vector<float> (n), std::vector<float> (n) };
    for (std::size_t i = 0; i < n; ++i)
        t.process (i == 0 ? 1.0f : 0.0f, out.l[i], out.r[i]);
    return out;
}

// Constructor settings (bass compensation on) with the given decay; output tone left dry.
std::unique_ptr<orv::ReverbTank> decayTank (float decaySeconds, float bassMultiply)
{
    auto t = makeTank();
    t->decaySeconds = decaySeconds;
    t->bassMultiply = bassMultiply;
    t->outputToneMix = 1.0f;
    return t;
}
} // namespace

// ---- Decay times measured on rendered audio ----

TEST (ReverbTankDecayTime, MidBandDecayMatchesTheSetting)
{
    // At size 1 one half-pass takes 0.39 s; a 0.5 s decay is measured on a quarter-size loop
    // (times not scaled by size), where each half-pass stays a small step of the decay.
    const struct
    {
        float T, size;
        bool sizeScalesTimes;
        double renderSeconds;
    } cases[] = { { 2.0f, 1.0f, true, 2.5 }, { 8.0f, 1.0f, true, 6.0 }, { 0.5f, 0.25f, false, 1.0 } };
    for (const auto& c : cases)
    {
        auto t = decayTank (c.T, 1.0f);
        t->sizeScale = c.size;
        t->sizeScalesTimes = c.sizeScalesTimes;
        t->prepare (kRate);
        const auto ir = renderImpulse (*t, c.renderSeconds);
        const double t60 = decaytest::octaveBandT60 (ir.l, ir.r, 1000.0, kRate);
        EXPECT_NEAR (t60 / c.T, 1.0, 0.10) << "T " << c.T << " measured " << t60;
    }
}

TEST (ReverbTankDecayTime, SizeLengthensTheDecayWhenSizeScalesTimes)
{
    // Half size with size-scaled times: the loop is half as long with the same gain per pass.
    auto t = decayTank (4.0f, 1.0f);
    t->sizeScale = 0.5f;
    t->prepare (kRate);
    const auto ir = renderImpulse (*t, 2.5);
    EXPECT_NEAR (decaytest::octaveBandT60 (ir.l, ir.r, 1000.0, kRate) / 2.0, 1.0, 0.10);
}

TEST (ReverbTankDecayTime, WithoutCompensationTheDampingShortensTheMidDecay)
{
    // Expected: each half-pass at 1 kHz loses the damping |D(1 kHz)| on top of G^2.
    const double T = 4.0;
    auto t = decayTank (static_cast<float> (T), 1.0f);
    t->bassCompensate = false;
    t->prepare (kRate);
    const double a = 1.0 - std::exp (-2.0 * kPi * 2800.0 / kRate);
    const double d1k = std::abs (a / (1.0 - (1.0 - a) * std::polar (1.0, -2.0 * kPi * 1000.0 / kRate)));
    const double g2 = std::pow (targetGain (kLoopSecondsAtSize1, T), 2.0);
    const double expected = T * std::log (g2) / std::log (g2 * d1k);
    ASSERT_LT (expected, 0.95 * T);
    const auto ir = renderImpulse (*t, 4.0);
    EXPECT_NEAR (decaytest::octaveBandT60 (ir.l, ir.r, 1000.0, kRate) / expected, 1.0, 0.05);
}

TEST (ReverbTankDecayTime, BassMultiplyTwoDoublesTheLowDecay)
{
    auto t = decayTank (2.0f, 2.0f);
    t->prepare (kRate);
    const auto ir = renderImpulse (*t, 3.5);
    const double mid = decaytest::octaveBandT60 (ir.l, ir.r, 1000.0, kRate);
    const double low = decaytest::octaveBandT60 (ir.l, ir.r, 125.0, kRate);
    EXPECT_NEAR (mid / 2.0, 1.0, 0.10);
    EXPECT_NEAR (low / mid, 2.0, 0.3) << "125 Hz " << low << " s, 1 kHz " << mid << " s";
}

// ---- Loop response from the stored coefficients ----

TEST (ReverbTankDecayDesign, CompensatedGainsMeetTheTargetsAtTheirFrequencies)
{
    // Half-pass gain G^2 at 1 kHz, Gb^2 at 125 Hz and, below a ratio of 1, Ghf^2 at 8 kHz.
    const struct
    {
        float T, bass, ratio;
        int poles;
    } cases[] = { { 2.0f, 1.0f, 0.0f, 1 }, { 4.0f, 2.0f, 0.0f, 1 }, { 2.0f, 0.8f, 0.0f, 2 }, { 2.0f, 1.0f, 0.5f, 1 },
                  { 4.0f, 1.5f, 0.75f, 2 }, { 8.0f, 1.0f, 0.5f, 1 } };
    for (const auto& c : cases)
    {
        auto t = decayTank (c.T, c.bass);
        t->decayHighRatio = c.ratio;
        t->dampingPoles = c.poles;
        t->prepare (kRate);
        const double g = targetGain (kLoopSecondsAtSize1, c.T);
        const double gb = targetGain (kLoopSecondsAtSize1, c.bass * c.T);
        EXPECT_NEAR (halfPassGain (*t, 1000.0) / (g * g), 1.0, 1e-4) << c.T << " " << c.bass << " " << c.ratio;
        EXPECT_NEAR (halfPassGain (*t, 125.0) / (gb * gb), 1.0, 1e-4) << c.T << " " << c.bass << " " << c.ratio;
        if (c.ratio > 0.0f)
        {
            const double ghf = targetGain (kLoopSecondsAtSize1, c.ratio * c.T);
            EXPECT_NEAR (halfPassGain (*t, 8000.0) / (ghf * ghf), 1.0, 0.01) << c.T << " " << c.ratio;
        }
        EXPECT_EQ (t->loopTrim, 1.0f);
    }
}

TEST (ReverbTankDecayDesign, RatioZeroKeepsTheCutoffAndAFlatHighShelf)
{
    auto t = decayTank (3.0f, 1.2f);
    t->dampingHz = 5000.0f;
    t->prepare (kRate);
    EXPECT_NEAR (t->dampCoef, 1.0 - std::exp (-2.0 * kPi * 5000.0 / kRate), 1e-7);
    EXPECT_EQ (t->highA0, 1.0f);
    EXPECT_EQ (t->highA1, 0.0f);
    EXPECT_EQ (t->highB1, 0.0f);
}

TEST (ReverbTankDecayDesign, RatioOneLiftsEightKilohertzBackToTheMidBand)
{
    auto t = decayTank (2.0f, 1.0f);
    t->decayHighRatio = 1.0f;
    t->prepare (kRate);
    // No bisection: the cut-off stays; a high shelf at 2500 Hz (gain 1 at DC) brings 8 kHz up.
    EXPECT_NEAR (t->dampCoef, 1.0 - std::exp (-2.0 * kPi * 2800.0 / kRate), 1e-7);
    EXPECT_NEAR ((t->highA0 + t->highA1) / (1.0 + t->highB1), 1.0, 1e-5);
    EXPECT_GT ((t->highA0 - t->highA1) / (1.0 - t->highB1), 1.5); // Nyquist gain
    const double g = targetGain (kLoopSecondsAtSize1, 2.0);
    EXPECT_NEAR (halfPassGain (*t, 8000.0) / (g * g), 1.0, 0.05);

    auto flat = decayTank (2.0f, 1.0f);
    flat->prepare (kRate);
    EXPECT_LT (halfPassGain (*flat, 8000.0) / (g * g), 0.5);
}

TEST (ReverbTankDecayDesign, NoDampingAmountLeavesTheBisectionAtItsLowerBound)
{
    auto t = decayTank (2.0f, 1.0f);
    t->dampingAmount = 0.0f;
    t->decayHighRatio = 0.5f;
    t->prepare (kRate);
    EXPECT_NEAR (t->dampCoef, 1.0 - std::exp (-2.0 * kPi * 200.0 / kRate), 1e-6);
    // D is 1 everywhere, so the gain is flat apart from the bass shelf's skirt.
    const double g = targetGain (kLoopSecondsAtSize1, 2.0);
    EXPECT_NEAR (halfPassGain (*t, 8000.0) / (g * g), 1.0, 0.01);
}

// ---- Stability at extreme settings ----

TEST (ReverbTankDecay, CoefficientBoundsOverAGrid)
{
    auto t = makeTank();
    t->prepare (kRate);
    for (float T : { 0.05f, 0.3f, 2.4f, 20.0f, 100.0f, 1000.0f })
        for (float b : { 0.05f, 0.5f, 1.5f, 4.0f, 20.0f })
            for (bool compensate : { true, false })
            {
                t->decaySeconds = T;
                t->bassMultiply = b;
                t->bassCompensate = compensate;
                t->updateCoefficients();
                EXPECT_LE (t->loopGain, 0.9995f);
                EXPECT_LE (t->loopTrim, 1.0f);
                EXPECT_LE (t->loopPeakGain * t->loopTrim, 0.99899954f * 1.0001f);
                // The stored stage coefficients carry the reported shelf gain at DC.
                EXPECT_NEAR (t->bassShelfGainSq, std::pow ((t->bassA0 + t->bassA1) / (1.0 + t->bassB1), 2.0),
                             1e-3 * t->bassShelfGainSq + 1e-6);
            }
    t->decayHighRatio = 0.0f;
    t->dampingHz = 5000.0f;
    t->updateCoefficients();
    EXPECT_NEAR (t->dampCoef, 1.0 - std::exp (-2.0 * kPi * 5000.0 / 48000.0), 1e-6);
    EXPECT_EQ (t->highA0, 1.0f);
    EXPECT_EQ (t->highA1, 0.0f);
    EXPECT_EQ (t->highB1, 0.0f);
}


TEST (ReverbTankDecayStability, ExtremeSettingsKeepThePeakBelowTheLimit)
{
    for (float bass : { 4.0f, 20.0f })
        for (float ratio : { 0.0f, 4.0f })
            for (float amount : { 0.05f, 1.0f })
                for (int poles : { 1, 2 })
                    for (float size : { 0.026f, 1.5f })
                        for (bool sizeScalesTimes : { true, false })
                            for (bool compensate : { true, false })
                            {
                                auto t = decayTank (61.7f, bass);
                                t->decayHighRatio = ratio;
                                t->dampingAmount = amount;
                                t->dampingPoles = poles;
                                t->sizeScale = size;
                                t->sizeScalesTimes = sizeScalesTimes;
                                t->bassCompensate = compensate;
                                t->prepare (kRate);
                                // On the design's own 321-point grid the trimmed peak meets the limit ...
                                double gridPeak = 0.0, densePeak = 0.0;
                                for (int i = 0; i <= 320; ++i)
                                    gridPeak = std::max (gridPeak, halfPassGain (*t, 20.0 * std::pow (0.499 * kRate / 20.0, i / 320.0), true));
                                // ... and between the grid points, down to DC and up to Nyquist, it stays below 1.
                                for (int i = 0; i <= 4000; ++i)
                                    densePeak = std::max (densePeak, halfPassGain (*t, 0.5 * kRate * i / 4000.0, true));
                                const auto where = ::testing::Message() << "bass " << bass << " ratio " << ratio << " amount " << amount
                                                                        << " poles " << poles << " size " << size << " sst " << sizeScalesTimes
                                                                        << " comp " << compensate;
                                EXPECT_LE (gridPeak, kPeakLimit * (1.0 + 1e-7)) << where;
                                EXPECT_LT (densePeak, 0.9992) << where;
                                EXPECT_LE (t->loopGain, 0.9995f) << where;
                            }
}

TEST (ReverbTankDecayStability, LongBassDecayIsLimitedInTheShelfNotByTrimmingTheLoop)
{
    // The bass target (Gb^2 near 1) would lift the loop above the limit; the shelf gives way
    // while the mid band keeps its decay, so no trim of the whole loop is needed.
    for (float T : { 10.0f, 20.0f })
        for (int poles : { 1, 2 })
        {
            auto t = decayTank (T, 20.0f);
            t->dampingPoles = poles;
            t->prepare (kRate);
            const double g = targetGain (kLoopSecondsAtSize1, T);
            const double gb = targetGain (kLoopSecondsAtSize1, 20.0 * T);
            EXPECT_EQ (t->loopTrim, 1.0f) << T << " " << poles;
            EXPECT_NEAR (halfPassGain (*t, 1000.0) / (g * g), 1.0, 1e-3) << T << " " << poles;
            const double low = halfPassGain (*t, 125.0);
            EXPECT_LT (low, gb * gb) << T << " " << poles;
            EXPECT_GT (low, g * g) << T << " " << poles;
            EXPECT_LE (t->loopPeakGain, kPeakLimit);
        }
}

TEST (ReverbTankDecayStability, LongRendersAtExtremeSettingsStayBounded)
{
    const struct
    {
        float bass, ratio, amount, size;
        int poles;
        bool compensate;
    } cases[] = { { 20.0f, 4.0f, 1.0f, 0.026f, 2, true },   { 20.0f, 4.0f, 1.0f, 0.026f, 1, false },
                  { 4.0f, 4.0f, 0.05f, 0.026f, 2, true },   { 20.0f, 0.0f, 0.05f, 0.026f, 1, false },
                  { 20.0f, 4.0f, 0.05f, 1.5f, 2, true } };
    for (const auto& c : cases)
    {
        auto t = decayTank (61.7f, c.bass);
        t->decayHighRatio = c.ratio;
        t->dampingAmount = c.amount;
        t->dampingPoles = c.poles;
        t->sizeScale = c.size;
        t->bassCompensate = c.compensate;
        t->prepare (kRate);
        tanktest::Noise noise;
        const int burst = 4800, n = static_cast<int> (3.0 * kRate);
        float early = 0.0f, late = 0.0f;
        bool finite = true;
        for (int i = 0; i < n; ++i)
        {
            float l, r;
            t->process (i < burst ? noise.next() : 0.0f, l, r);
            finite = finite && std::isfinite (l) && std::isfinite (r);
            const float peak = std::max (std::fabs (l), std::fabs (r));
            if (i < n / 2)
                early = std::max (early, peak);
            else
                late = std::max (late, peak);
        }
        EXPECT_TRUE (finite) << c.bass << " " << c.size;
        EXPECT_GT (early, 0.0f);
        EXPECT_LT (early, 10.0f) << c.bass << " " << c.size;
        EXPECT_LE (late, 1.05f * early) << c.bass << " " << c.size;
    }
}

// ---- Cache ----

TEST (ReverbTankDecayCache, UnchangedInputsLeaveEveryOutputAndDoNoWork)
{
    auto t = decayTank (5.0f, 3.0f);
    t->decayHighRatio = 1.5f;
    t->dampingPoles = 2;
    t->prepare (kRate);
    auto outputs = [] (const orv::ReverbTank& x) {
        return std::vector<float> { x.dampCoef, x.loopGain, x.bassShelfGainSq, x.bassA0, x.bassA1, x.bassB1,
                                    x.highA0, x.highA1, x.highB1, x.loopPeakGain, x.loopTrim };
    };
    const auto before = outputs (*t);
    const float loopSeconds = t->loopSeconds;
    t->updateCoefficients();
    EXPECT_EQ (outputs (*t), before); // bit-identical

    // No work: outputs written by hand survive a call with unchanged inputs ...
    t->loopGain = 0.25f;
    t->dampCoef = 0.125f;
    t->updateCoefficients();
    EXPECT_EQ (t->loopGain, 0.25f);
    EXPECT_EQ (t->dampCoef, 0.125f);

    // ... and any changed input recomputes them all, back to the same design.
    t->loopSeconds = 0.5f;
    t->updateCoefficients();
    t->loopSeconds = loopSeconds;
    t->updateCoefficients();
    EXPECT_EQ (outputs (*t), before);
}

// ---- A new design reaching a running loop ----

namespace
{
void runSamples (orv::ReverbTank& t, int samples, tanktest::Noise& noise)
{
    float l, r;
    for (int i = 0; i < samples; ++i)
        t.process (0.1f * noise.next(), l, r);
}
} // namespace

TEST (ReverbTankDecayGlide, ARunningLoopGlidesToTheExactDesign)
{
    auto t = decayTank (1.0f, 1.0f);
    t->prepare (kRate);
    tanktest::Noise noise;
    runSamples (*t, 4800, noise);
    const float before = t->loopGain;

    t->decaySeconds = 8.0f;
    t->bassMultiply = 2.5f;
    t->updateCoefficients();
    EXPECT_EQ (t->loopGain, before) << "the loop keeps its gain until the glide's first step";

    auto fresh = decayTank (8.0f, 2.5f);
    fresh->prepare (kRate);
    ASSERT_GT (fresh->loopGain, before);

    // A step per 64-sample refresh, each by the same ratio, over 20 ms.
    const int steps = t->glideSteps;
    ASSERT_EQ (steps, 15);
    std::vector<double> gains;
    for (int k = 0; k < steps; ++k)
    {
        runSamples (*t, orv::ReverbTank::kEarlyFieldRefreshPeriod, noise);
        gains.push_back (t->loopGain);
    }
    for (std::size_t k = 1; k + 1 < gains.size(); ++k)
    {
        EXPECT_GT (gains[k], gains[k - 1]) << k;
        EXPECT_NEAR (gains[k] / gains[k - 1], gains[1] / gains[0], 1e-5) << k;
    }
    const auto landed = [&] (const orv::ReverbTank& a, const orv::ReverbTank& b) {
        return a.loopGain == b.loopGain && a.loopTrim == b.loopTrim && a.dampCoef == b.dampCoef && a.bassA0 == b.bassA0
               && a.bassA1 == b.bassA1 && a.bassB1 == b.bassB1 && a.highA0 == b.highA0 && a.highA1 == b.highA1
               && a.highB1 == b.highB1;
    };
    EXPECT_TRUE (landed (*t, *fresh));
    runSamples (*t, 1000, noise);
    EXPECT_TRUE (landed (*t, *fresh));
}

TEST (ReverbTankDecayGlide, ALoopThatHasNotRunOrWasClearedTakesADesignAtOnce)
{
    auto fresh = decayTank (8.0f, 2.5f);
    fresh->prepare (kRate);

    auto prepared = decayTank (1.0f, 1.0f);
    prepared->prepare (kRate);
    prepared->decaySeconds = 8.0f;
    prepared->bassMultiply = 2.5f;
    prepared->updateCoefficients();
    EXPECT_EQ (prepared->loopGain, fresh->loopGain);
    EXPECT_EQ (prepared->bassA0, fresh->bassA0);

    auto cleared = decayTank (1.0f, 1.0f);
    cleared->prepare (kRate);
    tanktest::Noise noise;
    runSamples (*cleared, 4800, noise);
    cleared->clearLoopFilterStates(); // a new program in the running tank
    cleared->decaySeconds = 8.0f;
    cleared->bassMultiply = 2.5f;
    cleared->updateCoefficients();
    EXPECT_EQ (cleared->loopGain, fresh->loopGain);
    EXPECT_EQ (cleared->bassA0, fresh->bassA0);
}

// A realistic sweep (the decay time drawn out over two seconds, a new value every block) sounds as
// it did when each design applied at once: the glide only smooths the joins.
TEST (ReverbTankDecayGlide, ARealisticSweepSoundsAsWithoutTheGlide)
{
    constexpr int kBlock = 256, kBlocks = 375, kWindow = 2400;
    std::vector<float> out[2];
    for (float glideSeconds : { orv::ReverbTank::kDecayGlideSeconds, 0.0f })
    {
        auto t = decayTank (1.0f, 1.2f);
        t->decayGlideSeconds = glideSeconds;
        t->prepare (kRate);
        tanktest::Noise noise;
        auto& o = out[glideSeconds > 0.0f ? 0 : 1];
        for (int b = 0; b < kBlocks; ++b)
        {
            t->decaySeconds = 1.0f + 3.0f * static_cast<float> (b) / kBlocks;
            t->crossoverHz = 150.0f + 350.0f * static_cast<float> (b) / kBlocks;
            t->updateCoefficients();
            for (int i = 0; i < kBlock; ++i)
            {
                float l, r;
                t->process (0.1f * noise.next(), l, r);
                o.push_back (l);
            }
        }
    }
    double largest = 0.0;
    for (std::size_t start = 0; start + kWindow <= out[0].size(); start += kWindow)
    {
        double e[2] = {};
        for (int k = 0; k < 2; ++k)
            for (std::size_t i = start; i < start + kWindow; ++i)
                e[k] += static_cast<double> (out[k][i]) * out[k][i];
        largest = std::max (largest, std::abs (10.0 * std::log10 (e[0] / e[1])));
    }
    EXPECT_LT (largest, 0.1);
}
