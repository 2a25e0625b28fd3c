// The voicing pass as the processor runs it: parameters reach the tank, geometry changes
// crossfade without allocating, the tail follows the settings, the twin-delay seed arrives.
#include "support/AllocationCounter.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <string>

using namespace harness;

namespace
{
constexpr double kRate = 48000.0;

juce::AudioBuffer<float> renderImpulse (HalcyraProcessor& p, double seconds)
{
    return render (p, impulse ((int) (seconds * kRate), 0), 256);
}

bool sameAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (c, i) != b.getSample (c, i))
                return false;
    return true;
}
} // namespace

TEST (Voicing, EveryReverbControlChangesTheSound)
{
    struct Setting
    {
        const char* id;
        float value;
    };
    const struct
    {
        Setting change;
        Setting context; // applied to both renders, where the control only acts in a mode
    } cases[] = {
        { { "rtm", 4.0f }, { "mode", 0.0f } },      { { "siz", 12.0f }, { "mode", 0.0f } },
        { { "shp", 200.0f }, { "mode", 0.0f } },    { { "spr", 40.0f }, { "mode", 0.0f } },
        { { "pdl", 60.0f }, { "mode", 0.0f } },     { { "bas", 2.5f }, { "mode", 0.0f } },
        { { "xov", 900.0f }, { "mode", 0.0f } },    { { "rtc", 12000.0f }, { "mode", 0.0f } },
        { { "dif", 20.0f }, { "mode", 0.0f } },     { { "spn", 5.0f }, { "wan", 2.0f } },
        { { "wan", 4.0f }, { "mode", 0.0f } },      { { "shl", 80.0f }, { "mode", 0.0f } },
        { { "hfc", 9000.0f }, { "shl", 80.0f } },   { { "plv1", 100.0f }, { "pdel1", 40.0f } },
        { { "pdel1", 90.0f }, { "plv1", 100.0f } }, { { "character", 1.0f }, { "mode", 0.0f } },
        { { "bloom", 40.0f }, { "mode", 0.0f } },   { { "dco", 12.0f }, { "mode", 0.0f } },
        { { "mode", 1.0f }, { "mode", 0.0f } },     { { "mode", 2.0f }, { "mode", 0.0f } },
        { { "rmode", 1.0f }, { "mode", 1.0f } },    { { "rtl", 20.0f }, { "mode", 2.0f } },
        { { "ardl", 6000.0f }, { "mode", 2.0f } },  { { "aind", 30.0f }, { "mode", 2.0f } },
    };
    for (const auto& c : cases)
    {
        // Program 0's row sets its own high-frequency decay ratio and spin, which take the place
        // of "rtc" and "spn"; a processor without a program row shows those two acting.
        const bool rowOverrides = std::string (c.change.id) == "rtc" || std::string (c.change.id) == "spn";
        HalcyraProcessor before, after;
        for (auto* p : { &before, &after })
        {
            if (rowOverrides)
                p->currentProgram = -1;
            setParam (*p, c.context.id, c.context.value);
            prepare (*p, kRate, 256);
        }
        setParam (after, c.change.id, c.change.value);
        EXPECT_FALSE (sameAudio (renderImpulse (before, 0.4), renderImpulse (after, 0.4)))
            << c.change.id << " = " << c.change.value;
    }
}

TEST (Voicing, SizeMovesCrossfadeOnlyBeyondTheToleranceWithoutAllocating)
{
    HalcyraProcessor p;
    setParam (p, "siz", 27.0f);
    prepare (p, kRate, 256);
    renderImpulse (p, 0.2); // reverb sounding
    ASSERT_EQ (p.activeTank.load(), 0);
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;

    setParam (p, "siz", 27.005f);
    block.clear();
    p.processBlock (block, midi);
    EXPECT_FALSE (p.crossfade.isRunning());
    EXPECT_EQ (p.activeTank.load(), 0);

    setParam (p, "siz", 27.03f);
    block.clear();
    const long long before = testsupport::allocationsOnThisThread();
    p.processBlock (block, midi); // flips to a fresh copy of the sounding tank
    EXPECT_EQ (testsupport::allocationsOnThisThread() - before, 0);
    EXPECT_TRUE (p.crossfade.isRunning());
    EXPECT_EQ (p.activeTank.load(), 1);
    EXPECT_NEAR (p.voicing.heldSizeMetres(), 27.03f, 1e-3f);

    // A move during the crossfade waits for its end.
    setParam (p, "siz", 35.0f);
    block.clear();
    p.processBlock (block, midi);
    EXPECT_NEAR (p.voicing.heldSizeMetres(), 27.03f, 1e-3f);
    EXPECT_EQ (p.activeTank.load(), 1);
    render (p, silence ((int) (0.3 * kRate)), 256);
    EXPECT_NEAR (p.voicing.heldSizeMetres(), 35.0f, 1e-3f);
}

TEST (Voicing, AmbienceBurstAndBodyTapPassesAllocateNothing)
{
    for (int program : { 0, 20 }) // 20 is "Brick Wall", whose row brings body taps
    {
        HalcyraProcessor p;
        p.currentProgram = program;
        setParam (p, "mode", 2.0f);
        prepare (p, kRate, 256);
        auto block = impulse (256, 0);
        juce::MidiBuffer midi;
        p.processBlock (block, midi);
        const long long before = testsupport::allocationsOnThisThread();
        for (int k = 0; k < 50; ++k)
        {
            block.clear();
            p.processBlock (block, midi);
        }
        EXPECT_EQ (testsupport::allocationsOnThisThread() - before, 0) << program;
        EXPECT_GT (p.tankA.earlyFieldCount, 0) << program;
    }
}

TEST (Voicing, TailFollowsTheSettingsAndTheEngine)
{
    HalcyraProcessor p;
    prepare (p, kRate, 256);
    const double normal = p.getTailLengthSeconds();
    setParam (p, "rtm", 10.0f);
    renderImpulse (p, 0.01);
    const double longer = p.getTailLengthSeconds();
    EXPECT_GT (longer, 2.0 * normal);
    EXPECT_LE (longer, 120.0);

    // Twin delays: 300 ms at 50 % feedback falls by 60 dB in 0.9 / -log10(0.5) s.
    setParam (p, "mode", 3.0f);
    setParam (p, "tdDly1", 300.0f);
    setParam (p, "tdFb1", 50.0f);
    renderImpulse (p, 0.01);
    EXPECT_NEAR (p.getTailLengthSeconds(), 0.9 / std::log10 (2.0) + 0.5, 1e-3);
}

TEST (Voicing, EnteringTwinDelaysSeedsTheDelaysOnTheMessageThread)
{
    HalcyraProcessor p;
    prepare (p, kRate, 256);
    setParam (p, "siz", 20.0f);
    renderImpulse (p, 0.01);
    setParam (p, "mode", 3.0f);
    renderImpulse (p, 0.01); // the audio thread only records the request
    EXPECT_TRUE (p.twinSeedPending.load());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_FALSE (p.twinSeedPending.load());
    // Taps spaced by 2.9 ms per metre of size.
    EXPECT_NEAR (p.apvts.getRawParameterValue ("tdDly1")->load(), 58.0f, 0.05f);
    EXPECT_NEAR (p.apvts.getRawParameterValue ("tdDly2")->load(), 116.0f, 0.05f);
}
