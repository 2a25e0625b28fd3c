// Decay settings automated every block: whatever sequence of designs the loop is given, it never
// pumps up beyond what the loudest of those settings gives when left alone.
#include "support/BufferChecks.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <set>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr double kSeconds = 4.0;
// Short-term level: RMS over windows of this many samples.
constexpr int kWindow = 2400;
// The automated render may be this much louder than the loudest static setting it visits.
constexpr double kAllowedDb = 6.0;

// The decay controls and their extremes.
struct Extremes
{
    const char* id;
    float low, high;
};
constexpr Extremes kDecayControls[] = {
    { "rtm", 0.15f, 61.7f }, { "bas", 0.08f, 4.0f }, { "xov", 60.0f, 8000.0f }, { "rtc", 1000.0f, 20000.0f }, { "shp", 0.0f, 255.0f },
};
constexpr int kControls = (int) std::size (kDecayControls);

juce::AudioBuffer<float> noise (int samples)
{
    juce::Random random (5);
    juce::AudioBuffer<float> b (2, samples);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < samples; ++i)
            b.setSample (c, i, 0.1f * (2.0f * random.nextFloat() - 1.0f));
    return b;
}

void setCombination (HalcyraProcessor& p, int combination)
{
    for (int k = 0; k < kControls; ++k)
        harness::setParam (p, kDecayControls[k].id, ((combination >> k) & 1) != 0 ? kDecayControls[k].high : kDecayControls[k].low);
}

// A program, and the character it is heard in.
struct Start
{
    int program;
    float character;
};

void PrintTo (const Start& s, std::ostream* os)
{
    *os << "program " << s.program << (s.character > 0.5f ? " in 224" : "");
}

void prepareProgram (HalcyraProcessor& p, const Start& start)
{
    harness::prepare (p, kRate, kBlock);
    p.setCurrentProgram (start.program);
    harness::setParam (p, "character", start.character);
    harness::setParam (p, "solo", 1.0f);
    harness::setParam (p, "mix", 100.0f);
}

class DecayAutomation : public ::testing::TestWithParam<Start>
{
};

double loudestWindowDb (const juce::AudioBuffer<float>& b)
{
    double loudest = 0.0;
    for (int start = 0; start + kWindow <= b.getNumSamples(); start += kWindow)
        for (int c = 0; c < 2; ++c)
            loudest = std::max (loudest, (double) b.getRMSLevel (c, start, kWindow));
    return 20.0 * std::log10 (loudest + 1e-30);
}
} // namespace

TEST_P (DecayAutomation, RandomJumpsEveryBlockStayNearTheLoudestStaticSetting)
{
    const int samples = (int) (kSeconds * kRate);
    const auto input = noise (samples);

    HalcyraProcessor automated;
    prepareProgram (automated, GetParam());
    juce::Random random (17);
    std::set<int> visited;
    juce::AudioBuffer<float> out (2, samples), buf (2, kBlock);
    juce::MidiBuffer midi;
    for (int pos = 0; pos + kBlock <= samples; pos += kBlock)
    {
        const int combination = random.nextInt (1 << kControls);
        visited.insert (combination);
        setCombination (automated, combination);
        for (int c = 0; c < 2; ++c)
            buf.copyFrom (c, 0, input, c, pos, kBlock);
        automated.processBlock (buf, midi);
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, pos, buf, c, 0, kBlock);
    }
    ASSERT_TRUE (bufferchecks::allFinite (out));

    double loudestStatic = -1e9;
    for (int combination : visited)
    {
        HalcyraProcessor fixed;
        prepareProgram (fixed, GetParam());
        setCombination (fixed, combination);
        loudestStatic = std::max (loudestStatic, loudestWindowDb (harness::render (fixed, input, kBlock)));
    }
    EXPECT_LE (loudestWindowDb (out), loudestStatic + kAllowedDb);
}

// Program numbers: 0 Large Hall, 12 Medium Room, 30 A Plate, 21 Buckram.
INSTANTIATE_TEST_SUITE_P (Programs, DecayAutomation,
                          ::testing::Values (Start { 0, 0.0f }, Start { 12, 1.0f }, Start { 30, 0.0f }, Start { 21, 0.0f }));
