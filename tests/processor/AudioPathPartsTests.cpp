// The audio path's parts, driven through their own interfaces.
#include "processor/DryDelayRing.h"
#include "processor/OutputShelf.h"
#include "processor/SystemNoise.h"
#include "processor/TankCrossfade.h"
#include "processor/WetLevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr double kTwoPi = 6.283185307179586;

// Amplitude and phase of a steady sine at f Hz, by correlation over whole periods.
std::complex<double> sineResponse (OutputShelf shelf, double f, double rate)
{
    const int settle = (int) rate;           // the shelf settles within tens of milliseconds
    const int periods = (int) std::ceil (f); // about one second of whole periods
    const int span = (int) std::lround (periods * rate / f);
    std::complex<double> acc;
    for (int i = 0; i < settle + span; ++i)
    {
        float x = (float) std::sin (kTwoPi * f * i / rate);
        shelf.process (&x, 1);
        if (i >= settle)
            acc += (double) x * std::polar (1.0, -kTwoPi * f * i / rate);
    }
    // sin = (e^{jw} - e^{-jw}) / 2j: the e^{jw} part alone carries H / 2j.
    return acc * 2.0 * std::complex<double> (0.0, 1.0) / (double) span;
}
} // namespace

TEST (OutputShelfPart, LowFrequencyResponseMatchesTheAnalogueShelf)
{
    // At a few hertz the bilinear warping is negligible, so the filter must match the analogue
    // prototype (s + wz) / (s + wp) at s = j 2 pi f.
    const struct
    {
        const char* side;
        double poleHz, zeroHz;
        OutputShelf shelf;
    } sides[] = { { "left", 4.998, 1.424, OutputShelf::left (kRate) },
                  { "right", 6.515, 1.498, OutputShelf::right (kRate) } };
    for (const auto& side : sides)
    {
        for (double f : { 2.0, 5.0, 20.0 })
        {
            const std::complex<double> s (0.0, f);
            const auto expected = (s + side.zeroHz) / (s + side.poleHz);
            const auto measured = sineResponse (side.shelf, f, kRate);
            EXPECT_NEAR (std::abs (measured), std::abs (expected), 2e-3) << side.side << " " << f;
            EXPECT_NEAR (std::arg (measured), std::arg (expected), 2e-3) << side.side << " " << f;
        }
        // Unity well above the shelf.
        EXPECT_NEAR (std::abs (sineResponse (side.shelf, 1000.0, kRate)), 1.0, 1e-4) << side.side;
    }
}

TEST (DryDelayRingPart, FractionalDelayInterpolatesBetweenNeighbours)
{
    DryDelayRing ring;
    ring.prepare (kRate);
    const float target = ring.targetSamples (10.25f / 48.0f, kRate); // 10.25 samples in ms
    ASSERT_NEAR (target, 10.25f, 1e-4f);

    std::vector<float> out;
    for (int i = 0; i < 16; ++i)
    {
        float l = i == 0 ? 1.0f : 0.0f, r = 0.5f * l;
        ring.process (l, r, target, true);
        out.push_back (l);
        EXPECT_FLOAT_EQ (r, 0.5f * l) << i;
    }
    for (int i = 0; i < 16; ++i)
    {
        const float expected = i == 10 ? 0.75f : i == 11 ? 0.25f : 0.0f;
        EXPECT_NEAR (out[(size_t) i], expected, 1e-3f) << i;
    }
}

TEST (DryDelayRingPart, UndelayedOrUnpreparedPassesTheInput)
{
    DryDelayRing unprepared;
    float l = 0.3f, r = -0.2f;
    unprepared.process (l, r, 5.0f, true);
    EXPECT_EQ (l, 0.3f);
    EXPECT_EQ (r, -0.2f);
    EXPECT_EQ (unprepared.targetSamples (100.0f, kRate), 0.0f);

    DryDelayRing ring;
    ring.prepare (kRate);
    l = 0.3f;
    ring.process (l, r, 480.0f, false);
    EXPECT_EQ (l, 0.3f);
    // The longest delay the ring can give, whatever is asked.
    EXPECT_EQ (ring.targetSamples (10000.0f, kRate), (float) (ring.length() - 2));
    EXPECT_EQ (ring.targetSamples (-5.0f, kRate), 0.0f);
}

TEST (TankCrossfadePart, GainsKeepPowerOrAmplitudeAndEndAfterThreeHundredMilliseconds)
{
    for (bool equalPower : { false, true })
    {
        TankCrossfade fade;
        fade.prepare (kRate);
        fade.start (1.0f, equalPower);
        int samples = 0;
        float lastIn = 0.0f;
        while (fade.isRunning())
        {
            // Incoming 1 on the left, outgoing 1 on the right: the outputs are the two gains.
            float gIn = 1.0f, gOut = 0.0f;
            fade.blend (gIn, gOut, 0.0f, 1.0f, 1.0f);
            const float sum = equalPower ? gIn * gIn + gOut * gOut : gIn + gOut;
            ASSERT_NEAR (sum, 1.0f, 1e-5f) << samples;
            ASSERT_GE (gIn, lastIn) << samples;
            lastIn = gIn;
            ++samples;
        }
        EXPECT_NEAR (samples, 0.3 * kRate, 1.0);
        EXPECT_FLOAT_EQ (lastIn, 1.0f);
        EXPECT_EQ (fade.samplesSinceEnd(), 0);
    }
}

TEST (TankCrossfadePart, OutgoingTankKeepsItsLevelOrFallsSilent)
{
    // The outgoing tank played at 0.5; the level is now 0.25: before the level gain the outgoing
    // part must be doubled so that it still sounds at 0.5. A silent level silences it.
    const struct
    {
        float fromGain, levelGain, expectedRatio;
    } cases[] = { { 0.5f, 0.25f, 2.0f }, { 0.5f, 1.0f, 0.5f }, { 1.0f, 0.0f, 0.0f } };
    for (const auto& c : cases)
    {
        TankCrossfade fade;
        fade.prepare (kRate);
        fade.start (c.fromGain, false);
        float wetL = 0.0f, wetR = 0.0f;
        fade.blend (wetL, wetR, 1.0f, 1.0f, c.levelGain);
        EXPECT_NEAR (wetL, c.expectedRatio, 1e-4f) << c.fromGain << " " << c.levelGain; // s is ~0 at the start
    }
}

TEST (SystemNoisePart, SameQuietLevelAtEveryRateAndUncorrelatedSides)
{
    const double targetRms = std::pow (10.0, -87.5 / 20.0);
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SystemNoise noise;
        noise.prepare (rate);
        const int n = (int) (4 * rate);
        std::vector<float> left ((size_t) n, 0.0f), right ((size_t) n, 0.0f);
        noise.addTo (left.data(), right.data(), n);
        double ll = 0, rr = 0, lr = 0;
        for (int i = 0; i < n; ++i)
        {
            ll += (double) left[(size_t) i] * left[(size_t) i];
            rr += (double) right[(size_t) i] * right[(size_t) i];
            lr += (double) left[(size_t) i] * right[(size_t) i];
        }
        EXPECT_NEAR (std::sqrt (ll / n) / targetRms, 1.0, 0.03) << rate;
        EXPECT_NEAR (std::sqrt (rr / n) / targetRms, 1.0, 0.03) << rate;
        EXPECT_LT (std::abs (lr) / std::sqrt (ll * rr), 0.05) << rate;
    }
}

TEST (SystemNoisePart, SilentUntilPrepared)
{
    SystemNoise noise;
    float left[64] = {}, right[64] = {};
    noise.addTo (left, right, 64);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (left[i] + right[i], 0.0f);
}

TEST (WetMuteRampPart, FallsByOneOverEInSixMilliseconds)
{
    WetMuteRamp ramp;
    ramp.prepare (kRate);
    float gain = 1.0f;
    for (int i = 0; i < (int) (0.006 * kRate); ++i)
        gain = ramp.next (0.0f);
    EXPECT_NEAR (gain, std::exp (-1.0), 1e-4);
}
