// Program changes: immediate under a crossfade or deferred under a short mute, what a program
// writes, and that a switch is never heard as a click.
#include "support/AllocationCounter.h"
#include "support/ProcessorHarness.h"

#include "programs/ProgramLookup.h"
#include "programs/ProgramTables.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace harness;

namespace
{
constexpr double kRate = 48000.0;

float raw (HalcyraProcessor& p, const char* id)
{
    return p.apvts.getRawParameterValue (id)->load();
}

void processSilence (HalcyraProcessor& p, int blocks, int blockSize = 256)
{
    juce::AudioBuffer<float> b (2, blockSize);
    juce::MidiBuffer midi;
    for (int k = 0; k < blocks; ++k)
    {
        b.clear();
        p.processBlock (b, midi);
    }
}

// A processor with reverb sounding from an impulse.
void prepareSounding (HalcyraProcessor& p)
{
    prepare (p, kRate, 256);
    render (p, impulse (4096, 0), 256);
}
} // namespace

TEST (ProgramChange, ImmediateUnderALinearCrossfadeWhenReverbSounds)
{
    HalcyraProcessor p;
    prepareSounding (p);
    ASSERT_TRUE (p.crossfadeEligible());
    const int tankBefore = p.activeTank.load();

    p.requestProgramChange (3);
    EXPECT_EQ (p.getCurrentProgram(), 3);
    EXPECT_EQ (p.pendingProgram.load(), -1);
    EXPECT_EQ (raw (p, "rtm"), p.getLoadedDefault ("rtm", -1.0f));

    processSilence (p, 1); // the audio thread takes over the prepared tank
    EXPECT_NE (p.activeTank.load(), tankBefore);
    EXPECT_TRUE (p.crossfade.isRunning());
    processSilence (p, (int) (0.31 * kRate / 256) + 1);
    EXPECT_FALSE (p.crossfade.isRunning());
}

TEST (ProgramChange, DeferredUnderTheMuteWhenNothingSounds)
{
    HalcyraProcessor p;
    prepare (p, kRate, 256); // silent: nothing to hide a switch under
    ASSERT_FALSE (p.crossfadeEligible());

    p.requestProgramChange (3);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.pendingProgram.load(), 3);
    EXPECT_EQ (p.wetMute.currentTarget(), 0.0f);

    juce::MessageManager::getInstance()->runDispatchLoopUntil (60);
    EXPECT_EQ (p.getCurrentProgram(), 3);
    EXPECT_EQ (p.pendingProgram.load(), -1);
    EXPECT_EQ (p.wetMute.currentTarget(), 1.0f);
}

TEST (ProgramChange, TwinDelaysAlwaysDefer)
{
    HalcyraProcessor p;
    prepareSounding (p);
    setParam (p, "mode", 3.0f);
    EXPECT_FALSE (p.crossfadeEligible());
    p.requestProgramChange (5);
    EXPECT_EQ (p.pendingProgram.load(), 5);
    EXPECT_EQ (p.getCurrentProgram(), 0);

    // A direct load overtakes the deferred one and lifts the mute.
    p.setCurrentProgram (7);
    EXPECT_EQ (p.pendingProgram.load(), -1);
    EXPECT_EQ (p.wetMute.currentTarget(), 1.0f);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (40);
    EXPECT_EQ (p.getCurrentProgram(), 7);
}

TEST (ProgramChange, EffectsProgramsForceTheirEngineAndWriteTheirValues)
{
    HalcyraProcessor p;
    p.engineOverride = 1;
    p.setCurrentProgram (40);
    const int row = programs::rowForProgram (40);
    ASSERT_GE (row, 85);
    const auto& e = programs::kEffectsPrograms[row - 85];
    EXPECT_EQ (p.programEngine.load(), 2);
    EXPECT_EQ (p.engineOverride.load(), -1);
    EXPECT_EQ (raw (p, "fxNum"), (float) e.fxNum);
    EXPECT_NEAR (raw (p, "fxMon"), 100.0f * e.fxMon, 1e-3f);
    EXPECT_EQ (raw (p, "fxSgn"), e.fxSgn ? 1.0f : 0.0f);
    const float levelDb = e.fxFbl <= 0.0001f ? -60.0f : 20.0f * std::log10 (e.fxFbl);
    EXPECT_NEAR (raw (p, "fxFbl"), levelDb, 1e-3f);

    p.engineOverride = 1;
    p.setCurrentProgram (0);
    EXPECT_EQ (p.programEngine.load(), 0);
    EXPECT_EQ (p.engineOverride.load(), -1);
}

TEST (ProgramChange, LevelComesFromTheRowTrimWhenItHasOne)
{
    HalcyraProcessor p;
    p.setCurrentProgram (42);
    EXPECT_NEAR (raw (p, "lev"), -12.8801f, 1e-3f);
    // Ambience settings: rows 18..24 carry their own, the others the default pair.
    EXPECT_EQ (raw (p, "aind"), 0.0f);
    EXPECT_NEAR (raw (p, "rtl"), 71.0f, 1e-3f);
}

TEST (ProgramChange, OutOfRangeNumbersDoNothing)
{
    HalcyraProcessor p;
    prepareSounding (p);
    p.setCurrentProgram (4);
    juce::MemoryBlock before;
    p.getStateInformation (before);
    for (int n : { -1, 50, 1000 })
    {
        p.setCurrentProgram (n);
        p.requestProgramChange (n);
        p.applyProgramVoicing (n);
    }
    EXPECT_EQ (p.getCurrentProgram(), 4);
    EXPECT_EQ (p.pendingProgram.load(), -1);
    juce::MemoryBlock after;
    p.getStateInformation (after);
    EXPECT_EQ (before, after);
}

namespace
{
// The largest sample-to-sample step of both channels over [from, to).
float largestStep (const juce::AudioBuffer<float>& b, int from, int to)
{
    float step = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = std::max (from, 1); i < to; ++i)
            step = std::max (step, std::abs (b.getSample (c, i) - b.getSample (c, i - 1)));
    return step;
}

// A low tone, so that the steady output moves smoothly and a click would stand out.
juce::AudioBuffer<float> tone (int samples)
{
    juce::AudioBuffer<float> b (2, samples);
    for (int i = 0; i < samples; ++i)
        for (int c = 0; c < 2; ++c)
            b.setSample (c, i, 0.3f * (float) std::sin (2.0 * 3.141592653589793 * 110.0 * i / kRate));
    return b;
}
} // namespace

TEST (ProgramChange, SwitchesAreNotHeardAsClicks)
{
    // Immediate (crossfaded) and deferred (muted) switches, mid-stream. The deferred switch leaves
    // "Twin Delays" (nothing to crossfade under) for a reverb program, with the dry tone going on.
    for (bool deferred : { false, true })
    {
        HalcyraProcessor p;
        setParam (p, "outLevL", 0.0f);
        setParam (p, "outLevR", 0.0f);
        if (deferred)
        {
            setParam (p, "mode", 3.0f);
            setParam (p, "solo", 0.0f);
        }
        prepare (p, kRate, 256);
        if (deferred)
        {
            // Entering "Twin Delays" seeds the delays from the reverb on the message thread: let
            // that land before the measured stretch, as it does within 50 ms in a host.
            processSilence (p, 1);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (120);
        }
        const int block = 256, blocks = (int) (1.5 * kRate) / block, switchBlock = (int) (0.9 * kRate) / block;
        const auto in = tone (blocks * block);
        juce::AudioBuffer<float> out (2, blocks * block), buf (2, block);
        juce::MidiBuffer midi;
        for (int k = 0; k < blocks; ++k)
        {
            if (k == switchBlock)
            {
                p.requestProgramChange (1);
                ASSERT_EQ (p.pendingProgram.load() >= 0, deferred);
            }
            if (deferred && k > switchBlock && p.pendingProgram.load() >= 0 && (k - switchBlock) * block > 0.014 * kRate)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            for (int c = 0; c < 2; ++c)
                buf.copyFrom (c, 0, in, c, k * block, block);
            p.processBlock (buf, midi);
            for (int c = 0; c < 2; ++c)
                out.copyFrom (c, k * block, buf, c, 0, block);
        }
        const int at = switchBlock * block;
        const float steady = largestStep (out, at - (int) (0.3 * kRate), at);
        const float around = largestStep (out, at, at + (int) (0.4 * kRate));
        EXPECT_GT (steady, 0.0f);
        EXPECT_EQ (p.getCurrentProgram(), 1);
        if (! deferred)
        {
            EXPECT_LE (around, steady) << "immediate";
            continue;
        }
        // Deferred: the mute and the switch itself add nothing to the dry tone ...
        const int loaded = at + (int) (0.03 * kRate);
        EXPECT_LE (largestStep (out, at, loaded), steady) << "deferred";
        // ... and the reverb that the new program engages takes up the running tone within its
        // own steady range (the tank starts from silence, so its taps enter one by one).
        const float engagedSteady = largestStep (out, at + (int) (0.4 * kRate), at + (int) (0.6 * kRate));
        EXPECT_LE (largestStep (out, loaded, at + (int) (0.4 * kRate)), 2.0f * engagedSteady) << "deferred";
    }
}

TEST (ProgramChange, BlocksDuringAndAfterChangesAllocateNothing)
{
    HalcyraProcessor p;
    prepareSounding (p);
    juce::AudioBuffer<float> b (2, 256);
    juce::MidiBuffer midi;
    long long allocations = 0;
    for (int program : { 1, 35, 20, 40, 0, 12 })
    {
        p.setCurrentProgram (program); // message side: may allocate
        for (int k = 0; k < 20; ++k)
        {
            b.clear();
            b.setSample (0, 0, 0.5f);
            const long long before = testsupport::allocationsOnThisThread();
            p.processBlock (b, midi);
            allocations += testsupport::allocationsOnThisThread() - before;
        }
    }
    EXPECT_EQ (allocations, 0);
}
