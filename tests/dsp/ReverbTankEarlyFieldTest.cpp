// Early field generators, injection echoes, tap bursts, spin rates and the output wall.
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
// Builds a tank with makeTank and prepares it at sr, so rate-dependent lengths and tables exist
// before a test calls a generator.
std::unique_ptr<orv::ReverbTank> preparedTank (double sr = kRate)
{
    auto t = makeTank();
    t->prepare (sr);
    return t;
}

// Compares every tap field exactly, because taps built from the same seed are expected to be
// bit-identical, not merely close.
bool sameTap (const orv::EarlyTap& a, const orv::EarlyTap& b)
{
    return a.delayMs == b.delayMs && a.gain == b.gain && a.side == b.side && a.lowpassShare == b.lowpassShare
           && a.feedsTank == b.feedsTank;
}

// Magnitude of a biquad (b0, b1, b2, a1, a2) at f.
double biquadMagnitude (double b0, double b1, double b2, double a1, double a2, double f, double sr)
{
    // z is e^(-jω), so both polynomials are in z^-1. At f = 0, z = 1 and the result is |(b0 + b1 +
    // b2) / (1 + a1 + a2)|.
    const std::complex<double> z = std::polar (1.0, -2.0 * kPi * f / sr);
    return std::abs ((b0 + b1 * z + b2 * z * z) / (1.0 + a1 * z + a2 * z * z));
}

double wallMagnitude (const orv::ReverbTank& t, double f)
{
    // Multiplies the magnitudes of the first wallStages sections at the tank's own sampleRate.
    // Sections beyond wallStages do not count, even if they hold coefficients.
    double m = 1.0;
    const auto& c = t.wallCascade;
    for (int i = 0; i < t.wallStages; ++i)
        m *= biquadMagnitude (c.b0[i], c.b1[i], c.b2[i], c.a1[i], c.a2[i], f, t.sampleRate);
    return m;
}

// Samples a modulator's smoother (y += c (x - y)) takes to cover 1 - 1/e of a unit step: its time constant.
int timeConstantSamples (float smoothCoef)
{
    // Steps the smoother from 0 towards a unit step until it reaches about 0.632. With c = 0.5 it
    // goes 0.5, then 0.75, so the result is 2. The 1e8 cap keeps a zero coefficient from looping
    // forever.
    const double reached = 1.0 - std::exp (-1.0);
    double y = 0.0;
    int n = 0;
    while (y < reached && n < 100000000)
    {
        y += smoothCoef * (1.0 - y);
        ++n;
    }
    return n;
}

// Amount and span are set before prepare, so prepare builds the injection cluster from them.
std::unique_ptr<orv::ReverbTank> injectingTank (float amount, float spanMs)
{
    auto t = makeTank();
    t->injectAmount = amount;
    t->injectSpanMs = spanMs;
    t->prepare (kRate);
    return t;
}
} // namespace

// ---- generateEarlyField ----

TEST (ReverbTankEarlyField, FullTableTakesTheFirstTapsOfEachLane)
{
    // Baseline from an empty table: 8 taps per lane over two lanes gives 16 taps, in lane order.
    auto fresh = preparedTank();
    fresh->generateEarlyField (1.0f, 100.0f, 8, -3.0f);
    ASSERT_EQ (fresh->earlyFieldCount, 16);

    auto t = preparedTank();
    // Leaves 12 of the 512 slots free. Lane 0 fits all 8 taps and lane 1 is cut to 4, so the count
    // ends exactly at 512.
    t->earlyFieldCount = 500;
    t->generateEarlyField (1.0f, 100.0f, 8, -3.0f);
    ASSERT_EQ (t->earlyFieldCount, 512);
    for (int k = 0; k < 8; ++k) // all of lane 0
        EXPECT_TRUE (sameTap (t->earlyField[500 + k], fresh->earlyField[k])) << k;
    for (int k = 0; k < 4; ++k) // lane 1 from its own seed, its first four taps
        EXPECT_TRUE (sameTap (t->earlyField[508 + k], fresh->earlyField[8 + k])) << k;

    // A full table takes nothing more.
    t->generateEarlyField (1.0f, 100.0f, 8, -3.0f);
    // Nothing is appended and the count is not pushed past the table size.
    EXPECT_EQ (t->earlyFieldCount, 512);
}

TEST (ReverbTankEarlyField, LaneLevelIsIndependentOfTheCount)
{
    // The counts cover a single tap, an odd count and many taps. Each lane's summed squared gain
    // must equal level², 0.8² = 0.64, whatever the count.
    for (int count : { 1, 7, 64 })
    {
        auto t = preparedTank();
        t->generateEarlyField (0.8f, 150.0f, count, 0.0f);
        ASSERT_EQ (t->earlyFieldCount, 2 * count);
        double power[2] = {};
        int negative = 0;
        for (int k = 0; k < t->earlyFieldCount; ++k)
        {
            // side is used as an index, so the test relies on every tap having side 0 or 1.
            power[t->earlyField[k].side] += static_cast<double> (t->earlyField[k].gain) * t->earlyField[k].gain;
            negative += t->earlyField[k].gain < 0.0f ? 1 : 0;
        }
        EXPECT_NEAR (power[0], 0.64, 1e-5) << count;
        EXPECT_NEAR (power[1], 0.64, 1e-5) << count;
        // With 128 taps, the count of negative gains is checked only loosely (33 to 95), so both
        // signs must appear in good numbers.
        if (count == 64)
        {
            EXPECT_GT (negative, 32);
            EXPECT_LT (negative, 96);
        }
    }
}

TEST (ReverbTankEarlyField, TimesAreClampedSnappedAndStartAfterTheBase)
{
    auto t = preparedTank (44100.0);
    // With relative times, the base is 400 ms. The first 6 ms after it are skipped, so the
    // earliest tap must lie at or after 406 ms.
    t->earlyTimesAbsolute = false; // base = the predelay offset only
    t->preDelayOffsetMs = 400.0f;
    t->generateEarlyField (1.0f, 1000.0f, 40, 0.0f);
    float lowest = 2000.0f, highest = 0.0f;
    for (int k = 0; k < t->earlyFieldCount; ++k)
    {
        const double ms = t->earlyField[k].delayMs;
        lowest = std::min (lowest, t->earlyField[k].delayMs);
        highest = std::max (highest, t->earlyField[k].delayMs);
        // At 44.1 kHz a time snapped to whole samples makes ms × 44.1 an integer. The 5e-3
        // tolerance absorbs float rounding.
        EXPECT_NEAR (ms * 44.1, std::round (ms * 44.1), 5e-3) << k;
    }
    EXPECT_GE (lowest, 406.0f);
    // The earliest tap must fall in the first of 40 slots of the 994 ms usable span, which is
    // about 24.85 ms wide.
    EXPECT_LT (lowest, 406.0f + 994.0f / 40.0f);
    // Base plus span would reach 1400 ms, so the latest tap sitting exactly at 1200 ms shows the
    // time clamp at work.
    EXPECT_EQ (highest, 1200.0f);
}

TEST (ReverbTankEarlyField, NoLevelOrNoTapsAppendsNothing)
{
    auto t = preparedTank();
    // A zero level and a zero count each leave the table untouched.
    t->generateEarlyField (0.0f, 100.0f, 8, 0.0f);
    t->generateEarlyField (1.0f, 100.0f, 0, 0.0f);
    EXPECT_EQ (t->earlyFieldCount, 0);
    // A count outside 0..512 is read as the nearest bound.
    t->earlyFieldCount = -5;
    t->generateEarlyField (1.0f, 100.0f, 2, 0.0f);
    // -5 is read as 0, so two lanes of 2 taps give 4.
    EXPECT_EQ (t->earlyFieldCount, 4);
}

TEST (ReverbTankEarlyField, SpanNotAboveSixMsAppendsNothing)
{
    auto t = preparedTank();
    // A 6 ms span leaves nothing after the skipped first 6 ms, so no taps are made.
    t->generateEarlyField (1.0f, 6.0f, 8, 0.0f);
    EXPECT_EQ (t->earlyFieldCount, 0);
}

TEST (ReverbTankEarlyField, ReproducibleAndInItsSlots)
{
    auto t = preparedTank();
    t->generateEarlyField (0.8f, 100.0f, 10, -6.0f);
    ASSERT_EQ (t->earlyFieldCount, 20);
    orv::EarlyTap first[20];
    std::copy (t->earlyField, t->earlyField + 20, first);
    // Resetting the count and regenerating must reproduce the same taps, which shows the seeds are
    // fixed per lane rather than carried over between calls.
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
        // The magnitude is level / √count times a dB ramp over the span. At x = 0.5 with -6 dB
        // this is 0.8 / 3.162 × 0.708 ≈ 0.179.
        EXPECT_NEAR (std::fabs (t->earlyField[k].gain), 0.8 / std::sqrt (10.0) * std::pow (10.0, x * -6.0 / 20.0), 1e-3);
        // Snapped to whole samples.
        const double samples = t->earlyField[k].delayMs * 48.0;
        // delayMs × 48 is the delay in samples at the tank's 48 kHz preparation rate.
        EXPECT_NEAR (samples, std::round (samples), 1e-3);
    }
}

TEST (ReverbTankEarlyField, FullTableStopsSilently)
{
    auto t = preparedTank();
    // With 12 free slots, lane 0 is written whole before lane 1 is cut short. The table simply
    // stops at 512, with no error state.
    t->earlyFieldCount = 500;
    t->generateEarlyField (1.0f, 100.0f, 8, 0.0f);
    EXPECT_EQ (t->earlyFieldCount, 512);
    int lane0 = 0;
    for (int k = 500; k < 512; ++k)
        lane0 += t->earlyField[k].side == 0 ? 1 : 0;
    EXPECT_EQ (lane0, 8);
}

// ---- mirrorInjectionEchoes ----

TEST (ReverbTankInjectionEchoes, EchoTheClusterTimesAndGains)
{
    // Builds a 24-tap cluster (amount 0.5, span 40 ms), then mirrors it into the field with level
    // 0.5 and time spread 1.5.
    auto t = injectingTank (0.5f, 40.0f);
    t->mirrorInjectionEchoes (0.5f, 1.5f);
    ASSERT_EQ (t->earlyFieldCount, 24);
    for (int j = 0; j < 24; ++j)
    {
        const auto& tap = t->earlyField[j];
        const double ms = t->injectOffsetMs[j] * 1.5 + 14.0; // spread, after the predelay
        // For example, a 1 ms offset becomes 1 × 1.5 + 14 = 15.5 ms, or 744 samples, snapped to
        // 744 / 48 ms.
        EXPECT_NEAR (tap.delayMs, std::round (ms * 48.0) / 48.0, 1e-4) << j;
        EXPECT_FLOAT_EQ (tap.gain, 0.5f * t->injectGain[j]) << j;
        // Echoes alternate sides by cluster index, and all of them feed the tank with no low-pass
        // share.
        EXPECT_EQ (tap.side, j % 2);
        EXPECT_TRUE (tap.feedsTank);
        EXPECT_EQ (tap.lowpassShare, 0.0f);
    }
}

TEST (ReverbTankInjectionEchoes, FlattenMovesEveryGainTowardsTheRms)
{
    auto t = injectingTank (0.7f, 30.0f);
    double sumSq = 0.0;
    for (float g : t->injectGain)
        sumSq += static_cast<double> (g) * g;
    // RMS of the 24 cluster gains, the value that flattening pulls each gain towards.
    const double rms = std::sqrt (sumSq / 24.0);
    t->echoFlatten = 1.0f;
    t->mirrorInjectionEchoes (2.0f, 1.0f);
    // A flatten of f gives level × (g + f(rms − g)). With level 2 and f = 0.5 this becomes g +
    // rms, and with f = 1 it becomes 2 × rms.
    t->echoFlatten = 0.5f;
    t->mirrorInjectionEchoes (2.0f, 1.0f);
    ASSERT_EQ (t->earlyFieldCount, 48);
    for (int j = 0; j < 24; ++j)
    {
        EXPECT_NEAR (t->earlyField[j].gain, 2.0 * rms, 1e-6) << j;
        EXPECT_NEAR (t->earlyField[24 + j].gain, (t->injectGain[j] + rms), 1e-6) << j;
    }
}

TEST (ReverbTankInjectionEchoes, NeedAnActiveClusterAndRoomInTheTable)
{
    // 8/255 is treated as an inactive cluster, a zero span leaves no cluster, and a zero echo
    // level adds nothing.
    auto off = injectingTank (8.0f / 255.0f, 40.0f);
    off->mirrorInjectionEchoes (1.0f, 1.0f);
    auto noSpan = injectingTank (0.5f, 0.0f);
    noSpan->mirrorInjectionEchoes (1.0f, 1.0f);
    auto silent = injectingTank (0.5f, 40.0f);
    silent->mirrorInjectionEchoes (0.0f, 1.0f);
    EXPECT_EQ (off->earlyFieldCount, 0);
    EXPECT_EQ (noSpan->earlyFieldCount, 0);
    EXPECT_EQ (silent->earlyFieldCount, 0);

    auto full = injectingTank (0.5f, 40.0f);
    // 12 free slots take cluster taps 0 to 11. The last slot therefore holds tap 11 at level 1,
    // which is exactly injectGain[11].
    full->earlyFieldCount = 500;
    full->mirrorInjectionEchoes (1.0f, 1.0f);
    EXPECT_EQ (full->earlyFieldCount, 512);
    EXPECT_FLOAT_EQ (full->earlyField[511].gain, full->injectGain[11]);
}

// ---- setTapBurst ----

TEST (ReverbTankTapBurst, UnitPowerTapsInTheirSlots)
{
    auto t = preparedTank();
    t->setTapBurst (10.0f, 16); // span 480 samples, slots of 30
    // The same checks run on the left and right delay/gain arrays.
    for (const auto& [delays, gains] : { std::make_pair (t->tapBurstDelayL, t->tapBurstGainL),
                                         std::make_pair (t->tapBurstDelayR, t->tapBurstGainR) })
    {
        double power = 0.0;
        for (int k = 0; k < 16; ++k)
        {
            power += static_cast<double> (gains[k]) * gains[k];
            // Gains fall as e^(-3k/16), so the 16th tap is about 0.06 of the first. They are then
            // scaled so the squared gains sum to 1.
            EXPECT_NEAR (gains[k] / gains[0], std::exp (-3.0 * k / 16.0), 1e-6) << k;
            EXPECT_GE (delays[k], 30 * k) << k;
            EXPECT_LE (delays[k], 30 * (k + 1)) << k;
        }
        EXPECT_NEAR (power, 1.0, 1e-6);
        // The first tap always sits at delay 0, so the burst starts with no added latency.
        EXPECT_EQ (delays[0], 0);
    }
    // Left and right come from different fixed seeds.
    EXPECT_FALSE (std::equal (t->tapBurstDelayL + 1, t->tapBurstDelayL + 16, t->tapBurstDelayR + 1));
    // A second tank with the same settings must produce identical delays, so the seeds do not
    // depend on the tank instance.
    auto u = preparedTank();
    u->setTapBurst (10.0f, 16);
    EXPECT_TRUE (std::equal (t->tapBurstDelayL, t->tapBurstDelayL + 16, u->tapBurstDelayL));
}

TEST (ReverbTankTapBurst, RebuildsOnlyForNewSettingsOrRate)
{
    auto t = makeTank();
    // The settings are stored, but the taps are built only at prepare.
    t->setTapBurst (5.0f, 8); // no rate yet: stored, but off
    EXPECT_FALSE (t->tapBurstOn);
    EXPECT_EQ (t->tapBurstMs, 5.0f);
    t->prepare (kRate); // re-applied at the rate
    EXPECT_TRUE (t->tapBurstOn);
    EXPECT_LE (t->tapBurstDelayL[7], 240);

    // A sentinel that survives an identical call shows that unchanged settings skip the rebuild.
    t->tapBurstDelayL[7] = 1;
    t->setTapBurst (5.0f, 8);
    EXPECT_EQ (t->tapBurstDelayL[7], 1);

    // A new rate forces a rebuild. At 96 kHz, 5 ms is 480 samples, so the last tap must lie above
    // the loose bound of 210 and at most 480.
    t->prepare (96000.0);
    EXPECT_GT (t->tapBurstDelayL[7], 240 * 7 / 8);
    EXPECT_LE (t->tapBurstDelayL[7], 480);
}

// The burst lasts as long at every rate: its taps are laid out in time, not in samples.
class ReverbTankTapBurstRate : public ::testing::TestWithParam<double>
{
};

TEST_P (ReverbTankTapBurstRate, TwentyMillisecondsHeardWholeAtEveryRate)
{
    // One left field tap at 10 ms, heard dry through a 20 ms, 128-tap burst.
    const double sr = GetParam();
    constexpr double kBurstMs = 20.0;
    constexpr int kTaps = 128;
    auto t = makeTank();
    // With the tank input muted, only the hand-made field tap through the burst can reach the left
    // output.
    t->tankInputGain = 0.0f;
    t->outputToneMix = 1.0f;
    t->tapBurstMs = static_cast<float> (kBurstMs);
    t->tapBurstCount = kTaps;
    t->prepare (sr);
    // Written after prepare, so prepare cannot regenerate the field over this single tap.
    t->earlyFieldCount = 1;
    t->earlyField[0].delayMs = 10.0f;
    t->earlyField[0].gain = 1.0f;
    t->earlyField[0].feedsTank = false;
    const int longest = *std::max_element (t->tapBurstDelayL, t->tapBurstDelayL + kTaps);
    // The last tap sits in the last of the 128 slots of the span.
    const double span = kBurstMs * 0.001 * sr;
    EXPECT_GE (longest, static_cast<int> (span * (kTaps - 1) / kTaps));
    EXPECT_LE (longest, static_cast<int> (span));

    // Field delay in samples; at 44.1 kHz it is 441.
    const int fieldDelay = static_cast<int> (std::round (0.010 * sr));
    int first = -1, last = -1;
    // Runs past the field delay plus the whole burst, with a 100-sample margin, so the last
    // nonzero output is always seen.
    for (int i = 0; i < fieldDelay + static_cast<int> (span) + 100; ++i)
    {
        float l, r;
        t->process (i == 0 ? 1.0f : 0.0f, l, r);
        if (l != 0.0f)
        {
            first = first < 0 ? i : first;
            last = i;
        }
    }
    EXPECT_EQ (first, fieldDelay - 1); // written back fieldDelay samples after the impulse
    // The output first turns nonzero at the burst's delay-0 tap. The spread of nonzero output
    // therefore equals the longest burst delay.
    EXPECT_EQ (last - first, longest);
    const double heardMs = 1000.0 * (last - first) / sr;
    // One sample period is subtracted because the span is truncated to whole samples.
    EXPECT_GT (heardMs, kBurstMs * (kTaps - 1) / kTaps - 1000.0 / sr);
    EXPECT_LE (heardMs, kBurstMs);
}

INSTANTIATE_TEST_SUITE_P (Rates, ReverbTankTapBurstRate,
                          ::testing::Values (22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0));

TEST (ReverbTankTapBurst, ClampsAndSingleTap)
{
    auto t = preparedTank();
    // 25 ms is clamped to 20 ms, which is 960 samples at 48 kHz, and 200 taps is clamped to 128.
    t->setTapBurst (25.0f, 200);
    EXPECT_EQ (t->tapBurstMs, 20.0f);
    EXPECT_EQ (t->tapBurstCount, 128);
    EXPECT_TRUE (t->tapBurstOn);
    for (int k = 0; k < 128; ++k)
        EXPECT_LE (t->tapBurstDelayL[k], 960);
    // With a single tap, unit power means a gain of 1 at delay 0 on both sides.
    t->setTapBurst (5.0f, 1);
    EXPECT_EQ (t->tapBurstDelayL[0], 0);
    EXPECT_EQ (t->tapBurstGainL[0], 1.0f);
    EXPECT_EQ (t->tapBurstGainR[0], 1.0f);
    // A zero burst length turns the burst off.
    t->setTapBurst (0.0f, 24);
    EXPECT_FALSE (t->tapBurstOn);
}

// ---- setSpin ----

TEST (ReverbTankSpin, RatesFromSpinAndRestartOnlyOnChange)
{
    // A fresh tank serves as the reference for the seeded modulator state.
    const auto fresh = preparedTank();
    auto t = preparedTank();
    t->setSpin (43.0f); // 1 Hz: already applied by prepare
    EXPECT_EQ (t->wander[0].holdSamples, 48000);
    EXPECT_EQ (t->wander[6].holdSamples, 80000); // early taps at 0.6 Hz
    EXPECT_NEAR (timeConstantSamples (t->wander[6].smoothCoef), 0.35 / 0.6 * 48000.0, 1.0); // 0.35 s / rate

    // Running 1000 samples advances the modulators, so any restart to the seeds can be detected.
    for (int i = 0; i < 1000; ++i)
    {
        float l, r;
        t->process (0.0f, l, r);
    }
    const orv::WanderMod running = t->wander[4];
    ASSERT_NE (running.rngState, fresh->wander[4].rngState);
    // Setting the same spin again keeps the running random and smoother state.
    t->setSpin (43.0f);
    EXPECT_EQ (t->wander[4].rngState, running.rngState);
    EXPECT_EQ (t->wander[4].smoothB, running.smoothB);

    // Spin 86 halves every hold, from 48000 to 24000 and from 80000 to 40000, and resets all the
    // running state to the seeds.
    t->setSpin (86.0f);
    EXPECT_EQ (t->wander[4].rngState, fresh->wander[4].rngState);
    EXPECT_EQ (t->wander[4].countdown, 0);
    EXPECT_EQ (t->wander[4].smoothA, 0.0f);
    EXPECT_EQ (t->wander[4].smoothB, 0.0f);
    EXPECT_EQ (t->wander[4].target, 0.0f);
    EXPECT_EQ (t->wander[1].holdSamples, 24000);
    EXPECT_EQ (t->wander[7].holdSamples, 40000);
    // Every modulator restarts from its seed, as in a freshly prepared tank.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (t->wander[i].rngState, fresh->wander[i].rngState) << i;

    // A new rate re-applies the last spin.
    t->prepare (96000.0);
    EXPECT_EQ (t->wander[1].holdSamples, 48000);
}

TEST (ReverbTankSpin, NegativeSpinIsTheSlowestRate)
{
    auto t = preparedTank();
    t->setSpin (-20.0f);
    // Negative spin gives the slowest holds: 4,800,000 samples (0.01 Hz at 48 kHz) for modulators
    // 0 to 5, and 320,000 (0.15 Hz) for the early-tap ones.
    EXPECT_EQ (t->wander[5].holdSamples, 4800000);
    EXPECT_EQ (t->wander[7].holdSamples, 320000);
}

TEST (ReverbTankSpin, ZeroSpinHoldsAndSeeds)
{
    auto t = preparedTank();
    // Zero spin gives the same slowest rates as a negative value.
    t->setSpin (0.0f);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (t->wander[i].holdSamples, 4800000);
    EXPECT_EQ (t->wander[6].holdSamples, static_cast<int> (48000.0 / 0.15));
    // Seeds: none zero (zero is a fixed point of xorshift, the modulator would never move) and no two
    // alike (those two modulators would move in lockstep).
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_NE (t->wander[i].rngState, 0u) << i;
        for (int j = 0; j < i; ++j)
            EXPECT_NE (t->wander[i].rngState, t->wander[j].rngState) << i << " " << j;
    }
    // Prepare applied the constructor's 1 Hz: hold = sr, smoother with a 0.35 s time constant.
    auto u = preparedTank();
    EXPECT_EQ (u->wander[2].holdSamples, 48000);
    EXPECT_NEAR (timeConstantSamples (u->wander[2].smoothCoef), 0.35 * 48000.0, 1.0);
}

// ---- setBandwidthWallHz ----

TEST (ReverbTankWall, StageCountFollowsTheOrder)
{
    const struct
    {
        int order, stages;
    } cases[] = { { -3, 1 }, { 0, 1 }, { 1, 1 }, { 2, 1 }, { 3, 1 }, { 8, 4 }, { 9, 4 }, { 31, 15 }, { 32, 16 }, { 400, 16 } };
    auto t = preparedTank();
    for (const auto& c : cases)
    {
        // A 0 dB peak leaves only the low-pass cascade.
        t->setBandwidthWallHz (9000.0f, 0.0f, 0.0f, c.order, 2.0f);
        EXPECT_TRUE (t->wallOn);
        EXPECT_EQ (t->wallStages, c.stages) << c.order;
        EXPECT_EQ (t->wallOrder, c.order);
    }
}

TEST (ReverbTankWall, CascadeIsAButterworthLowPass)
{
    for (int order : { 2, 8, 16 })
    {
        auto t = preparedTank();
        t->setBandwidthWallHz (8000.0f, 0.0f, 0.0f, order, 2.0f);
        // Unity near DC and 1/√2 (-3 dB) at the 8 kHz corner, for every order tested.
        EXPECT_NEAR (wallMagnitude (*t, 1.0), 1.0, 1e-4) << order;
        EXPECT_NEAR (wallMagnitude (*t, 8000.0), std::sqrt (0.5), 1e-4) << order; // -3 dB at the corner
        if (order >= 8)
        {
            EXPECT_GT (wallMagnitude (*t, 4000.0), 0.99) << order; // maximally flat below
            // One octave above the corner, an order-8 or order-16 cascade must be below 0.005.
            EXPECT_LT (wallMagnitude (*t, 16000.0), 0.005) << order;
        }
    }
}

TEST (ReverbTankWall, PeakSectionLiftsItsCentreFrequency)
{
    auto t = preparedTank();
    // A 6 dB peak at 8 kHz, so the peak section alone must give 10^(6/20) ≈ 1.995 there.
    t->setBandwidthWallHz (8300.0f, 6.0f, 8000.0f, 8, 0.8f);
    ASSERT_TRUE (t->wallPeakOn);
    const float* p = t->wallPeak;
    EXPECT_NEAR (biquadMagnitude (p[0], p[1], p[2], p[3], p[4], 8000.0, kRate), std::pow (10.0, 6.0 / 20.0), 1e-4);
    EXPECT_NEAR (biquadMagnitude (p[0], p[1], p[2], p[3], p[4], 1.0, kRate), 1.0, 1e-4);

    // No peak for 0 dB, for a centre at or above 0.47 of the rate, or without a positive Q.
    const struct
    {
        float db, hz, q;
    } offCases[] = { { 0.0f, 8000.0f, 0.8f }, { 6.0f, 23000.0f, 0.8f }, { 6.0f, 0.0f, 0.8f }, { 6.0f, 8000.0f, 0.0f } };
    for (const auto& c : offCases)
    {
        t->setBandwidthWallHz (8300.0f, c.db, c.hz, 8, c.q);
        EXPECT_FALSE (t->wallPeakOn) << c.db << " " << c.hz << " " << c.q;
        EXPECT_TRUE (t->wallOn);
    }
}

TEST (ReverbTankWall, RecomputesOnlyOnChangeAndKeepsItsStates)
{
    auto t = makeTank();
    // Set before prepare, so prepare switches the wall on from this stored corner.
    t->wallHz = 8300.0f;
    t->prepare (kRate);
    ASSERT_TRUE (t->wallOn);
    tanktest::Noise noise;
    t->directTapGain = 1.0f; // something reaches the output at once
    for (int i = 0; i < 2000; ++i)
    {
        float l, r;
        t->process (noise.next(), l, r);
    }
    // A nonzero state after the noise shows the cascade is running and has history to keep.
    const float state = t->wallCascade.state[2][0][0];
    ASSERT_NE (state, 0.0f);

    // A sentinel coefficient that must survive a call with the stored settings.
    t->wallCascade.b0[0] = 0.5f;
    t->setBandwidthWallHz (8300.0f, 0.0f, 0.0f, 8, 2.0f); // the stored settings: nothing to do
    EXPECT_EQ (t->wallCascade.b0[0], 0.5f);

    t->setBandwidthWallHz (6000.0f, 0.0f, 0.0f, 8, 2.0f);
    EXPECT_NE (t->wallCascade.b0[0], 0.5f);
    // Retuning leaves the filter states alone, so filtering carries on from its history.
    EXPECT_EQ (t->wallCascade.state[2][0][0], state);
    EXPECT_NEAR (wallMagnitude (*t, 6000.0), std::sqrt (0.5), 1e-4);

    // A 0 Hz corner turns the wall off.
    t->setBandwidthWallHz (0.0f, 0.0f, 0.0f, 8, 2.0f);
    EXPECT_FALSE (t->wallOn);
}

TEST (ReverbTankWall, OnlyBelowPointFourSevenOfTheRate)
{
    auto a = preparedTank (44100.0);
    // 0.47 × 44100 ≈ 20727 Hz, so 21 kHz is refused here but accepted at 48 kHz (22560 Hz), where
    // order 8 gives 4 stages.
    a->setBandwidthWallHz (21000.0f, 0.0f, 0.0f, 8, 2.0f);
    EXPECT_FALSE (a->wallOn);
    auto b = preparedTank (48000.0);
    b->setBandwidthWallHz (21000.0f, 0.0f, 0.0f, 8, 2.0f);
    EXPECT_TRUE (b->wallOn);
    EXPECT_EQ (b->wallStages, 4);
    EXPECT_FALSE (b->wallPeakOn);
    // A low-pass cascade has unit gain at DC: (b0 + b1 + b2) / (1 + a1 + a2) per stage.
    for (int i = 0; i < 4; ++i)
    {
        const double num = b->wallCascade.b0[i] + b->wallCascade.b1[i] + b->wallCascade.b2[i];
        const double den = 1.0 + b->wallCascade.a1[i] + b->wallCascade.a2[i];
        EXPECT_NEAR (num / den, 1.0, 1e-4);
    }
}
