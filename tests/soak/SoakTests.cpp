// Ten minutes of full-scale noise through every factory program at the longest reverb time: the
// output stays finite and bounded (the loops must never run away, whatever they accumulate).
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kSeconds = 600;
// Continuous full-scale noise into a 60-second decay builds up, but a stable loop levels off
// (peaks of about 1 to 3 here); a loop that gains runs far past this within minutes.
constexpr float kBound = 32.0f;
} // namespace

class Soak : public ::testing::TestWithParam<int>
{
};

TEST_P (Soak, FullScaleNoiseAtTheLongestDecayStaysFiniteAndBounded)
{
    HalcyraProcessor p;
    harness::prepare (p, kRate, kBlock);
    p.setCurrentProgram (GetParam());
    auto* rtm = p.apvts.getParameter ("rtm");
    rtm->setValueNotifyingHost (1.0f);
    harness::setParam (p, "solo", 1.0f);

    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    juce::Random random (GetParam());
    float peak = 0.0f;
    for (int done = 0; done < kSeconds * (int) kRate; done += kBlock)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlock; ++i)
                buffer.setSample (c, i, 2.0f * random.nextFloat() - 1.0f);
        p.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
        {
            const float m = buffer.getMagnitude (c, 0, kBlock);
            ASSERT_TRUE (std::isfinite (m)) << "after " << done / kRate << " s";
            peak = std::max (peak, m);
        }
    }
    EXPECT_LT (peak, kBound);
    RecordProperty ("peak", std::to_string (peak));
}

INSTANTIATE_TEST_SUITE_P (EveryProgram, Soak, ::testing::Range (0, HalcyraProcessor::kNumPrograms));
