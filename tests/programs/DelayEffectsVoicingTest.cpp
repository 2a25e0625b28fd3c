// The twin-delay and effects sections of the voicing pass: level law, nearest factory entry and
// its modulators, clamps and the effects output trim.
#include "programs/DelayEffectsVoicing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using programs::VoicingParameters;

namespace
{
// Sample rate both engines are prepared at; every millisecond-to-sample expectation below
// multiplies by 48 because of it.
constexpr double kRate = 48000.0;

// Fills only the delay, level and feedback of the four lines; every other field keeps its
// VoicingParameters default, and the array references make any count other than four fail to
// compile.
VoicingParameters twinDelaySettings (const float (&ms)[4], const float (&db)[4], const float (&percent)[4])
{
    VoicingParameters p;
    for (int k = 0; k < 4; ++k)
    {
        p.tdDly[k] = ms[k];
        p.tdLvl[k] = db[k];
        p.tdFb[k] = percent[k];
    }
    return p;
}

// "Pitter Patter" and "On and On" as a user would dial them in.
const VoicingParameters kPitterPatter = twinDelaySettings ({ 112.07f, 198.04f, 300.0f, 954.0f }, { -6.0f, -6.0f, -15.0f, -15.0f },
                                                          { 0.0f, 0.0f, 73.0f, -75.0f });
// 0.42 as a linear gain expressed in dB, about 20 x log10(0.42) = -7.54 dB.
const float kOnAndOnLevelDb = 20.0f * std::log10 (0.42f);
const VoicingParameters kOnAndOnRaised = twinDelaySettings ({ 600.8f, 600.8f, 1200.0f, 1200.0f },
                                                            { 0.0f, 0.0f, kOnAndOnLevelDb, kOnAndOnLevelDb },
                                                            { 11.5f, 11.5f, 38.5f, -38.5f });

// Both engines are created on the heap and prepared at kRate in the constructor, so every test
// voices engines that already know their rate.
struct Engines
{
    std::unique_ptr<orv::TwinDelay> twin = std::make_unique<orv::TwinDelay>();
    std::unique_ptr<orv::EffectsEngine> effects = std::make_unique<orv::EffectsEngine>();
    Engines()
    {
        twin->prepare (kRate);
        effects->prepare (kRate);
    }
};
} // namespace

TEST (DelayEffectsVoicing, LevelsBelowTheControlsBottomAreSilent)
{
    // The cut to silence sits between -59.5 and -59 dB: -59 still gives 10^(-59/20) = 10^-2.95,
    // and NaN is also silent rather than propagating.
    EXPECT_EQ (programs::delayLevelGain (-59.5f), 0.0f);
    EXPECT_EQ (programs::delayLevelGain (-120.0f), 0.0f);
    EXPECT_FLOAT_EQ (programs::delayLevelGain (-59.0f), (float) std::pow (10.0, -2.95));
    EXPECT_FLOAT_EQ (programs::delayLevelGain (0.0f), 1.0f);
    EXPECT_EQ (programs::delayLevelGain (std::nanf ("")), 0.0f);
}

TEST (DelayEffectsVoicing, NearestFactoryEntryGivesRoutingAndModulation)
{
    Engines e;
    EXPECT_EQ (programs::nearestTwinDelayEntry (kPitterPatter), 3);
    // Row -1 voices from the settings alone, with no program row.
    programs::voiceTwinDelay (*e.twin, kPitterPatter, -1);
    EXPECT_EQ (e.twin->routing, 0);
    EXPECT_NEAR (e.twin->modDepthSamples, 0.3225e-3 * kRate, 1e-3);
    EXPECT_FLOAT_EQ (e.twin->modRateHz, 3.2f);
    // 0.5011872 is 10^(-6/20), the -6 dB level; -75 % feedback becomes -0.75, and 954 ms becomes
    // 954 x 48 samples.
    EXPECT_FLOAT_EQ (e.twin->tapLevel[0], 0.5011872f);
    EXPECT_FLOAT_EQ (e.twin->feedback[3], -0.75f);
    EXPECT_NEAR (e.twin->delaySamples[3], 954.0 * 48.0, 1e-2);

    EXPECT_EQ (programs::nearestTwinDelayEntry (kOnAndOnRaised), 9);
    programs::voiceTwinDelay (*e.twin, kOnAndOnRaised, -1);
    EXPECT_EQ (e.twin->routing, 1);
    EXPECT_FLOAT_EQ (e.twin->crossAmount, 1.58f);
    EXPECT_FLOAT_EQ (e.twin->modRateHz, 3.4f);
    // Re-seeded for the new rate: each modulator from its own seed, holding for one period.
    const std::uint32_t seeds[] = { 1000, 8919, 16838, 24757 };
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ (e.twin->wander[k].rngState, seeds[k]);
        // Hold is one period of 3.4 Hz, 48000 / 3.4 = about 14118 samples; the smoothing pole has
        // a time constant of 0.35 of that period.
        EXPECT_NEAR (e.twin->wander[k].holdSamples, kRate / 3.4, 1.0);
        EXPECT_NEAR (e.twin->wander[k].smoothCoef, 1.0 - std::exp (-1.0 / (0.35 / 3.4 * kRate)), 1e-7);
    }
}

TEST (DelayEffectsVoicing, ModulatorsRunOnUnlessTheRateOrSampleRateChanges)
{
    Engines e;
    programs::voiceTwinDelay (*e.twin, kPitterPatter, -1);
    float l, r;
    // An impulse, then 20000 samples, so the first modulator's state has moved off its seed before
    // the re-voicing.
    for (int i = 0; i < 20000; ++i)
        e.twin->process (i == 0 ? 1.0f : 0.0f, 0.0f, l, r);
    const auto running = e.twin->wander[0].rngState;
    ASSERT_NE (running, 1000u);

    // Another entry with the same rate: the depth follows, the modulators run on.
    auto moved = kPitterPatter;
    // These times land nearest entry 7, which shares the 3.2 Hz rate of entry 3, so only the depth
    // may change.
    moved.tdDly[3] = 1000.0f;
    moved.tdDly[0] = 102.0f;
    moved.tdDly[1] = 198.0f;
    ASSERT_EQ (programs::nearestTwinDelayEntry (moved), 7);
    programs::voiceTwinDelay (*e.twin, moved, -1);
    EXPECT_NEAR (e.twin->modDepthSamples, 0.2675e-3 * kRate, 1e-3);
    EXPECT_EQ (e.twin->wander[0].rngState, running);

    // A new sample rate re-seeds them.
    e.twin->prepare (96000.0);
    programs::voiceTwinDelay (*e.twin, moved, -1);
    EXPECT_EQ (e.twin->wander[0].rngState, 1000u);
    EXPECT_NEAR (e.twin->wander[0].holdSamples, 96000.0 / 3.2, 1.0); // one period of the 3.2 Hz rate
}

TEST (DelayEffectsVoicing, TwinDelaySettingsAreClampedAndTimesFollowScaleAndFine)
{
    Engines e;
    auto p = kPitterPatter;
    // Each value lies outside its range: delay above 4000 ms, feedback beyond 95 %, pan outside
    // 0..100, fine beyond 2000 samples, and a rolloff above the audio band.
    p.tdDly[0] = 5000.0f;
    p.tdFb[1] = 120.0f;
    p.tdFb[2] = -300.0f;
    p.tdPan[0] = 150.0f;
    p.tdPan[1] = -20.0f;
    p.tdFin[0] = 3000.0f;
    p.tdFin[1] = -7.0f;
    p.tdMst = 0.5f;
    p.tdRol[0] = 1000.0f;
    p.tdRol[1] = 25000.0f;
    programs::voiceTwinDelay (*e.twin, p, -1);
    const auto& t = *e.twin;
    EXPECT_EQ (t.delayMs[0], 4000.0f);
    EXPECT_FLOAT_EQ (t.feedback[1], 0.95f);
    EXPECT_FLOAT_EQ (t.feedback[2], -0.95f);
    EXPECT_EQ (t.pan[0], 1.0f);
    EXPECT_EQ (t.pan[1], 0.0f);
    EXPECT_EQ (t.fineSamples[0], 2000.0f);
    // Half time, plus the side's fine offset: line 0 is a left line, line 1 a right one.
    EXPECT_NEAR (t.delaySamples[0], 0.5 * 4000.0 * 48.0 + 2000.0, 0.05);
    EXPECT_NEAR (t.delaySamples[1], 0.5 * 198.04 * 48.0 - 7.0, 0.05);
    EXPECT_NEAR (t.dampCoef[0], 1.0 - std::exp (-2.0 * M_PI * 1000.0 / kRate), 1e-6);
    // A rolloff of 25 kHz leaves the damping coefficient at 1, passing the line unfiltered.
    EXPECT_EQ (t.dampCoef[1], 1.0f);
}

TEST (DelayEffectsVoicing, LinearReadsOnlyForTheRowsThatAskForThem)
{
    Engines e;
    const struct
    {
        int row;
        bool linear;
    } cases[] = { { 45, true }, { 46, false }, { 47, true }, { 48, true }, { 49, true }, { 54, false }, { -1, false } };
    for (const auto& c : cases)
    {
        programs::voiceTwinDelay (*e.twin, kPitterPatter, c.row);
        EXPECT_EQ (e.twin->linearInterpolation, c.linear) << c.row;
    }
}

TEST (DelayEffectsVoicing, EffectsSettingsRoundAndClamp)
{
    Engines e;
    const struct
    {
        float fxNum;
        int voices;
    } counts[] = { { 0.4f, 1 }, { 0.5f, 1 }, { -3.0f, 1 }, { 1.5f, 2 }, { 40.4f, 40 }, { 99.0f, 40 } };
    for (const auto& c : counts)
    {
        VoicingParameters p;
        p.fxNum = c.fxNum;
        programs::voiceEffects (*e.effects, p, -1);
        EXPECT_EQ (e.effects->voiceCount, c.voices) << c.fxNum;
    }

    VoicingParameters p;
    // Each field is out of range or at an edge; the expectations show the clamps: length 600 ms,
    // slope 255, diffusion 0.99, mono 50 % as 0.5, and a negative high-pass frequency giving a
    // zero coefficient.
    p.fxFbl = 0.0f;
    p.fxLng = 900.0f;
    p.fxWan = -5.0f;
    p.fxSlp = 300.0f;
    p.fxDif = 150.0f;
    p.fxMon = 50.0f;
    p.fxHp[0] = 100.0f;
    p.fxHp[1] = -10.0f;
    p.fxSgn = 1.0f;
    programs::voiceEffects (*e.effects, p, -1);
    const auto& fx = *e.effects;
    EXPECT_FLOAT_EQ (fx.feedbackLevel, 0.95f);
    EXPECT_EQ (fx.lengthMs, 600.0f);
    EXPECT_EQ (fx.wanderMs, 0.0f);
    EXPECT_EQ (fx.slope, 255.0f);
    EXPECT_FLOAT_EQ (fx.diffusion, 0.99f);
    EXPECT_FLOAT_EQ (fx.monoAmount, 0.5f);
    EXPECT_NEAR (fx.highPassCoef[0], 1.0 - std::exp (-2.0 * M_PI * 100.0 / kRate), 1e-6);
    EXPECT_EQ (fx.highPassCoef[1], 0.0f);
    EXPECT_TRUE (fx.alternateSign);
}

TEST (DelayEffectsVoicing, EffectsProgramsCarryTheirOutputTrim)
{
    Engines e;
    const struct
    {
        int row;
        float gain;
    } cases[] = { { 94, 1.0f }, { 87, (float) std::pow (10.0, -3.0 / 20.0) }, { 92, (float) std::pow (10.0, -2.0 / 20.0) }, { 20, 1.0f }, { -1, 1.0f } };
    for (const auto& c : cases)
    {
        programs::voiceEffects (*e.effects, VoicingParameters(), c.row);
        EXPECT_FLOAT_EQ (e.effects->outGain, c.gain) << c.row;
    }
}
