// Checks of the tank's update operations.
#include "TankTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using tanktest::kRate;
using tanktest::makeTank;

namespace
{
// Returns a tank from makeTank that is already prepared at sr, so each test starts from
// coefficients and delays derived for that rate; the expectations below take the default as 48
// samples per ms.
std::unique_ptr<orv::ReverbTank> preparedTank (double sr = kRate)
{
    auto t = makeTank();
    t->prepare (sr);
    return t;
}
} // namespace

// Each row pairs an amount with the direct gain in dB that updateInjection is expected to set,
// converted by 10^(dB/20); for example -20 dB gives 0.1 and -3 dB gives about 0.7079. The rows
// include an amount of 2.0, above 1.
TEST (ReverbTankInjection, DirectGainTable)
{
    auto t = preparedTank();
    const struct
    {
        float amount;
        double db;
    } cases[] = { { 0.25f, -3.0 }, { 0.6f, -21.6 }, { 2.0f, -30.0 }, { 0.5f, -20.0 }, { 0.875f, -27.0 } };
    for (const auto& c : cases)
    {
        t->injectAmount = c.amount;
        t->injectSpanMs = 30.0f;
        t->updateInjection();
        // Streaming the amount names the failing row in the message.
        EXPECT_NEAR (t->injectDirectGain, std::pow (10.0, c.db / 20.0), 1e-5) << c.amount;
    }
}

// An amount of 8/255 is taken as below the injection threshold, so every one of the offsets must
// be exactly zero rather than merely small.
TEST (ReverbTankInjection, BelowThresholdHasNoOffsets)
{
    auto t = preparedTank();
    t->injectSpanMs = 50.0f;
    t->injectAmount = 8.0f / 255.0f;
    t->updateInjection();
    for (float ms : t->injectOffsetMs)
        EXPECT_EQ (ms, 0.0f);
}

// For each amount the direct gain and the injected tap gains must carry unit power and also sum to
// one, and both sums are built in double so rounding stays well inside the tolerances.
TEST (ReverbTankInjection, UnitPowerAndUnitSum)
{
    auto t = preparedTank();
    for (float a : { 0.1f, 0.3f, 0.5f, 0.8f, 1.0f })
    {
        t->injectAmount = a;
        t->injectSpanMs = 40.0f;
        t->updateInjection();
        double power = static_cast<double> (t->injectDirectGain) * t->injectDirectGain;
        double sum = t->injectDirectGain;
        for (float g : t->injectGain)
        {
            power += static_cast<double> (g) * g;
            sum += g;
        }
        EXPECT_NEAR (power, 1.0, 1e-5) << a;
        EXPECT_NEAR (sum, 1.0, 1e-4) << a;
        // Each of the 24 offsets must lie near the centre of its slot when span × sizeScale is cut
        // into 24 equal slots. With sizeScale 1, slot 0's centre is 40·0.5/24 ≈ 0.83 ms, and the
        // allowed jitter is 0.46 of a slot, about 0.77 ms.
        for (int i = 0; i < 24; ++i)
            EXPECT_NEAR (t->injectOffsetMs[i], 40.0f * t->sizeScale * (static_cast<float> (i) + 0.5f) / 24.0f, 40.0f * 0.46f / 24.0f);
    }
}

TEST (ReverbTankGeometry, UnchangedInputsDoNotRecomputeCoefficients)
{
    auto t = preparedTank();
    // loopGain as left by prepare, the reference for both checks below.
    const float gain = t->loopGain;
    t->decaySeconds = 9.0f; // not applied: applyGeometry returns at once
    t->applyGeometry();
    EXPECT_EQ (t->loopGain, gain);
    // A direct call to updateCoefficients does use the new decay time, so the gain moves.
    t->updateCoefficients();
    EXPECT_NE (t->loopGain, gain);
}

TEST (ReverbTankGeometry, HalfSizeHalvesTankLengthsNotEarlyAllpasses)
{
    auto full = preparedTank();
    auto half = makeTank();
    half->sizeScale = 0.5f;
    half->prepare (kRate);
    // At 48 samples per ms, 22.58 ms rounds to 1084 samples.
    EXPECT_EQ (full->tankModAllpass[0].delaySamples, std::round (22.58f * 48.0f));
    EXPECT_EQ (full->tankAllpassB[1].delaySamples, std::round (89.24f * 48.0f));
    // The delay centre is given in seconds: 0.14962 × 48000 = 7181.76, rounded to 7182.
    EXPECT_EQ (full->tankDelayACenter[0], std::round (0.14962 * 48000.0));
    // Output taps are not rounded: 121.87 × 48 = 5849.76 must hold to within 0.01.
    EXPECT_NEAR (full->outputTapSamples[8], 121.87f * 48.0f, 1e-2f);
    for (int k = 0; k < 2; ++k)
    {
        // A tolerance of one sample covers rounding after halving.
        EXPECT_NEAR (half->tankModAllpass[k].delaySamples, 0.5f * full->tankModAllpass[k].delaySamples, 1.0f);
        EXPECT_NEAR (half->tankAllpassB[k].delaySamples, 0.5f * full->tankAllpassB[k].delaySamples, 1.0f);
        EXPECT_NEAR (half->tankDelayACenter[k], 0.5f * full->tankDelayACenter[k], 1.0f);
        EXPECT_NEAR (half->tankDelayBCenter[k], 0.5f * full->tankDelayBCenter[k], 1.0f);
    }
    for (int j = 0; j < 14; ++j)
        EXPECT_NEAR (half->outputTapSamples[j], 0.5f * full->outputTapSamples[j], 1e-2f);
    for (int i = 0; i < 4; ++i)
    {
        // The two early allpass sets must keep the same lengths whatever the size, while the input
        // allpasses scale with it.
        EXPECT_EQ (half->earlyAllpass[i].delaySamples, full->earlyAllpass[i].delaySamples);
        EXPECT_EQ (half->earlyFieldAllpass[i].delaySamples, full->earlyFieldAllpass[i].delaySamples);
        EXPECT_NEAR (half->inputAllpass[i].delaySamples, 0.5f * full->inputAllpass[i].delaySamples, 1.0f);
    }
    // The loop time halves exactly, from 0.78064 s to 0.39032 s.
    EXPECT_FLOAT_EQ (full->loopSeconds, 0.78064f);
    EXPECT_FLOAT_EQ (half->loopSeconds, 0.39032f);
}

TEST (ReverbTankEarlyField, SpanNotAboveSixMsAppendsNothing)
{
    auto t = preparedTank();
    // Only the span beyond 6 ms is used, so a span of exactly 6 ms leaves the count at zero.
    t->generateEarlyField (1.0f, 6.0f, 8, 0.0f);
    EXPECT_EQ (t->earlyFieldCount, 0);
}

TEST (ReverbTankEarlyField, ReproducibleAndInItsSlots)
{
    auto t = preparedTank();
    // Ten taps per side over 100 ms with a -6 dB tilt give 20 entries: 0..9 on side 0, then 10..19
    // on side 1.
    t->generateEarlyField (0.8f, 100.0f, 10, -6.0f);
    ASSERT_EQ (t->earlyFieldCount, 20);
    orv::EarlyTap first[20];
    std::copy (t->earlyField, t->earlyField + 20, first);
    // Resetting the count makes the second call write the same slots; equal results show the
    // generator restarts its randomness on each call.
    t->earlyFieldCount = 0;
    t->generateEarlyField (0.8f, 100.0f, 10, -6.0f);
    ASSERT_EQ (t->earlyFieldCount, 20);
    const double base = t->preDelayMs; // absolute times, no offset
    for (int k = 0; k < 20; ++k)
    {
        EXPECT_EQ (t->earlyField[k].delayMs, first[k].delayMs);
        EXPECT_EQ (t->earlyField[k].gain, first[k].gain);
        EXPECT_EQ (t->earlyField[k].side, k < 10 ? 0 : 1);
        EXPECT_FALSE (t->earlyField[k].feedsTank);
        const int j = k % 10;
        // Slot j of the 94 ms usable span after 6 ms, jittered within 0.1..0.9 of the slot.
        const double x = (t->earlyField[k].delayMs - base - 6.0) / 94.0;
        EXPECT_GE (x, (j + 0.1) / 10.0 - 1e-3);
        EXPECT_LE (x, (j + 0.9) / 10.0 + 1e-3);
        // The magnitude is level/√count, tilted by x × -6 dB across the span. For example, at x =
        // 0.05 the value is 0.8/3.162 × 10^(-0.015) ≈ 0.244, and the sign may be either.
        EXPECT_NEAR (std::fabs (t->earlyField[k].gain), 0.8 / std::sqrt (10.0) * std::pow (10.0, x * -6.0 / 20.0), 1e-3);
        // Snapped to whole samples.
        const double samples = t->earlyField[k].delayMs * 48.0;
        EXPECT_NEAR (samples, std::round (samples), 1e-3);
    }
}

TEST (ReverbTankEarlyField, FullTableStopsSilently)
{
    auto t = preparedTank();
    // Only 12 of the 512 slots remain, fewer than the 16 taps requested.
    t->earlyFieldCount = 500;
    t->generateEarlyField (1.0f, 100.0f, 8, 0.0f);
    // The count stops at the table's size with no error.
    EXPECT_EQ (t->earlyFieldCount, 512);
    int lane0 = 0;
    for (int k = 500; k < 512; ++k)
        lane0 += t->earlyField[k].side == 0 ? 1 : 0;
    // All 8 side-0 taps are written before any side-1 tap, so the 12 free slots hold 8 of lane 0
    // and 4 of lane 1.
    EXPECT_EQ (lane0, 8);
}

TEST (ReverbTankTapBurst, ClampsAndSingleTap)
{
    auto t = preparedTank();
    // 25 ms is clamped to 20 ms and 200 taps to 128.
    t->setTapBurst (25.0f, 200);
    EXPECT_EQ (t->tapBurstMs, 20.0f);
    EXPECT_EQ (t->tapBurstCount, 128);
    EXPECT_TRUE (t->tapBurstOn);
    for (int k = 0; k < 128; ++k)
        EXPECT_LE (t->tapBurstDelayL[k], 960);
    // A single tap has no spread: delay 0 and unit gain on both sides.
    t->setTapBurst (5.0f, 1);
    EXPECT_EQ (t->tapBurstDelayL[0], 0);
    EXPECT_EQ (t->tapBurstGainL[0], 1.0f);
    EXPECT_EQ (t->tapBurstGainR[0], 1.0f);
    // A zero span turns the burst off whatever the count.
    t->setTapBurst (0.0f, 24);
    EXPECT_FALSE (t->tapBurstOn);
}

TEST (ReverbTankSpin, ZeroSpinHoldsAndSeeds)
{
    auto t = preparedTank();
    t->setSpin (0.0f);
    // With zero spin the first six modulators hold 4 800 000 samples (100 s at 48 kHz) between
    // targets.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (t->wander[i].holdSamples, 4800000);
    // The seventh modulator's hold comes from 0.15 Hz instead: 48000 / 0.15 = 320 000 samples.
    EXPECT_EQ (t->wander[6].holdSamples, static_cast<int> (48000.0 / 0.15));
    EXPECT_EQ (t->wander[0].rngState, 0x1234567u);
    EXPECT_EQ (t->wander[7].rngState, 0xBEEF02u);
    // Prepare applied the constructor's 1 Hz: hold = sr, coefficient from a 0.35 s time constant.
    auto u = preparedTank();
    EXPECT_EQ (u->wander[2].holdSamples, 48000);
    // 1 − exp(−1/16800) ≈ 5.95e-5, a one-pole reaching 63 % in 0.35 s.
    EXPECT_NEAR (u->wander[2].smoothCoef, 1.0 - std::exp (-1.0 / (0.35 * 48000.0)), 1e-9);
}

TEST (ReverbTankWall, OnlyBelowPointFourSevenOfTheRate)
{
    auto a = preparedTank (44100.0);
    // 0.47 × 44100 ≈ 20727 Hz, so a 21 kHz wall is not below the limit and stays off.
    a->setBandwidthWallHz (21000.0f, 0.0f, 0.0f, 8, 2.0f);
    EXPECT_FALSE (a->wallOn);
    auto b = preparedTank (48000.0);
    // At 48 kHz the limit is 22560 Hz, so the same wall is switched on.
    b->setBandwidthWallHz (21000.0f, 0.0f, 0.0f, 8, 2.0f);
    EXPECT_TRUE (b->wallOn);
    // An order of 8 is built as 4 second-order stages.
    EXPECT_EQ (b->wallStages, 4);
    // A zero peak gain leaves the peak section off.
    EXPECT_FALSE (b->wallPeakOn);
    // A low-pass cascade has unit gain at DC: (b0 + b1 + b2) / (1 + a1 + a2) per stage.
    for (int i = 0; i < 4; ++i)
    {
        const double num = b->wallCascade.b0[i] + b->wallCascade.b1[i] + b->wallCascade.b2[i];
        const double den = 1.0 + b->wallCascade.a1[i] + b->wallCascade.a2[i];
        EXPECT_NEAR (num / den, 1.0, 1e-4);
    }
}

// Sixty combinations of decay time, bass multiplier and compensation, each of which must keep the
// loop below unity.
TEST (ReverbTankDecay, CoefficientBoundsOverAGrid)
{
    auto t = preparedTank();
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
                // The product is allowed a relative excess of 1e-4 over the ceiling.
                EXPECT_LE (t->loopPeakGain * t->loopTrim, 0.99899954f * 1.0001f);
                // The stored stage coefficients carry the reported shelf gain at DC.
                EXPECT_NEAR (t->bassShelfGainSq, std::pow ((t->bassA0 + t->bassA1) / (1.0 + t->bassB1), 2.0),
                             1e-3 * t->bassShelfGainSq + 1e-6);
            }
    // A high ratio of 0 must leave the high shelf as identity, with a0 = 1 and a1 = b1 = 0.
    t->decayHighRatio = 0.0f;
    t->dampingHz = 5000.0f;
    t->updateCoefficients();
    // 2π·5000/48000 ≈ 0.6545, so the coefficient is 1 − e^−0.6545 ≈ 0.4803.
    EXPECT_NEAR (t->dampCoef, 1.0 - std::exp (-2.0 * M_PI * 5000.0 / 48000.0), 1e-6);
    EXPECT_EQ (t->highA0, 1.0f);
    EXPECT_EQ (t->highA1, 0.0f);
    EXPECT_EQ (t->highB1, 0.0f);
}
