// The reverb as the processor renders it: tail shape, stereo image and real-time hygiene.
#include "support/ProcessorHarness.h"
#include "support/AllocationCounter.h"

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
        p.crossfade.start (1.0f, false);
        for (int k = 0; k < 200; ++k)
        {
            input.clear();
            input.setSample (0, k % 256, 0.5f);
            p.processBlock (input, midi);
        }
    }
    EXPECT_EQ (testsupport::allocationsOnThisThread() - start, 0);
}

namespace
{
// Two processors with the same history; in the first, tank B becomes an exact copy of tank A
// and takes over under a crossfade, so both tanks produce the same wet signal w.
struct CrossfadePair
{
    HalcyraProcessor fading, steady;
    CrossfadePair()
    {
        for (auto* p : { &fading, &steady })
        {
            // No program row: no early-field taps, whose tables the voicing rebuilds in the
            // active tank only, so the idle tank renders exactly what the steady one does.
            p->currentProgram = -1;
            p->levelTrimDb = 0.0f; // unity wet level, whatever the loaded program set
            setParam (*p, "lev", 0.0f);
            setParam (*p, "outLevL", 0.0f);
            setParam (*p, "outLevR", 0.0f);
            prepare (*p, 48000.0, 64);
            render (*p, impulse (4800, 0), 64);
        }
        fading.tankB = fading.tankA;
        fading.activeTank = 1;
    }
    void start (float fromGain, bool equalPower)
    {
        fading.crossfade.start (fromGain, equalPower);
    }
};
} // namespace

TEST (ReverbRender, CrossfadeBlendsTheTanksAndKeepsTheOutgoingLevel)
{
    for (bool equalPower : { false, true })
    {
        CrossfadePair pair;
        pair.start (0.5f, equalPower); // the outgoing tank played 6 dB quieter
        const auto a = render (pair.fading, silence (20000), 64);
        const auto b = render (pair.steady, silence (20000), 64);
        // The shelf is linear, so before it the gain is s + 0.5 (1 - s) (or sin/cos of s).
        for (int i : { 100, 3000, 7200, 12000, 14399 })
        {
            const double p = (i + 1) / 14400.0, s = (3 - 2 * p) * p * p;
            const double gain = equalPower ? std::sin (s * 1.5707963) + 0.5 * std::cos (s * 1.5707963) : s + 0.5 * (1 - s);
            // Compare over a short window so the shelf's memory does not matter.
            double num = 0, den = 0;
            for (int k = i - 20; k <= i; ++k)
            {
                num += (double) a.getSample (0, k) * b.getSample (0, k);
                den += (double) b.getSample (0, k) * b.getSample (0, k);
            }
            EXPECT_NEAR (num / den, gain, 0.02) << "sample " << i << (equalPower ? " equal power" : " linear");
        }
        // Crossfade over: tank B alone, the same signal but for the output shelf's fading memory.
        const float peak = b.getMagnitude (0, 14400, 5600);
        for (int i = 17000; i < 20000; ++i)
            ASSERT_NEAR (a.getSample (0, i), b.getSample (0, i), 0.02f * peak) << i;
    }
}

TEST (ReverbRender, SilentLevelSilencesBothTanksDuringACrossfade)
{
    CrossfadePair pair;
    pair.fading.levelTrimDb = -200.0f;
    pair.start (1.0f, false);
    // The level ramps down to nothing first (well within the crossfade's 14400 samples).
    render (pair.fading, silence ((int) (GainRamp::kLongestRampSeconds * 48000.0)), 64);
    for (auto& shelf : pair.fading.outputFilter)
        shelf.x1 = shelf.y1 = 0.0f; // forget what was played before the level dropped
    const auto out = render (pair.fading, silence (4000), 64);
    EXPECT_EQ (out.getMagnitude (0, 0, 4000), 0.0f);
    EXPECT_EQ (out.getMagnitude (1, 0, 4000), 0.0f);
}
