// Effects engine: input conditioning, echo, voice layout and levels, jump crossfades, the rotating
// mode, allocation and robustness.
#include "dsp/EffectsEngine.h"
#include "AllocationCounter.h"
#include "TankTestHelpers.h"
#include "dsp/DspConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

using tanktest::kRate;
using tanktest::Noise;

namespace
{
using orv::kTwoPi;
// Output level reference of the voice sum.
constexpr double kReference = 5.7356;
// Pure delays of the two diffuser chains at 48 kHz with diffusion 0 (59 + 188 + 503, 41 + 131 + 357).
constexpr int kLeftChainDelay = 750;
constexpr int kRightChainDelay = 529;

std::unique_ptr<orv::EffectsEngine> makeEngine()
{
    return std::make_unique<orv::EffectsEngine>();
}

float newest (const orv::DelayLine& line)
{
    return line.readInteger (1);
}

// A chorus: spread voices that wander.
void setChorus (orv::EffectsEngine& e, int voices)
{
    e.lengthMs = 100.0f;
    e.wanderMs = 20.0f;
    e.voiceCount = voices;
}
} // namespace

TEST (EffectsEngine, PrepareSizesLinesAndDiffusersAt48k)
{
    auto e = makeEngine();
    e->highPassHz[1] = 1000.0f;
    e->prepare (kRate);
    EXPECT_EQ (e->lineLength, 96000 + 64);
    EXPECT_EQ (e->voiceLine[0].size(), 96064);
    EXPECT_EQ (e->voiceLine[1].size(), 96064);
    EXPECT_EQ (e->feedbackLine.size(), 96064);
    // kApMs times 48 samples per ms, each within 0.001 of a whole number.
    const int expected[6] = { 59, 188, 503, 41, 131, 357 };
    for (int j = 0; j < 6; ++j)
        EXPECT_EQ (e->diffuser[j].size(), static_cast<std::size_t> (expected[j])) << j;
    EXPECT_NEAR (e->powerCoef, 1.0 / 480.0 - 0.5 / (480.0 * 480.0), 1e-8); // 10 ms follower
    EXPECT_EQ (e->highPassCoef[0], 0.0f);
    EXPECT_NEAR (e->highPassCoef[1], 0.122694, 1e-6); // 1 - exp (-2 pi / 48)
    EXPECT_FALSE (e->voicesValid);                    // no spread and no wander: nothing to draw
    EXPECT_TRUE (e->spinMode);
}

TEST (EffectsEngine, UnpreparedOrTinyRatesAreSafe)
{
    auto e = makeEngine();
    e->updateVoices();
    e->reset();
    float l = 1.0f, r = 1.0f;
    e->process (0.5f, -0.5f, l, r);
    EXPECT_EQ (l, 0.0f);
    EXPECT_EQ (r, 0.0f);

    // Rates at which the short diffusers round to no samples at all.
    for (double rate : { 0.0, 100.0, 1000.0 })
    {
        auto t = makeEngine();
        setChorus (*t, 40);
        t->feedbackLevel = 0.9f;
        t->diffusion = 0.9f;
        t->prepare (rate);
        for (const auto& d : t->diffuser)
            EXPECT_GE (d.size(), 1u) << rate;
        Noise noise;
        for (int i = 0; i < 20000; ++i)
        {
            t->process (noise.next(), noise.next(), l, r);
            ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << rate << " sample " << i;
        }
    }
}

// With diffusion 0 each chain is a pure delay, so the voice lines show the blended input directly.
TEST (EffectsEngine, MonoAmountBlendsOrSwapsTheSides)
{
    struct Case
    {
        float monoAmount;
        float fromLeft[2]; // share of the left input in the left and right line
        float fromRight[2];
    };
    const Case cases[] = {
        { 0.0f, { 1.0f, 0.0f }, { 0.0f, 1.0f } },
        { 0.5f, { 0.5f, 0.5f }, { 0.5f, 0.5f } },
        { 1.0f, { 0.0f, 1.0f }, { 1.0f, 0.0f } },
    };
    constexpr int kSamples = 3000;
    for (const auto& c : cases)
    {
        auto e = makeEngine();
        e->monoAmount = c.monoAmount;
        e->prepare (kRate);
        Noise a, b { 0x0BADF00Du };
        std::vector<float> inL, inR;
        float l, r;
        for (int i = 0; i < kSamples; ++i)
        {
            inL.push_back (a.next());
            inR.push_back (b.next());
            e->process (inL.back(), inR.back(), l, r);
        }
        const int delay[2] = { kLeftChainDelay, kRightChainDelay };
        for (int side = 0; side < 2; ++side)
            for (int k = 0; k + delay[side] < kSamples; ++k)
            {
                const float expected = c.fromLeft[side] * inL[k] + c.fromRight[side] * inR[k];
                ASSERT_NEAR (e->voiceLine[side].sample (k + delay[side]), expected, 1e-6)
                    << c.monoAmount << " side " << side << " sample " << k;
            }
    }
}

TEST (EffectsEngine, HighPassActsOnItsOwnSide)
{
    EXPECT_EQ (orv::EffectsEngine::highPassCoefficient (0.0f, kRate), 0.0f);
    EXPECT_EQ (orv::EffectsEngine::highPassCoefficient (1000.0f, 0.0), 0.0f);

    auto e = makeEngine();
    e->highPassHz[0] = 1000.0f;
    e->prepare (kRate);
    float l, r;
    for (int i = 0; i < 48000; ++i)
        e->process (1.0f, 1.0f, l, r);
    EXPECT_NEAR (newest (e->voiceLine[0]), 0.0f, 1e-6); // DC removed on the left only
    EXPECT_NEAR (newest (e->voiceLine[1]), 1.0f, 1e-6);

    // At the Nyquist frequency one stage s += c (x - s), y = x - s passes 2 (1 - c) / (2 - c).
    const double c = 1.0 - std::exp (-kTwoPi * 1000.0 / kRate);
    const double stage = 2.0 * (1.0 - c) / (2.0 - c);
    float peak = 0.0f;
    for (int i = 0; i < 4800; ++i)
    {
        e->process ((i & 1) != 0 ? 1.0f : -1.0f, 0.0f, l, r);
        if (i > 4000)
            peak = std::max (peak, std::abs (newest (e->voiceLine[0])));
    }
    EXPECT_NEAR (peak, stage * stage, 1e-4);
}

TEST (EffectsEngine, FirstEchoLandsAtTheFeedbackDelay)
{
    struct Case
    {
        float feedbackMs;
        int echoAt; // samples at 48 kHz
    };
    // 0 ms selects the fixed 2.104 ms (100.992 samples, mostly the sample 101 back).
    for (const Case c : { Case { 0.0f, 101 }, Case { 10.0f, 480 }, Case { 250.0f, 12000 } })
    {
        auto e = makeEngine();
        e->feedbackLevel = 0.5f;
        e->feedbackMs = c.feedbackMs;
        e->prepare (kRate);
        float l, r;
        for (int i = 0; i < c.echoAt + 200; ++i)
            e->process (i == 0 ? 1.0f : 0.0f, i == 0 ? 1.0f : 0.0f, l, r);
        const auto echo = e->feedbackLine.samples();
        EXPECT_EQ (echo[0], 1.0f);
        int first = 1;
        while (first < c.echoAt + 200 && std::abs (echo[first]) < 0.1f)
            ++first;
        EXPECT_EQ (first, c.echoAt) << c.feedbackMs;
        EXPECT_NEAR (echo[first], 0.5f, 1e-3) << c.feedbackMs;
    }
}

// The normalised output power is the reference level squared times the input power, whatever the
// slope of the voice levels. Voices at distinct delays add in power on white noise; voices of one side
// at (nearly) the same delay add in amplitude on low sines.
TEST (EffectsEngine, OutputPowerDoesNotDependOnSlope)
{
    struct Case
    {
        int voices;
        float lengthMs; // 38: whole samples between pairs at 48 kHz
        float wanderMs; // 0.1: offsets of a fraction of a sample, drift common to a side
        bool coherent;
    };
    const Case cases[] = {
        { 1, 38.0f, 0.0f, false },  { 4, 38.0f, 0.0f, false }, { 8, 38.0f, 0.0f, false },
        { 40, 38.0f, 0.0f, false }, { 8, 0.0f, 0.1f, true },   { 40, 0.0f, 0.1f, true },
    };
    for (const Case c : cases)
        for (float slope : { 0.0f, 128.0f, 255.0f })
        {
            auto e = makeEngine();
            e->voiceCount = c.voices;
            e->lengthMs = c.lengthMs;
            e->wanderMs = c.wanderMs;
            e->slope = slope;
            e->spin = 0.0f; // rare jumps with long fades
            e->prepare (kRate);
            Noise a, b { 0x13579BDFu };
            double in = 0.0, out = 0.0;
            float l, r;
            for (int i = 0; i < 240000; ++i)
            {
                const float x = c.coherent ? static_cast<float> (std::sin (kTwoPi * 50.0 * i / kRate)) : a.next();
                const float y = c.coherent ? static_cast<float> (std::sin (kTwoPi * 70.0 * i / kRate)) : b.next();
                e->process (x, y, l, r);
                if (i >= 48000)
                {
                    in += 0.5 * (static_cast<double> (x) * x + static_cast<double> (y) * y);
                    out += static_cast<double> (l) * l + static_cast<double> (r) * r;
                }
            }
            EXPECT_NEAR (out / in / (kReference * kReference), 1.0, 0.03)
                << c.voices << " voices, coherent " << c.coherent << ", slope " << slope;
        }
}

TEST (EffectsEngine, FewerThanThreeVoicesHaveNoSpacing)
{
    for (int voices : { 1, 2, 3 })
    {
        auto e = makeEngine();
        e->voiceCount = voices;
        e->lengthMs = 10.0f;
        e->wanderMs = 5.0f;
        e->prepare (kRate);
        // Three voices: the pair spacing is the whole length (480 samples).
        const float spacing = voices == 3 ? 480.0f : 0.0f;
        EXPECT_EQ (e->voiceSpacing, spacing) << voices;
        // Voices 0 and 1 share the first delay, voice 2 sits one pair spacing of two steps later.
        for (int i = 0; i < voices; ++i)
            EXPECT_FLOAT_EQ (e->voices.baseDelay[i], i < 2 ? 0.0f : 2.0f * spacing) << voices << " voice " << i;
        EXPECT_TRUE (std::isfinite (e->outNorm));
        EXPECT_TRUE (std::isfinite (e->jumpSpan));
        EXPECT_EQ (e->wanderRange, 240.0f) << voices; // 5 ms: four spacings are more than that
    }
}

// readVoice driven directly on a prepared line: one voice in the middle of a jump from offset
// 1000 to a second read, with the crossfade position held by the fade counter.
class EffectsCrossfade : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine->prepare (kRate);
        engine->fadeSamples = 1000;
    }

    // Output power over input power, with the crossfade position a.
    template <typename Source>
    double powerRatio (float a, float nextOffset, Source source)
    {
        // Voice 0 reads the left line at its offsets alone (its pair's delay is 0, no drift).
        auto& v = engine->voices;
        v.offset[0] = 1000.0f;
        v.nextOffset[0] = nextOffset;
        v.fadeRemaining[0] = static_cast<int> (std::lround (1000.0 * (1.0 - a)));
        v.powerNow[0] = v.powerNext[0] = v.powerCross[0] = 0.0f;
        double in = 0.0, out = 0.0;
        for (int i = 0; i < 60000; ++i)
        {
            const float x = source (i);
            engine->voiceLine[0].write (x);
            const float y = engine->readVoice (0, 0.0f);
            if (i >= 10000)
            {
                in += static_cast<double> (x) * x;
                out += static_cast<double> (y) * y;
            }
        }
        return out / in;
    }

    std::unique_ptr<orv::EffectsEngine> engine = makeEngine();
};

TEST_F (EffectsCrossfade, UncorrelatedReadsKeepTheirPower)
{
    // Unnormalised, a mix of two independent equal-power signals has a^2 + b^2 of their power
    // (one half at the midpoint).
    for (float a : { 0.1f, 0.25f, 0.5f, 0.75f })
    {
        Noise noise;
        EXPECT_NEAR (powerRatio (a, 3000.0f, [&] (int) { return noise.next(); }), 1.0, 0.05) << a;
    }
}

TEST_F (EffectsCrossfade, CancellingReadsAreBoostedAtMostFourTimes)
{
    // A sine with a period of 100 samples read 50 samples apart: the new read is the old one negated,
    // so the mix is (b - a) times the old read and full power needs a gain of 1 / |b - a|.
    for (float a : { 0.1f, 0.3f, 0.4f, 0.45f, 0.5f })
    {
        const double spread = std::abs (1.0 - 2.0 * a);
        const double amplitude = spread * std::min (4.0, 1.0 / spread);
        const double ratio = powerRatio (a, 1050.0f, [] (int i) { return std::sin (kTwoPi * i / 100.0); });
        EXPECT_NEAR (ratio, amplitude * amplitude, 1e-3) << a;
    }
}

TEST (EffectsEngine, NoSpreadAndNoWanderTurnsTheVoicesWithTheRotor)
{
    auto e = makeEngine();
    e->voiceCount = 2;
    e->prepare (kRate);
    ASSERT_TRUE (e->spinMode);
    // Both voices have level 1, one per side: the output is the reference over sqrt 2 times the
    // cosine of the voice's phase, 0 on the left and pi plus a fortieth of a turn on the right.
    const double level = kReference / std::sqrt (2.0);
    const double phaseR = kTwoPi / 40.0 + kTwoPi / 2.0;
    float l, r;
    int checked = 0;
    for (int i = 0; i < 96000; ++i)
    {
        e->process (1.0f, 1.0f, l, r);
        // Once the line holds DC, away from the jump crossfades (both reads equal, no level change).
        if (i < 2000 || e->voices.fadeRemaining[0] > 0 || e->voices.fadeRemaining[1] > 0)
            continue;
        const double c = e->rotor[0], s = e->rotor[1];
        ASSERT_NEAR (l, level * c, 1e-4) << i;
        ASSERT_NEAR (r, level * (c * std::cos (phaseR) - s * std::sin (phaseR)), 1e-4) << i;
        ++checked;
    }
    EXPECT_GT (checked, 20000);
}

TEST (EffectsEngine, RotorStaysOnTheUnitCircleAndTurnsAtItsRate)
{
    for (float spin : { 0.0f, 30.0f, 200.0f })
    {
        auto e = makeEngine();
        e->voiceCount = 1;
        e->spin = spin;
        e->prepare (kRate);
        ASSERT_TRUE (e->spinMode);
        float l, r, worst = 0.0f;
        for (int i = 1; i <= 10000000; ++i)
        {
            e->process (0.0f, 0.0f, l, r);
            worst = std::max (worst, std::abs (std::hypot (e->rotor[0], e->rotor[1]) - 1.0f));
            if (i == 48000 && spin == 30.0f)
            {
                // One voice turns at 2^(30/8) * 0.01765 * 40 = 9.4987 turns per second.
                const double turn = kTwoPi * std::pow (2.0, 30.0 / 8.0) * 0.01765 * 40.0;
                EXPECT_NEAR (e->rotor[0], std::cos (turn), 1e-3);
                EXPECT_NEAR (e->rotor[1], std::sin (turn), 1e-3);
            }
        }
        EXPECT_LT (worst, 1e-4f) << spin;
    }
}

TEST (EffectsEngine, OffsetsAreDrawnOncePerReset)
{
    auto e = makeEngine();
    setChorus (*e, 8);
    e->prepare (kRate);
    ASSERT_TRUE (e->voicesValid);
    // 100 ms over 6 pair steps: 800 samples; wander 960 samples, less than four spacings, so the
    // range is 960 and jumps move by one pair spacing of 1600 samples.
    ASSERT_FLOAT_EQ (e->voiceSpacing, 800.0f);
    ASSERT_FLOAT_EQ (e->wanderRange, 960.0f);
    ASSERT_FLOAT_EQ (e->jumpSpan, 1600.0f);

    float smallestBase[2] = { 1e9f, 1e9f };
    for (int i = 0; i < e->voiceCount; ++i)
    {
        const float base = e->voices.jumpBase[i], offset = e->voices.offset[i];
        smallestBase[i & 1] = std::min (smallestBase[i & 1], base);
        EXPECT_GE (base, 0.0f) << i;
        EXPECT_LE (base, 0.2f * 960.0f) << i;
        EXPECT_GE (offset, base) << i;
        EXPECT_LE (offset, base + 1600.0f) << i;
    }
    EXPECT_EQ (smallestBase[0], 0.0f);
    EXPECT_EQ (smallestBase[1], 0.0f);

    float first[40];
    for (int i = 0; i < 40; ++i)
        first[i] = e->voices.offset[i];

    // Later layouts keep the offsets, including those reached by jumps.
    e->lengthMs = 200.0f;
    e->updateVoices();
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ (e->voices.offset[i], first[i]) << i;
    EXPECT_FLOAT_EQ (e->voices.baseDelay[2], 2.0f * 1600.0f);

    float l, r;
    for (int i = 0; i < 200000; ++i)
        e->process (0.0f, 0.0f, l, r);
    float running[40];
    int moved = 0;
    for (int i = 0; i < 40; ++i)
    {
        running[i] = e->voices.offset[i];
        moved += running[i] != first[i] ? 1 : 0;
    }
    EXPECT_GT (moved, 4);
    e->updateVoices();
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ (e->voices.offset[i], running[i]) << i;

    // A reset draws them again from the start of the sequence.
    e->lengthMs = 100.0f;
    e->reset();
    EXPECT_FALSE (e->voicesValid);
    e->updateVoices();
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ (e->voices.offset[i], first[i]) << i;
}

// Settings reached while running must not keep state of the layout before them: the drift left by
// a wandering layout glides back to 0 once there is no wander, and the voices' smallest offsets are
// those a fresh start with the new layout draws, or 0 without spread.
TEST (EffectsEngineLayoutChanges, DriftGlidesBackToZeroWithoutWander)
{
    auto e = makeEngine();
    setChorus (*e, 8);
    e->prepare (kRate);
    Noise noise;
    float l, r;
    for (int i = 0; i < 2 * static_cast<int> (kRate); ++i)
        e->process (noise.next(), noise.next(), l, r);
    const float start = std::max (std::abs (e->driftOffset[0]), std::abs (e->driftOffset[1]));
    ASSERT_GT (start, 50.0f * orv::EffectsEngine::kDriftStep);

    e->wanderMs = 0.0f;
    e->updateVoices();
    ASSERT_EQ (e->wanderRange, 0.0f);
    const int glide = static_cast<int> (1.01f * start / orv::EffectsEngine::kDriftStep) + 2;
    // Rounding of a step taken from an offset of some hundred samples.
    constexpr float kFloatSlack = 1.0e-5f;
    float previous[2] = { e->driftOffset[0], e->driftOffset[1] };
    for (int i = 0; i < glide; ++i)
    {
        e->process (noise.next(), noise.next(), l, r);
        for (int side = 0; side < 2; ++side)
        {
            ASSERT_LE (std::abs (e->driftOffset[side] - previous[side]), orv::EffectsEngine::kDriftStep + kFloatSlack);
            previous[side] = e->driftOffset[side];
        }
    }
    EXPECT_EQ (e->driftOffset[0], 0.0f);
    EXPECT_EQ (e->driftOffset[1], 0.0f);
}

TEST (EffectsEngineLayoutChanges, SmallestOffsetsFollowTheLayout)
{
    auto running = makeEngine();
    setChorus (*running, 8);
    running->prepare (kRate);
    float l, r;
    for (int i = 0; i < 20000; ++i)
        running->process (0.1f, -0.1f, l, r);

    // A new spread layout: the same smallest offsets as a fresh start with it (the same draws).
    const auto expectFreshBases = [&running] (float lengthMs, int voices) {
        auto fresh = makeEngine();
        setChorus (*fresh, voices);
        fresh->lengthMs = lengthMs;
        fresh->prepare (kRate);
        for (int i = 0; i < orv::EffectsEngine::kMaxVoices; ++i)
            ASSERT_EQ (running->voices.jumpBase[i], fresh->voices.jumpBase[i]) << lengthMs << " ms, voice " << i;
    };
    running->lengthMs = 30.0f; // spacing 240 samples, so the range is four spacings, 960 samples
    running->updateVoices();
    expectFreshBases (30.0f, 8);
    running->voiceCount = 12;
    running->updateVoices();
    expectFreshBases (30.0f, 12);

    // No spread: no smallest offset, and every voice reaches the new range at its next jump.
    running->lengthMs = 0.0f;
    running->updateVoices();
    for (float base : running->voices.jumpBase)
        ASSERT_EQ (base, 0.0f);
    for (int i = 0; i < 2 * running->jumpPeriod + running->fadeSamples; ++i)
        running->process (0.1f, -0.1f, l, r);
    for (int i = 0; i < running->voiceCount; ++i)
    {
        EXPECT_GE (running->voices.offset[i], 0.0f) << i;
        EXPECT_LE (running->voices.offset[i], orv::EffectsEngine::kWanderJumpShare * running->wanderRange) << i;
    }

    // Spread again: the draws kept from before give the fresh start's smallest offsets once more.
    running->lengthMs = 30.0f;
    running->updateVoices();
    expectFreshBases (30.0f, 12);
}

// From the slowest jumps to the fastest, every voice jumps within the new timing: the countdowns
// of the old one are stretched to it rather than left to run for tens of seconds.
TEST (EffectsEngineLayoutChanges, FasterJumpsTakeOverAtOnce)
{
    auto e = makeEngine();
    setChorus (*e, 40);
    e->spin = 0.0f;
    e->prepare (kRate);
    float l, r;
    for (int i = 0; i < 1000; ++i)
        e->process (0.1f, -0.1f, l, r);
    const int slowPeriod = e->jumpPeriod;
    e->spin = 40.0f;
    e->updateVoices();
    ASSERT_LT (e->jumpPeriod * 20, slowPeriod);

    bool jumped[orv::EffectsEngine::kMaxVoices] = {};
    for (int i = 0; i < 2 * e->jumpPeriod; ++i)
    {
        e->process (0.1f, -0.1f, l, r);
        for (int v = 0; v < 40; ++v)
            jumped[v] = jumped[v] || e->voices.fadeRemaining[v] > 0;
    }
    for (int v = 0; v < 40; ++v)
        EXPECT_TRUE (jumped[v]) << v;
}

TEST (EffectsEngine, WithoutSpreadTheOffsetsStayWithinAFifthOfTheWander)
{
    auto e = makeEngine();
    e->voiceCount = 2;
    e->wanderMs = 20.0f; // 960 samples
    e->prepare (kRate);
    ASSERT_TRUE (e->voicesValid);
    for (int i = 0; i < orv::EffectsEngine::kMaxVoices; ++i)
    {
        EXPECT_EQ (e->voices.jumpBase[i], 0.0f) << i;
        EXPECT_GE (e->voices.offset[i], 0.0f) << i;
        EXPECT_LE (e->voices.offset[i], 0.05f * 960.0f) << i;
    }
}

TEST (EffectsEngine, FirstJumpsAreSpreadOverOneJumpPeriod)
{
    auto e = makeEngine();
    setChorus (*e, 40);
    e->prepare (kRate);
    e->reset(); // now with the jump period of these settings
    e->updateVoices();
    const double period = e->jumpPeriod;
    ASSERT_GT (period, 40000.0);

    int start[40];
    std::fill (std::begin (start), std::end (start), -1);
    float l, r;
    for (int n = 1; n <= e->jumpPeriod + 1; ++n)
    {
        e->process (0.0f, 0.0f, l, r);
        for (int i = 0; i < 40; ++i)
            if (start[i] < 0 && e->voices.fadeRemaining[i] > 0)
                start[i] = n;
    }
    for (int i = 0; i < 40; ++i)
        EXPECT_NEAR (start[i], 1.0 + i * period / 40.0, 1.0) << i;
}

TEST (EffectsEngineAllocation, ProcessAndUpdatesDoNotAllocate)
{
    auto e = makeEngine();
    setChorus (*e, 40);
    e->feedbackLevel = 0.5f;
    e->diffusion = 0.7f;
    e->prepare (kRate);
    Noise noise;
    float l, r, sink = 0.0f;

    const long long before = testsupport::allocationsOnThisThread();
    for (int i = 0; i < 96000; ++i)
    {
        e->process (noise.next(), noise.next(), l, r);
        sink += l + r;
        if (i % 16000 == 8000)
        {
            e->lengthMs = static_cast<float> (i / 1000);
            e->voiceCount = 1 + (i / 997) % 40;
            e->wanderMs = i % 3 == 0 ? 0.0f : 30.0f;
            e->spin = static_cast<float> (i % 90);
            e->highPassCoef[0] = orv::EffectsEngine::highPassCoefficient (200.0f, kRate);
            e->updateVoices();
        }
        if (i == 50000)
            e->reset();
    }
    const long long after = testsupport::allocationsOnThisThread();
    EXPECT_EQ (after - before, 0);
    EXPECT_TRUE (std::isfinite (sink));
}

namespace
{
struct Extreme
{
    const char* name;
    float lengthMs;
    int voices;
    float wanderMs, spin, slope, preDelayMs, feedbackLevel, feedbackMs, diffusion, monoAmount, highPassHz, outGain;
    bool alternateSign;
};

void apply (orv::EffectsEngine& e, const Extreme& s)
{
    e.lengthMs = s.lengthMs;
    e.voiceCount = s.voices;
    e.wanderMs = s.wanderMs;
    e.spin = s.spin;
    e.slope = s.slope;
    e.preDelayMs = s.preDelayMs;
    e.feedbackLevel = s.feedbackLevel;
    e.feedbackMs = s.feedbackMs;
    e.diffusion = s.diffusion;
    e.monoAmount = s.monoAmount;
    e.outGain = s.outGain;
    e.alternateSign = s.alternateSign;
    for (int side = 0; side < 2; ++side)
    {
        e.highPassHz[side] = s.highPassHz;
        e.highPassCoef[side] = orv::EffectsEngine::highPassCoefficient (s.highPassHz, e.sampleRate);
    }
    e.updateVoices();
}

// Largest output the voice sum can give from lines holding at most lineMax: every voice at full
// crossfade boost, with the interpolation's largest gain (1.25, at half a sample) and a rotor
// weight a little above 1.
double outputBound (const orv::EffectsEngine& e, double lineMax)
{
    double gains = 0.0;
    for (int i = 0; i < std::min (e.voiceCount, 40); ++i)
        gains += std::abs (e.voices.gain[i]);
    return 4.0 * 1.25 * 1.01 * e.outNorm * e.outGain * gains * lineMax;
}

// Runs loud noise and checks every output against the bound; the settings change to `next` at switchAt.
void runBounded (orv::EffectsEngine& e, const Extreme& next, int samples, int switchAt, const char* name)
{
    double lineMax = 1e-9;
    for (const auto& line : e.voiceLine)
        for (float x : line.samples())
            lineMax = std::max (lineMax, static_cast<double> (std::abs (x)));
    Noise a, b { 0x7F4A7C15u };
    float l, r;
    for (int i = 0; i < samples; ++i)
    {
        if (i == switchAt)
            apply (e, next);
        e.process (2.0f * a.next(), 2.0f * b.next(), l, r);
        ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << name << " sample " << i;
        for (const auto& line : e.voiceLine)
            lineMax = std::max (lineMax, static_cast<double> (std::abs (newest (line))));
        const double bound = outputBound (e, lineMax);
        ASSERT_LE (std::abs (l), bound) << name << " sample " << i;
        ASSERT_LE (std::abs (r), bound) << name << " sample " << i;
    }
    EXPECT_LT (lineMax, 1000.0) << name;
}
} // namespace

TEST (EffectsEngineRobustness, ExtremeSettingsStayFiniteAndBounded)
{
    // clang-format off
    const Extreme cases[] = {
        //  name                   length voices wander spin  slope  pre   fb     fbMs   diff  mono  hp      gain  alt
        { "everything at maximum", 600.0f, 40, 100.0f, 200.0f, 255.0f, 500.0f, 0.95f, 1000.0f, 0.99f, 1.0f, 20000.0f, 4.0f, true },
        { "longest reads",         600.0f,  3, 100.0f,   0.0f, 255.0f, 500.0f, 0.95f,    0.0f, 0.99f, 0.5f,     0.0f, 4.0f, false },
        { "one voice",             600.0f,  1, 100.0f,  30.0f,   0.0f,   0.0f, 0.95f,    0.0f, 0.99f, 0.0f,     0.0f, 4.0f, false },
        { "two voices",            600.0f,  2,   0.0f, 200.0f, 255.0f,   0.0f, 0.95f,   0.01f, 0.0f,  0.3f,    20.0f, 4.0f, true },
        { "fast spin mode",          0.0f, 40,   0.0f, 200.0f, 255.0f,   0.0f, 0.95f,    0.0f, 0.99f, 0.7f,     0.0f, 4.0f, true },
        { "all zero",                0.0f,  1,   0.0f,   0.0f,   0.0f,   0.0f, 0.0f,     0.0f, 0.0f,  0.0f,     0.0f, 1.0f, false },
        { "beyond the line",      5000.0f,  3, 500.0f,  10.0f, 128.0f, 900.0f, 0.95f, 5000.0f, 0.5f,  0.5f,     0.0f, 1.0f, false },
    };
    // clang-format on
    // Each case runs into the next one half-way.
    constexpr int kCases = static_cast<int> (std::size (cases));
    for (int k = 0; k < kCases; ++k)
    {
        auto e = makeEngine();
        e->prepare (kRate);
        apply (*e, cases[k]);
        runBounded (*e, cases[(k + 1) % kCases], 480000, 240000, cases[k].name);
    }
}

// A jump timing change while voices are in long crossfades (slow spin to the fastest) must not
// leave a voice beyond the end of its new, much shorter fade: the level right after the change
// stays within the crest of the noise it renders afterwards.
TEST (EffectsEngineRobustness, ShorterFadesDuringAJumpKeepTheLevel)
{
    auto e = makeEngine();
    setChorus (*e, 40);
    e->spin = 0.0f;
    e->prepare (kRate); // voice i starts its first jump after 120 i samples, here of 3840 samples
    ASSERT_GT (e->fadeSamples, 3000);
    Noise a, b { 0x7F4A7C15u };
    float l, r;
    for (int i = 0; i < 2000; ++i)
        e->process (a.next(), b.next(), l, r);
    int fading = 0;
    for (int remaining : e->voices.fadeRemaining)
        fading += remaining > 1000 ? 1 : 0;
    ASSERT_GT (fading, 5);

    e->spin = 200.0f;
    e->updateVoices();
    ASSERT_EQ (e->fadeSamples, 1);
    double peak = 0.0, power = 0.0;
    constexpr int kAfter = 4000, kSteady = 96000;
    for (int i = 0; i < kAfter + kSteady; ++i)
    {
        e->process (a.next(), b.next(), l, r);
        if (i < kAfter)
            peak = std::max ({ peak, static_cast<double> (std::abs (l)), static_cast<double> (std::abs (r)) });
        else
            power += 0.5 * (static_cast<double> (l) * l + static_cast<double> (r) * r);
    }
    EXPECT_LT (peak, 8.0 * std::sqrt (power / kSteady));
}
