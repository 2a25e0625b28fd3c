// Geometry, diffusion, injection cluster and predelay read positions of the tank.
#include "TankTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using tanktest::kRate;
using tanktest::makeTank;

namespace
{
// Prepares at kRate, so all derived lengths and gains are present.
std::unique_ptr<orv::ReverbTank> preparedTank()
{
    auto t = makeTank();
    t->prepare (kRate);
    return t;
}

// Maps 0 to 7 onto the mod, B, C and D allpass pairs in that order, the same order the
// expected-length table uses.
const orv::TankAllpass* tankAllpasses (const orv::ReverbTank& t, int i)
{
    const orv::TankAllpass* all[8] = { &t.tankModAllpass[0], &t.tankModAllpass[1], &t.tankAllpassB[0], &t.tankAllpassB[1],
                                       &t.tankAllpassC[0],   &t.tankAllpassC[1],   &t.tankAllpassD[0], &t.tankAllpassD[1] };
    return all[i];
}

// Rounded read position of a time in ms at the test rate.
float samplesAt48k (double ms) { return static_cast<float> (std::round (ms * 0.001 * kRate)); }

// Loop length measured from the lengths the tank runs: both halves' allpasses and delays, plus the post
// allpasses and third delays when they are in use. Each length is whole samples, so the design's
// length may differ by up to half a sample per element.
struct MeasuredLoop
{
    // The total loop time, and the half-sample-per-element rounding allowed when comparing it to
    // loopSeconds.
    double seconds = 0.0, tolerance = 0.0;
};

MeasuredLoop loopFromElements (const orv::ReverbTank& t)
{
    std::vector<float> lengths;
    for (int k = 0; k < 2; ++k)
    {
        lengths.insert (lengths.end(), { t.tankModAllpass[k].delaySamples, t.tankDelayACenter[k], t.tankAllpassB[k].delaySamples,
                                         t.tankAllpassC[k].delaySamples, t.tankAllpassD[k].delaySamples, t.tankDelayBCenter[k] });
        // The post allpasses count only while their amount is positive, and the third delay only
        // while extraDelayMs is positive.
        if (t.postAllpassAmount > 0.0f)
            lengths.insert (lengths.end(), { t.postAllpass1[k].delaySamples, t.postAllpass2[k].delaySamples });
        if (t.extraDelayMs > 0.0f)
            lengths.push_back (t.tankDelayCSamples[k]);
    }
    MeasuredLoop loop;
    for (float n : lengths)
        loop.seconds += n / t.sampleRate;
    // For example, 16 elements at 48 kHz allow 8 samples, about 0.167 ms.
    loop.tolerance = 0.5 * static_cast<double> (lengths.size()) / t.sampleRate;
    return loop;
}

// Together the two sets cover cluster taps 0 to 23, each exactly once. The tests expect set A taps
// to be positive and set B taps to be negative.
constexpr int kSetA[14] = { 0, 1, 2, 3, 7, 11, 12, 13, 14, 15, 16, 17, 19, 23 };
constexpr int kSetB[10] = { 4, 5, 6, 8, 9, 10, 18, 20, 21, 22 };
} // namespace

// ---- applyGeometry ----

TEST (ReverbTankGeometry, AllpassGainsFollowTheDiffusionSettings)
{
    // decay, mod, inner, post -> mod allpass, B, C/D, post allpasses (worked by hand).
    const struct
    {
        float decay, mod, inner, post;
        float gMod, gB, gInner, gPost;
    } cases[] = {
        { 0.35f, 0.0f, 0.0f, 0.0f, 0.40f, 0.35f, 0.35f, 0.0f },  { 0.88f, 0.0f, 0.0f, 0.5f, 0.90f, 0.88f, 0.88f, 0.44f },
        { 0.5f, 0.95f, 0.7f, 1.0f, 0.90f, 0.50f, 0.70f, 0.50f }, { 0.2f, 0.3f, 0.95f, 0.25f, 0.30f, 0.20f, 0.90f, 0.05f },
    };
    // Worked values from the table: the post gain is post × decay (0.5 × 0.88 = 0.44), and every
    // value above 0.9 appears as 0.90.
    for (const auto& c : cases)
    {
        auto t = makeTank();
        t->decayDiffusion = c.decay;
        t->modDiffusion = c.mod;
        t->innerDiffusion = c.inner;
        t->postAllpassAmount = c.post;
        t->prepare (kRate);
        for (int k = 0; k < 2; ++k)
        {
            EXPECT_FLOAT_EQ (t->tankModAllpass[k].gain, c.gMod) << c.decay;
            EXPECT_FLOAT_EQ (t->tankAllpassB[k].gain, c.gB) << c.decay;
            EXPECT_FLOAT_EQ (t->tankAllpassC[k].gain, c.gInner) << c.decay;
            EXPECT_FLOAT_EQ (t->tankAllpassD[k].gain, c.gInner) << c.decay;
            EXPECT_FLOAT_EQ (t->postAllpass1[k].gain, c.gPost) << c.decay;
            EXPECT_FLOAT_EQ (t->postAllpass2[k].gain, c.gPost) << c.decay;
        }
    }
}

TEST (ReverbTankGeometry, SkewAndScalesSetTheAllpassLengths)
{
    auto t = makeTank();
    t->allpassSkew = 1.0f;
    t->modAllpassScale = 1.2f;
    t->decayAllpassScale = 1.1f;
    t->innerAllpassScale = 0.8f;
    t->prepare (kRate);
    // (base + slope) * scale ms at 48 samples per ms, rounded: e.g. (22.58 - 0.91) * 1.2 * 48 = 1248.19.
    const float expected[8] = { 1248.0f, 1653.0f, 3010.0f, 4493.0f, 649.0f, 698.0f, 346.0f, 423.0f };
    // Each allpass length is compared exactly, so a change in rounding or slope would show up
    // here.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (tankAllpasses (*t, i)->delaySamples, expected[i]) << i;
}

TEST (ReverbTankGeometry, LoopLengthCountsThePostAllpassesAndTheThirdDelay)
{
    // Half size, with post allpasses and a 20 ms third delay, so every optional element counts
    // towards the loop.
    auto t = makeTank();
    t->sizeScale = 0.5f;
    t->postAllpassAmount = 0.3f;
    t->extraDelayMs = 20.0f;
    t->prepare (kRate);
    const auto loop = loopFromElements (*t);
    // The stored loop time must match the sum of the element lengths within their rounding
    // tolerance.
    EXPECT_NEAR (t->loopSeconds, loop.seconds, loop.tolerance);
    EXPECT_EQ (t->tankDelayCSamples[0], 480.0f); // 20 ms * 0.5
    EXPECT_EQ (t->tankDelayCSamples[1], 546.0f); // 545.76
    EXPECT_EQ (t->postAllpass1[0].delaySamples, 99.0f);  // 4.13 * 0.5 * 48 = 99.12
    EXPECT_EQ (t->postAllpass1[1].delaySamples, 153.0f); // 152.88
    EXPECT_EQ (t->postAllpass2[0].delaySamples, 670.0f); // 669.84
    EXPECT_EQ (t->postAllpass2[1].delaySamples, 808.0f); // 808.08
    EXPECT_EQ (t->tankDelayBCenter[1], 2551.0f);         // 0.5 * 48000 * 0.10628 = 2550.72
}

TEST (ReverbTankGeometry, UnchangedInputsDoNothingAndAChangeRedoesEverything)
{
    auto t = preparedTank();
    // Derived members written by hand survive a call with unchanged inputs.
    t->tankModAllpass[0].delaySamples = 7.0f;
    // Hand-written sentinels in derived members, to show a call with unchanged inputs writes
    // nothing.
    t->outputTapSamples[3] = 11.0f;
    t->loopSeconds = 0.125f;
    t->applyGeometry();
    EXPECT_EQ (t->tankModAllpass[0].delaySamples, 7.0f);
    EXPECT_EQ (t->outputTapSamples[3], 11.0f);
    EXPECT_EQ (t->loopSeconds, 0.125f);

    // Any input change recomputes all of them, and the decay design follows the new loop length.
    t->extraDelayMs = 10.0f;
    t->applyGeometry();
    // With size 1 the lengths return to full scale: 22.58 ms × 48 = 1083.84, rounded to 1084.
    EXPECT_EQ (t->tankModAllpass[0].delaySamples, std::round (22.58f * 48.0f));
    EXPECT_NEAR (t->outputTapSamples[3], 67.07f * 48.0f, 1e-2f);
    const auto loop = loopFromElements (*t);
    EXPECT_NEAR (t->loopSeconds, loop.seconds, loop.tolerance);
    // A tank built from scratch with the same input must give bit-identical decay coefficients.
    // This shows applyGeometry redesigned the decay for the new loop.
    auto reference = makeTank();
    reference->extraDelayMs = 10.0f;
    reference->prepare (kRate);
    EXPECT_EQ (t->loopGain, reference->loopGain);
    EXPECT_EQ (t->bassA0, reference->bassA0);
}

TEST (ReverbTankGeometry, SizeChangeMovesTheInjectionReadsAndKeepsLineContents)
{
    auto t = makeTank();
    t->injectAmount = 0.5f;
    t->injectSpanMs = 40.0f;
    t->prepare (kRate);
    tanktest::Noise noise;
    for (int i = 0; i < 20000; ++i)
    {
        float l, r;
        t->process (noise.next(), l, r);
    }
    // Copies of delay-line contents, to show that a resize moves only the read positions and does
    // not clear the lines.
    const std::vector<float> lineA = t->tankDelayA[0].samples();
    const std::vector<float> apB = t->tankAllpassB[1].line.samples();
    const float offset = t->injectOffsetMs[10];

    t->sizeScale = 0.5f;
    t->applyGeometry();
    // Injection offsets scale with size, so tap 10's offset halves and its read is re-rounded at
    // the predelay.
    EXPECT_FLOAT_EQ (t->injectOffsetMs[10], 0.5f * offset);
    EXPECT_EQ (t->injectReadSamples[10], samplesAt48k (static_cast<double> (t->injectOffsetMs[10]) + t->preDelayMs));
    EXPECT_EQ (t->tankDelayA[0].samples(), lineA);
    EXPECT_EQ (t->tankAllpassB[1].line.samples(), apB);
}

TEST (ReverbTankGeometry, UnchangedInputsDoNotRecomputeCoefficients)
{
    auto t = preparedTank();
    const float gain = t->loopGain;
    // The decay change alone does not alter any geometry input, so applyGeometry leaves the loop
    // gain as it was.
    t->decaySeconds = 9.0f; // not applied: applyGeometry returns at once
    t->applyGeometry();
    EXPECT_EQ (t->loopGain, gain);
    // updateCoefficients applies the new decay time directly.
    t->updateCoefficients();
    EXPECT_NE (t->loopGain, gain);
}

TEST (ReverbTankGeometry, HalfSizeHalvesTankLengthsNotEarlyAllpasses)
{
    auto full = preparedTank();
    auto half = makeTank();
    half->sizeScale = 0.5f;
    half->prepare (kRate);
    // Full-size references: 22.58 ms gives 1084 samples, 89.24 ms gives 4284 (from 4283.52), and
    // 0.14962 s gives 7182 (from 7181.76).
    EXPECT_EQ (full->tankModAllpass[0].delaySamples, std::round (22.58f * 48.0f));
    EXPECT_EQ (full->tankAllpassB[1].delaySamples, std::round (89.24f * 48.0f));
    EXPECT_EQ (full->tankDelayACenter[0], std::round (0.14962 * 48000.0));
    EXPECT_NEAR (full->outputTapSamples[8], 121.87f * 48.0f, 1e-2f);
    for (int k = 0; k < 2; ++k)
    {
        EXPECT_NEAR (half->tankModAllpass[k].delaySamples, 0.5f * full->tankModAllpass[k].delaySamples, 1.0f);
        EXPECT_NEAR (half->tankAllpassB[k].delaySamples, 0.5f * full->tankAllpassB[k].delaySamples, 1.0f);
        EXPECT_NEAR (half->tankDelayACenter[k], 0.5f * full->tankDelayACenter[k], 1.0f);
        EXPECT_NEAR (half->tankDelayBCenter[k], 0.5f * full->tankDelayBCenter[k], 1.0f);
    }
    for (int j = 0; j < 14; ++j)
        EXPECT_NEAR (half->outputTapSamples[j], 0.5f * full->outputTapSamples[j], 1e-2f);
    // The early and field allpasses keep their lengths at any size, while the input allpasses
    // scale with it.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (half->earlyAllpass[i].delaySamples, full->earlyAllpass[i].delaySamples);
        EXPECT_EQ (half->earlyFieldAllpass[i].delaySamples, full->earlyFieldAllpass[i].delaySamples);
        EXPECT_NEAR (half->inputAllpass[i].delaySamples, 0.5f * full->inputAllpass[i].delaySamples, 1.0f);
    }
    // The half-size loop is exactly half the full loop.
    EXPECT_FLOAT_EQ (full->loopSeconds, 0.78064f);
    EXPECT_FLOAT_EQ (half->loopSeconds, 0.39032f);
}

// ---- updateDiffusion ----

TEST (ReverbTankDiffusion, GainsAndLengths)
{
    auto t = makeTank();
    t->diffusion = 0.5f;
    t->inputDiffusionScale = 0.8f;
    t->sizeScale = 0.5f;
    t->prepare (kRate);
    // gi = (0.48 * 0.5 + 0.085) * 0.8 = 0.26; input lengths scale with size, the early ones do not.
    const float inputGain[4] = { 0.195f, 0.195f, 0.1625f, 0.1625f };
    // The gains show the first two input allpasses at 0.75 × gi and the last two at 0.625 × gi;
    // for example, 0.26 × 0.625 = 0.1625.
    const float inputLength[4] = { 114.0f, 86.0f, 306.0f, 223.0f };
    const float earlyLength[4] = { 111.0f, 234.0f, 129.0f, 208.0f };
    const float fieldLength[4] = { 93.0f, 104.0f, 164.0f, 182.0f };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ (t->inputAllpass[i].gain, inputGain[i]) << i;
        EXPECT_EQ (t->inputAllpass[i].delaySamples, inputLength[i]) << i;
        EXPECT_FLOAT_EQ (t->earlyAllpass[i].gain, 0.31f) << i;
        EXPECT_EQ (t->earlyAllpass[i].delaySamples, earlyLength[i]) << i;
        EXPECT_FLOAT_EQ (t->earlyFieldAllpass[i].gain, 0.31f) << i;
        EXPECT_EQ (t->earlyFieldAllpass[i].delaySamples, fieldLength[i]) << i;
    }
}

TEST (ReverbTankDiffusion, RecomputesOnlyWhenAnInputChanged)
{
    auto t = preparedTank();
    // A sentinel gain survives updateDiffusion when no input has changed.
    t->inputAllpass[2].gain = 0.01f;
    t->updateDiffusion();
    EXPECT_EQ (t->inputAllpass[2].gain, 0.01f);

    t->inputDiffusionScale = 0.5f;
    t->updateDiffusion();
    // 0.48 × 0.99 + 0.085 = 0.5602, then × 0.5 × 0.625 gives 0.1750625.
    EXPECT_FLOAT_EQ (t->inputAllpass[2].gain, 0.1750625f); // (0.48 * 0.99 + 0.085) * 0.5 * 0.625, by hand

    // A new rate recomputes the lengths.
    t->prepare (44100.0);
    // 4.87 ms at 44.1 kHz is 214.77 samples, which rounds to 215.
    EXPECT_EQ (t->earlyAllpass[1].delaySamples, std::round (4.87f * 44.1f));
}

// ---- updateInjection ----

TEST (ReverbTankInjection, OffsetsSpreadOverTheSpanWithTheJitterTable)
{
    auto t = makeTank();
    t->injectAmount = 0.5f;
    t->injectSpanMs = 40.0f;
    t->prepare (kRate);
    // Offset i is span × (i + 0.5 + jitter) / 24. For tap 0 that is 40 × 0.61 / 24 ≈ 1.017 ms.
    EXPECT_NEAR (t->injectOffsetMs[0], 40.0 * (0.5 + 0.11) / 24.0, 1e-5);
    EXPECT_NEAR (t->injectOffsetMs[5], 40.0 * (5.5 - 0.44) / 24.0, 1e-5);
    EXPECT_NEAR (t->injectOffsetMs[14], 40.0 * (14.5 + 0.45) / 24.0, 1e-5);
    EXPECT_NEAR (t->injectOffsetMs[23], 40.0 * (23.5 + 0.05) / 24.0, 1e-5);

    // The span follows the size only when sizes scale times.
    t->sizeScale = 0.5f;
    // Half size halves the effective span to 20 ms.
    t->applyGeometry();
    EXPECT_NEAR (t->injectOffsetMs[23], 20.0 * (23.5 + 0.05) / 24.0, 1e-5);
    t->sizeScalesTimes = false;
    // With sizeScalesTimes off, the full 40 ms span comes back, regardless of sizeScale.
    t->updateInjection();
    EXPECT_NEAR (t->injectOffsetMs[23], 40.0 * (23.5 + 0.05) / 24.0, 1e-5);
}

TEST (ReverbTankInjection, BalancedSetsHaveOppositeSignsAndTheShapePeaksAtR)
{
    auto t = preparedTank();
    t->injectSpanMs = 30.0f;
    for (float a : { 0.3f, 0.6f, 1.0f })
    {
        t->injectAmount = a;
        t->updateInjection();
        for (int i : kSetA)
            EXPECT_GT (t->injectGain[i], 0.0f) << a << " tap " << i;
        for (int i : kSetB)
            EXPECT_LT (t->injectGain[i], 0.0f) << a << " tap " << i;
        // Before balancing, x^k e^(-(k/r) x) peaks at x = r = 0.6 a + 0.2: the set-A taps around it are the largest.
        int loudest = kSetA[0];
        for (int i : kSetA)
            if (t->injectGain[i] > t->injectGain[loudest])
                loudest = i;
        // The loudest set-A tap's position as a fraction of the 30 ms span; at amount 0.6, the
        // expected peak lies at 0.56.
        const double x = t->injectOffsetMs[loudest] / 30.0;
        EXPECT_NEAR (x, 0.6 * a + 0.2, 0.15) << a;
    }
}

TEST (ReverbTankInjection, UnchangedInputsDoNothing)
{
    auto t = makeTank();
    t->injectAmount = 0.4f;
    t->injectSpanMs = 25.0f;
    t->prepare (kRate);
    // Sentinels that survive an updateInjection call with unchanged inputs.
    t->injectGain[3] = 9.0f;
    t->injectDirectGain = 0.5f;
    t->updateInjection();
    EXPECT_EQ (t->injectGain[3], 9.0f);
    EXPECT_EQ (t->injectDirectGain, 0.5f);
    t->injectSpanMs = 26.0f;
    t->updateInjection();
    EXPECT_NE (t->injectGain[3], 9.0f);
    // For amount 0.4 the direct level lies on the line from -3 dB at 0.25 to -20 dB at 0.5, giving
    // -3 − 10.2 = -13.2 dB.
    EXPECT_NEAR (t->injectDirectGain, std::pow (10.0, (-3.0 - 17.0 * 0.15 / 0.25) / 20.0), 1e-6);
}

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
        EXPECT_NEAR (t->injectDirectGain, std::pow (10.0, c.db / 20.0), 1e-5) << c.amount;
    }
}

TEST (ReverbTankInjection, BelowThresholdHasNoOffsets)
{
    auto t = preparedTank();
    t->injectSpanMs = 50.0f;
    // 8/255 is below the activity threshold, so every offset stays at zero.
    t->injectAmount = 8.0f / 255.0f;
    t->updateInjection();
    for (float ms : t->injectOffsetMs)
        EXPECT_EQ (ms, 0.0f);
}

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
        // The direct gain and the 24 cluster gains together keep both unit power and unit sum at
        // every amount.
        EXPECT_NEAR (power, 1.0, 1e-5) << a;
        EXPECT_NEAR (sum, 1.0, 1e-4) << a;
        for (int i = 0; i < 24; ++i)
            EXPECT_NEAR (t->injectOffsetMs[i], 40.0f * t->sizeScale * (static_cast<float> (i) + 0.5f) / 24.0f, 40.0f * 0.46f / 24.0f);
    }
}

// ---- refreshInjectRead ----

TEST (ReverbTankReadPositions, PredelayOffsetDirectTapAndCluster)
{
    auto t = makeTank();
    t->preDelayMs = 20.01f;
    t->preDelayOffsetMs = 10.0f;
    t->directTapMs = 5.0f;
    t->sizeScale = 0.5f;
    t->injectAmount = 0.5f;
    t->injectSpanMs = 40.0f;
    t->prepare (kRate);
    // 20.01 × 48 = 960.48 and 30.01 × 48 = 1440.48 are kept fractional, unlike the rounded direct
    // and cluster reads.
    EXPECT_NEAR (t->preDelaySamples, 960.48f, 1e-3f);       // not rounded
    EXPECT_NEAR (t->preDelayOffsetSamples, 1440.48f, 1e-3f); // 30.01 ms, not rounded
    EXPECT_EQ (t->directTapSamples, 1080.0f);                // (5 * 0.5 + 20.01) * 48 = 1080.48
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ (t->injectReadSamples[i], samplesAt48k (static_cast<double> (t->injectOffsetMs[i]) + 20.01f + 10.0)) << i;

    // Reads never go below one sample.
    t->preDelayMs = 0.0f;
    t->preDelayOffsetMs = 0.0f;
    // With zero predelay and zero offset, both reads are raised to one sample.
    t->refreshInjectRead();
    EXPECT_EQ (t->preDelaySamples, 1.0f);
    EXPECT_EQ (t->preDelayOffsetSamples, 1.0f);
}

TEST (ReverbTankReadPositions, FollowNewInjectionOffsetsEvenWithAnUnchangedPredelay)
{
    auto t = makeTank();
    t->injectAmount = 0.5f;
    t->injectSpanMs = 40.0f;
    t->prepare (kRate);
    // Unchanged inputs: a position written by hand survives.
    t->preDelaySamples = 5.0f;
    t->refreshInjectRead();
    EXPECT_EQ (t->preDelaySamples, 5.0f);
    // New offsets from updateInjection move the cluster reads.
    const float before = t->injectReadSamples[20];
    t->injectSpanMs = 80.0f;
    t->updateInjection();
    // updateInjection refreshes the cluster reads itself, so doubling the span moves tap 20 later.
    EXPECT_EQ (t->injectReadSamples[20], samplesAt48k (static_cast<double> (t->injectOffsetMs[20]) + t->preDelayMs));
    EXPECT_GT (t->injectReadSamples[20], before);
    // The refresh also rewrites the predelay read from preDelayMs, replacing the hand-written 5.
    EXPECT_EQ (t->preDelaySamples, t->preDelayMs * 48.0f);
}
