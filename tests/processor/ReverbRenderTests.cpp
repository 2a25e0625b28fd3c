// The reverb as the processor renders it: tail shape, stereo image and real-time hygiene.
#include "support/ProcessorHarness.h"
#include "support/ThreadAllocationCounter.h"

#include <gtest/gtest.h>

using namespace harness;

namespace
{
double energy (const juce::AudioBuffer<float>& b, int channel, int start, int length)
{
    double e = 0.0;
    for (int i = start; i < start + length; ++i)
        e += (double) b.getSample (channel, i) * b.getSample (channel, i);
    return e;
}
} // namespace

TEST (ReverbRender, ImpulseGivesADecayingStereoTail)
{
    constexpr double rate = 48000.0;
    HalcyraProcessor p;
    prepare (p, rate, 512);
    const auto out = render (p, impulse ((int) rate * 4, 0), 512);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (out.getSample (c, i)));

    const int window = (int) (rate * 0.25);
    const double early = energy (out, 0, 0, window) + energy (out, 1, 0, window);
    const double late = energy (out, 0, 3 * window, window) + energy (out, 1, 3 * window, window);
    const double last = energy (out, 0, out.getNumSamples() - window, window)
                        + energy (out, 1, out.getNumSamples() - window, window);
    EXPECT_GT (early, 0.0);
    EXPECT_GT (late, 0.0);      // still ringing after 0.75 s
    EXPECT_LT (late, early);    // and decaying
    EXPECT_LT (last, late * 0.1);

    // Left and right come from different taps of the tank: decorrelated, not copies.
    double diff = 0.0, sum = 0.0;
    for (int i = 0; i < (int) rate; ++i)
    {
        diff += std::abs (out.getSample (0, i) - out.getSample (1, i));
        sum += std::abs (out.getSample (0, i)) + std::abs (out.getSample (1, i));
    }
    EXPECT_GT (diff, 0.2 * sum);
}

TEST (ReverbRender, ProcessBlockAllocatesNothing)
{
    HalcyraProcessor p;
    setParam (p, "noise", 1.0f);
    setParam (p, "solo", 0.0f);
    prepare (p, 48000.0, 256);
    auto input = impulse (256, 3);
    juce::MidiBuffer midi;
    p.processBlock (input, midi); // first block outside the measurement

    // Every engine and the tank crossfade, each over many blocks.
    const long long before = testsupport::allocationsOnThisThread();
    auto probe = std::make_unique<juce::String> ("the counter sees this thread's allocations");
    ASSERT_GE (testsupport::allocationsOnThisThread() - before, 1);
    probe.reset();
    const long long start = testsupport::allocationsOnThisThread();
    for (int engine : { -1, 1, 2, 0 })
    {
        p.engineOverride = engine;
        p.crossfadePos = 0.0f;
        p.crossfadeActive = true;
        for (int k = 0; k < 200; ++k)
        {
            input.clear();
            input.setSample (0, k % 256, 0.5f);
            p.processBlock (input, midi);
        }
    }
    EXPECT_EQ (testsupport::allocationsOnThisThread() - start, 0);
}
