// processBlock takes no heap memory and no lock, whatever runs: every program and engine, and the
// blocks during and after program changes, machine switches, geometry crossfades and state
// restores made between blocks.
#include "support/AllocationCounter.h"
#include "support/LockCounter.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

// Allocations and locks of the audio thread's processBlock calls.
struct AudioThreadCost
{
    long long allocations = 0, locks = 0;

    void process (HalcyraProcessor& p, juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        const long long a = testsupport::allocationsOnThisThread();
        const long long l = testsupport::locksOnThisThread();
        p.processBlock (buffer, midi);
        allocations += testsupport::allocationsOnThisThread() - a;
        locks += testsupport::locksOnThisThread() - l;
    }

    // Blocks of noise (the message thread's work between them is not counted).
    void render (HalcyraProcessor& p, int blocks, std::uint32_t seed = 1)
    {
        juce::AudioBuffer<float> buffer (2, kBlock);
        juce::Random random ((juce::int64) seed);
        for (int k = 0; k < blocks; ++k)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < kBlock; ++i)
                    buffer.setSample (c, i, 0.5f * random.nextFloat() - 0.25f);
            process (p, buffer);
        }
    }
};

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace

TEST (RealTimeSafety, TheCountersSeeAllocationsAndLocks)
{
    juce::CriticalSection section;
    auto lockOnce = [&section] { const juce::ScopedLock lock (section); };
    lockOnce(); // the first call looks up the real function
    const long long a = testsupport::allocationsOnThisThread();
    const long long l = testsupport::locksOnThisThread();
    void* p = ::operator new (64); // a direct call, which the compiler may not elide
    lockOnce();
    ::operator delete (p);
    EXPECT_EQ (testsupport::allocationsOnThisThread() - a, 1);
    EXPECT_EQ (testsupport::locksOnThisThread() - l, 1);
}

TEST (RealTimeSafety, EveryProgramAndEngineRendersWithoutAllocatingOrLocking)
{
    HalcyraProcessor p;
    harness::prepare (p, kRate, kBlock);
    AudioThreadCost cost;
    for (int program = 0; program < HalcyraProcessor::kNumPrograms; ++program)
    {
        p.setCurrentProgram (program);
        cost.render (p, 12, (std::uint32_t) program + 1);
    }
    for (int algorithm = 0; algorithm < 5; ++algorithm)
    {
        p.setCurrentProgram (0);
        p.setAlgorithm (algorithm);
        cost.render (p, 12);
    }
    EXPECT_EQ (cost.allocations, 0);
    EXPECT_EQ (cost.locks, 0);
}

TEST (RealTimeSafety, BlocksAroundChangesMadeBetweenThemNeitherAllocateNorLock)
{
    HalcyraProcessor p;
    harness::prepare (p, kRate, kBlock);
    AudioThreadCost cost;
    cost.render (p, 40); // reverb sounding: program changes crossfade

    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    const std::function<void()> changes[] = {
        [&] { p.requestProgramChange (12); },                   // crossfaded at once
        [&] { harness::setParam (p, "siz", 9.0f); },             // geometry crossfade
        [&] { p.requestProgramChange (40); },                   // to the effects engine
        [&] { p.requestProgramChange (3); },                    // deferred: leaves the effects engine
        [&] { p.machineParam->setValueNotifyingHost (1.0f); }, // Machine B, switched asynchronously
        [&] { p.machineParam->setValueNotifyingHost (0.0f); }, // back to Machine A
        [&] { harness::setParam (p, "machine", 1.0f); },        // the 224 machine
        [&] { p.setStateInformation (saved.getData(), (int) saved.getSize()); },
        [&] { p.setAlgorithm (3); },                            // the twin delay
        [&] { harness::setParam (p, "mode", 2.0f); },           // Ambience
    };
    for (const auto& change : changes)
    {
        change();
        for (int k = 0; k < 10; ++k)
        {
            cost.render (p, 4);
            pump (5); // timers and asynchronous updates of the message thread, between blocks
        }
    }
    EXPECT_EQ (cost.allocations, 0);
    EXPECT_EQ (cost.locks, 0);
}

TEST (RealTimeSafety, AutomationJumpingEveryBlockKeepsTheOutputFiniteAndBounded)
{
    // Every block, a dozen parameters jump to random values (machine and program choices
    // included), under loud noise with an occasional non-finite sample, for five seconds.
    HalcyraProcessor p;
    harness::prepare (p, kRate, kBlock);
    const auto& parameters = p.getParameters();
    juce::Random random (99);
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    const int blocks = (int) (5.0 * kRate) / kBlock;
    for (int k = 0; k < blocks; ++k)
    {
        for (int n = 0; n < 12; ++n)
            parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlock; ++i)
                buffer.setSample (c, i, random.nextFloat() * 1.8f - 0.9f);
        if (k % 50 == 0)
            buffer.setSample (0, random.nextInt (kBlock), std::numeric_limits<float>::quiet_NaN());
        if (k % 70 == 0)
            buffer.setSample (1, random.nextInt (kBlock), std::numeric_limits<float>::infinity());
        p.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlock; ++i)
            {
                const float x = buffer.getSample (c, i);
                ASSERT_TRUE (std::isfinite (x)) << "block " << k;
                peak = std::max (peak, std::abs (x));
            }
        if (k % 20 == 0)
            pump (1); // machine switches and seeds land on the message thread
    }
    EXPECT_LT (peak, 100.0f);
}

TEST (RealTimeSafety, DecayDesignJumpingEveryBlockCannotPumpTheLoop)
{
    // Reverb time, bass multiplier and mode at random (half of the time at an end of their range)
    // every block under steady noise: each jump redesigns the loop's shelves, and a very short time
    // with a long bass decay lifts a shelf stage by hundreds. Released into the next design, that
    // stored lift once pumped the loop up to 1e6 and more within seconds.
    for (int seed : { 1, 2, 3 })
    {
        HalcyraProcessor p;
        harness::prepare (p, kRate, kBlock);
        juce::Random random (seed);
        juce::AudioBuffer<float> buffer (2, kBlock);
        juce::MidiBuffer midi;
        float peak = 0.0f;
        const int blocks = (int) (8.0 * kRate) / kBlock;
        for (int k = 0; k < blocks; ++k)
        {
            for (const char* id : { "rtm", "bas", "mode" })
            {
                float v = random.nextFloat();
                if (random.nextBool())
                    v = random.nextBool() ? 1.0f : 0.0f;
                p.apvts.getParameter (id)->setValueNotifyingHost (v);
            }
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < kBlock; ++i)
                    buffer.setSample (c, i, random.nextFloat() - 0.5f);
            p.processBlock (buffer, midi);
            peak = std::max ({ peak, buffer.getMagnitude (0, 0, kBlock), buffer.getMagnitude (1, 0, kBlock) });
        }
        ASSERT_TRUE (std::isfinite (peak)) << "seed " << seed;
        EXPECT_LT (peak, 100.0f) << "seed " << seed;
    }
}

