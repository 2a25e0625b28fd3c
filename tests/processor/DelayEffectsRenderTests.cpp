// The twin delay and the effects engine heard through the processor: echoes at the set times on
// the set sides, and every effects program wet, finite and bounded at its extremes.
#include "support/BufferChecks.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

juce::AudioBuffer<float> noise (int samples, float amplitude, int seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> b (2, samples);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < samples; ++i)
            b.setSample (c, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
    return b;
}

// Index of the largest magnitude of a channel within [from, to).
int peakIndex (const juce::AudioBuffer<float>& b, int channel, int from, int to)
{
    int best = from;
    for (int i = from; i < to; ++i)
        if (std::abs (b.getSample (channel, i)) > std::abs (b.getSample (channel, best)))
            best = i;
    return best;
}

float peakOf (const juce::AudioBuffer<float>& b)
{
    return std::max (b.getMagnitude (0, 0, b.getNumSamples()), b.getMagnitude (1, 0, b.getNumSamples()));
}
} // namespace

TEST (TwinDelaysMode, AnImpulseReturnsAtEachTapsTimeOnItsSide)
{
    HalcyraProcessor p;
    harness::prepare (p, kRate, kBlock);
    harness::setParam (p, "mix", 100.0f);
    harness::setParam (p, "mode", 3.0f);
    // Entering the mode seeds the delays from the reverb once; the settings below come after.
    harness::render (p, harness::silence (kBlock), kBlock);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (150);

    // Short taps with the levels and feedbacks of a factory entry whose wander is shallow and
    // slow: within the first few milliseconds it has moved the taps by less than a sample.
    const float ms[4] = { 5.0f, 8.0f, 11.0f, 14.0f };
    const float db[4] = { -6.0f, -6.0f, -15.0f, -15.0f };
    const float feedback[4] = { 0.0f, 0.0f, 73.0f, -75.0f }; // second taps recirculate, later
    for (int k = 0; k < 4; ++k)
    {
        harness::setParam (p, (juce::String ("tdDly") + juce::String (k + 1)).toRawUTF8(), ms[k]);
        harness::setParam (p, (juce::String ("tdLvl") + juce::String (k + 1)).toRawUTF8(), db[k]);
        harness::setParam (p, (juce::String ("tdFb") + juce::String (k + 1)).toRawUTF8(), feedback[k]);
    }
    harness::setParam (p, "tdPanL", 0.0f);   // main left tap to the left
    harness::setParam (p, "tdPanR", 100.0f); // main right tap to the right
    harness::setParam (p, "tdDryL", -60.0f);
    harness::setParam (p, "tdDryR", -60.0f);
    harness::setParam (p, "tdMst", 1.0f);

    const auto out = harness::render (p, harness::impulse ((int) (0.03 * kRate)), kBlock);
    ASSERT_TRUE (bufferchecks::allFinite (out));
    // The settings were not replaced by the seed from the reverb.
    EXPECT_FLOAT_EQ (p.apvts.getRawParameterValue ("tdDly4")->load(), 14.0f);
    constexpr int kTolerance = 2; // interpolation and the taps' slow wander
    const struct
    {
        int tap, channel;
    } taps[] = { { 0, 0 }, { 1, 1 }, { 2, 0 }, { 3, 1 } };
    for (const auto& t : taps)
    {
        const int expected = (int) std::lround (ms[t.tap] * 0.001 * kRate);
        const int found = peakIndex (out, t.channel, expected - 60, expected + 60);
        EXPECT_NEAR (found, expected, kTolerance) << "tap " << t.tap;
        const float level = std::abs (out.getSample (t.channel, found));
        EXPECT_GT (level, 0.1f * std::pow (10.0f, db[t.tap] / 20.0f)) << "tap " << t.tap;
        // Nothing of this tap on the other side.
        EXPECT_LT (std::abs (out.getSample (1 - t.channel, found)), 0.01f * level) << "tap " << t.tap;
    }
    // Before the first tap the wet output is silent.
    EXPECT_LT (out.getMagnitude (0, 0, 200), 1e-6f);
    EXPECT_LT (out.getMagnitude (1, 0, 200), 1e-6f);
}

TEST (EffectsPrograms, EachProgramRendersAWetSignal)
{
    for (int program = 40; program < 50; ++program)
    {
        HalcyraProcessor p;
        harness::prepare (p, kRate, kBlock);
        p.setCurrentProgram (program);
        harness::setParam (p, "solo", 1.0f); // the wet signal alone
        const auto in = noise ((int) kRate, 0.25f, program);
        const auto out = harness::render (p, in, kBlock);
        ASSERT_TRUE (bufferchecks::allFinite (out)) << program;
        const float outRms = out.getRMSLevel (0, 0, out.getNumSamples()) + out.getRMSLevel (1, 0, out.getNumSamples());
        EXPECT_GT (outRms, 0.01f) << program;
        // Not the dry input passed through.
        auto difference = out;
        for (int c = 0; c < 2; ++c)
            difference.addFrom (c, 0, in, c, 0, in.getNumSamples(), -1.0f);
        EXPECT_GT (difference.getRMSLevel (0, 0, in.getNumSamples()), 0.1f * in.getRMSLevel (0, 0, in.getNumSamples()))
            << program;
    }
}

// Every effects program with every effects control at the end of its range that stresses the
// engine most (longest spread and wander, all voices, strongest echo and diffusion) for 30 s.
class EffectsProgramsAtTheirExtremes : public ::testing::TestWithParam<int>
{
};

TEST_P (EffectsProgramsAtTheirExtremes, StayFiniteAndBoundedOverThirtySeconds)
{
    HalcyraProcessor p;
    harness::prepare (p, kRate, kBlock);
    p.setCurrentProgram (GetParam());
    const struct
    {
        const char* id;
        float value;
    } extremes[] = { { "fxLng", 500.0f }, { "fxWan", 40.0f }, { "fxNum", 40.0f }, { "fxSpn", 58.0f },
                     { "fxSlp", 255.0f }, { "fxPdl", 254.0f }, { "fxFbl", 0.0f },  { "fxFbd", 500.0f },
                     { "fxDif", 99.0f },  { "fxMon", 100.0f }, { "solo", 1.0f } };
    for (const auto& e : extremes)
        harness::setParam (p, e.id, e.value);

    float peak = 0.0f;
    constexpr int kSeconds = 30;
    for (int s = 0; s < kSeconds; ++s)
    {
        const auto out = harness::render (p, noise ((int) kRate, 0.5f, s), kBlock);
        ASSERT_TRUE (bufferchecks::allFinite (out)) << "second " << s;
        peak = std::max (peak, peakOf (out));
    }
    // A 0.95 echo on noise builds up, but stays within a few tens of full scale.
    EXPECT_LT (peak, 64.0f);
    EXPECT_GT (peak, 0.01f);
}

INSTANTIATE_TEST_SUITE_P (Programs40To49, EffectsProgramsAtTheirExtremes, ::testing::Range (40, 50));
