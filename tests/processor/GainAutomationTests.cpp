// Gains set per block (mix, level, input gains, output levels, wet solo) move without steps: a
// host's block-wise automation and a jump between two blocks ramp across the block. Measured on a
// steady sine through a reverb: a step shows as a spike of the output's second difference, which
// for the sine and a ramp is tiny.
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
// Not a whole number of cycles in the settling time: the jumps come mid-wave.
constexpr double kToneHz = 211.0;
constexpr float kToneLevel = 0.5f;
// Time for the reverb's answer to the tone to settle before anything moves.
constexpr double kSteadySeconds = 3.0;

struct Rig
{
    HalcyraProcessor p;
    double phase = 0.0;

    explicit Rig (std::initializer_list<std::pair<const char*, float>> settings)
    {
        harness::prepare (p, kRate, kBlock);
        p.setCurrentProgram (12); // Medium Room
        harness::setParam (p, "solo", 0.0f);
        harness::setParam (p, "mix", 50.0f);
        for (const auto& [id, value] : settings)
            harness::setParam (p, id, value);
        run ((int) (kSteadySeconds * kRate));
    }

    // Renders blocks of the tone; returns the output.
    juce::AudioBuffer<float> run (int samples)
    {
        juce::AudioBuffer<float> in (2, samples);
        for (int i = 0; i < samples; ++i)
        {
            const float x = kToneLevel * (float) std::sin (phase);
            phase += 2.0 * 3.141592653589793 * kToneHz / kRate;
            in.setSample (0, i, x);
            in.setSample (1, i, x);
        }
        return harness::render (p, in, kBlock);
    }
};

// The two renders one after the other, so that the step between them is seen.
juce::AudioBuffer<float> joined (const juce::AudioBuffer<float>& first, const juce::AudioBuffer<float>& second)
{
    const int a = first.getNumSamples(), b = second.getNumSamples();
    juce::AudioBuffer<float> out (2, a + b);
    for (int c = 0; c < 2; ++c)
    {
        out.copyFrom (c, 0, first, c, 0, a);
        out.copyFrom (c, a, second, c, 0, b);
    }
    return out;
}

// Largest second difference of either channel: a sine gives amplitude x (2 pi f / rate)^2, a step a
// spike of its own height.
double largestSecondDifference (const juce::AudioBuffer<float>& b)
{
    double largest = 0.0;
    for (int c = 0; c < 2; ++c)
        for (int i = 2; i < b.getNumSamples(); ++i)
            largest = std::max (largest, std::abs ((double) b.getSample (c, i) - 2.0 * b.getSample (c, i - 1)
                                                   + b.getSample (c, i - 2)));
    return largest;
}

// What the two static settings give: the larger second difference, and the larger peak.
struct StaticFigures
{
    double secondDifference = 0.0, peak = 0.0;
};

StaticFigures staticFigures (const char* id, float from, float to, int samples)
{
    StaticFigures f;
    for (float value : { from, to })
    {
        Rig rig { { id, value } };
        const auto out = rig.run (samples);
        f.secondDifference = std::max (f.secondDifference, largestSecondDifference (out));
        f.peak = std::max ({ f.peak, (double) out.getMagnitude (0, 0, samples), (double) out.getMagnitude (1, 0, samples) });
    }
    return f;
}

// A static setting's second difference may double (the ramp bends the tone a little); on top, the
// corners of a ramp across one block bend the output by at most its change per sample, twice.
double allowedSecondDifference (const StaticFigures& f)
{
    return 2.0 * f.secondDifference + 2.0 * f.peak / kBlock;
}

struct GainJump
{
    const char* id;
    float from, to;
};

void PrintTo (const GainJump& j, std::ostream* os)
{
    *os << j.id << " " << j.from << " to " << j.to;
}

class GainJumps : public ::testing::TestWithParam<GainJump>
{
};
} // namespace

TEST (GainAutomation, MixAutomatedOverOneSecondHasNoStepsAtBlockBoundaries)
{
    const int oneSecond = (int) kRate;
    Rig rig { { "mix", 0.0f } };
    const auto before = rig.run (kBlock);
    juce::AudioBuffer<float> out (2, oneSecond);
    const int blocks = oneSecond / kBlock;
    for (int k = 0; k < blocks; ++k)
    {
        harness::setParam (rig.p, "mix", 100.0f * (float) (k + 1) / (float) blocks);
        const auto block = rig.run (kBlock);
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, k * kBlock, block, c, 0, kBlock);
    }
    out.setSize (2, blocks * kBlock, true);
    EXPECT_LE (largestSecondDifference (joined (before, out)), allowedSecondDifference (staticFigures ("mix", 0.0f, 100.0f, oneSecond)));
}

TEST_P (GainJumps, AJumpBetweenTwoBlocksRampsAcrossTheBlock)
{
    const auto& jump = GetParam();
    const int window = (int) (0.5 * kRate);
    Rig rig { { jump.id, jump.from } };
    const auto before = rig.run (kBlock);
    harness::setParam (rig.p, jump.id, jump.to);
    const auto after = rig.run (window);
    EXPECT_LE (largestSecondDifference (joined (before, after)), allowedSecondDifference (staticFigures (jump.id, jump.from, jump.to, window)));
}

INSTANTIATE_TEST_SUITE_P (Gains, GainJumps,
                          ::testing::Values (GainJump { "mix", 0.0f, 100.0f }, GainJump { "mix", 100.0f, 20.0f },
                                             GainJump { "lev", -24.0f, 6.0f }, GainJump { "inGainL", 12.0f, -12.0f },
                                             GainJump { "inGainR", -12.0f, 12.0f }, GainJump { "outLevL", -60.0f, 12.0f },
                                             GainJump { "outLevR", 6.0f, -30.0f }, GainJump { "solo", 0.0f, 1.0f },
                                             GainJump { "solo", 1.0f, 0.0f }));
