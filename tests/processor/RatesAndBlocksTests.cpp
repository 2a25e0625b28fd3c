// Whatever the host's sample rate and block size: every program stays finite and bounded, decay
// times do not depend on the rate, and the output does not depend on how audio is cut into blocks.
#include "support/BufferChecks.h"
#include "support/DecayMeasurement.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Builds a stereo buffer whose first noiseSeconds hold uniform noise in [-0.4, 0.4) and whose
// remainder is silence, so the output's tail can be seen after the input stops. For example, at 48
// kHz with 0.15 s and 0.1 s it gives 7200 noise samples and then 4800 zeros. The seed makes each
// call repeatable.
juce::AudioBuffer<float> noiseThenSilence (double rate, double noiseSeconds, double silenceSeconds, int seed)
{
    const int noise = (int) (noiseSeconds * rate), total = noise + (int) (silenceSeconds * rate);
    juce::AudioBuffer<float> b (2, total);
    b.clear();
    juce::Random random (seed);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < noise; ++i)
            b.setSample (c, i, 0.8f * random.nextFloat() - 0.4f);
    return b;
}

// Uses a fresh processor on every call, so each render starts from the same state. preparedBlock
// is the size passed to prepare, and block is the size the harness renders with; the two may
// differ.
juce::AudioBuffer<float> renderAt (int program, double rate, int preparedBlock, int block, const juce::AudioBuffer<float>& in)
{
    HalcyraProcessor p;
    harness::prepare (p, rate, preparedBlock);
    p.setCurrentProgram (program);
    return harness::render (p, in, block);
}

// Returns the largest absolute sample difference over both channels. It assumes that b has at
// least as many samples as a.
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float d = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            d = std::max (d, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return d;
}
} // namespace

// Every program at every common rate from 22.05 to 192 kHz.
class EveryRate : public ::testing::TestWithParam<double>
{
};

TEST_P (EveryRate, EveryProgramStaysFiniteAndBounded)
{
    const double rate = GetParam();
    const auto in = noiseThenSilence (rate, 0.15, 0.1, 7);
    for (int program = 0; program < HalcyraProcessor::kNumPrograms; ++program)
    {
        const auto out = renderAt (program, rate, 512, 512, in);
        ASSERT_TRUE (bufferchecks::allFinite (out)) << "program " << program << " at " << rate;
        // The bound of 16 sits far above the input's 0.4 peak, so it only trips on output that
        // grows well past the input.
        EXPECT_LT (std::max (out.getMagnitude (0, 0, out.getNumSamples()), out.getMagnitude (1, 0, out.getNumSamples())), 16.0f)
            << "program " << program << " at " << rate;
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, EveryRate, ::testing::Values (22050.0, 32000.0, 44100.0, 88200.0, 96000.0, 176400.0, 192000.0));

TEST (RateIndependence, DecayTimeAtOneKilohertzFollowsTheSettingNotTheRate)
{
    // A hall and two plates: T60 at 1 kHz within 5 % of the 48 kHz value.
    for (int program : { 0, 30, 35 })
    {
        // Renders a six-second impulse on a fresh processor at the given rate, with solo set to 1.
        // It then measures the 1 kHz octave-band decay time from both channels.
        auto t60At = [program] (double rate) {
            HalcyraProcessor p;
            harness::prepare (p, rate, 512);
            p.setCurrentProgram (program);
            harness::setParam (p, "solo", 1.0f);
            const auto out = harness::render (p, harness::impulse ((int) (6.0 * rate)), 512);
            std::vector<float> l (out.getReadPointer (0), out.getReadPointer (0) + out.getNumSamples());
            std::vector<float> r (out.getReadPointer (1), out.getReadPointer (1) + out.getNumSamples());
            return decaytest::octaveBandT60 (l, r, 1000.0, rate);
        };
        const double reference = t60At (48000.0);
        // A reference of 0.1 s or less fails here, before any ratio is taken, so each program must
        // ring measurably at 48 kHz.
        ASSERT_GT (reference, 0.1) << program;
        for (double rate : { 22050.0, 44100.0, 96000.0, 192000.0 })
            EXPECT_NEAR (t60At (rate) / reference, 1.0, 0.05) << "program " << program << " at " << rate;
    }
}

TEST (BlockIndependence, OutputDoesNotDependOnTheBlockSize)
{
    constexpr double rate = 48000.0;
    const auto in = noiseThenSilence (rate, 0.3, 0.3, 3);
    for (int program : { 0, 20, 40, 49 })
    {
        const auto reference = renderAt (program, rate, 512, 512, in);
        const struct
        {
            int prepared, block;
        } cases[] = { { 1, 1 }, { 64, 64 }, { 100, 37 }, { 8192, 8192 }, { 64, 4096 } }; // the last: larger than prepared
        for (const auto& c : cases)
        {
            const auto out = renderAt (program, rate, c.prepared, c.block, in);
            ASSERT_TRUE (bufferchecks::allFinite (out)) << program;
            EXPECT_LT (largestDifference (out, reference), 1e-4f)
                << "program " << program << " prepared " << c.prepared << " block " << c.block;
        }
    }
}
