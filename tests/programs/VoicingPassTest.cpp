// The reverb voicing pass: worked examples, then properties measured on rendered responses.
#include "VoicingPassRig.h"

#include "DecayMeasurement.h"
#include "programs/ProgramLookup.h"

#include <gtest/gtest.h>

#include <cmath>

using programs::VoicingParameters;
using voicingtest::PassRig;

namespace
{
constexpr int kReverb = 0, kRandom = 1, kAmbience = 2;
// The pass scales every decay time by this before the tank's own design.
constexpr double kDecayScaling = 0.9009009;

VoicingParameters withMode (int mode)
{
    VoicingParameters p;
    p.mode = (float) mode;
    return p;
}
} // namespace

TEST (VoicingPass, DecayTimeFollowsTheModesMultiplierCurve)
{
    // "dco" 10 switches off the size-scaled times, so the decay is multiplier x reverb time.
    const struct
    {
        int mode;
        float rtm;
        double multiplier; // read off the curves by hand
    } cases[] = {
        { kReverb, 2.5f, 1.1908 },                           // a breakpoint of the Reverb curve
        { kRandom, 0.3f, 0.82 + 0.04 * (0.3 - 0.4) / 0.3 },  // below the first point: first segment extended
        { kRandom, 1.815f, 0.95 + 0.05 * 0.5 },              // halfway between 1.13 and 2.5
        { kReverb, 12.0f, 0.9169 },                          // above the last point
    };
    for (const auto& c : cases)
    {
        PassRig rig;
        auto p = withMode (c.mode);
        p.rtm = c.rtm;
        p.dco = 10.0f;
        rig.run (p);
        EXPECT_NEAR (rig.tank().decaySeconds, c.multiplier * c.rtm * kDecayScaling, 1e-4) << c.mode << " " << c.rtm;
    }
}

TEST (VoicingPass, RtHfCutoffMapsOntoTheInternalDampingFrequency)
{
    const struct
    {
        int mode;
        float rtc;
        double dampingHz;
    } cases[] = {
        { kReverb, 1000.0f, 6784.3 },
        { kReverb, 3590.0f, 6784.3 },
        { kReverb, 20000.0f, 200000.0 },
        { kRandom, 19500.0f, 6784.3 },             // Random mode caps the top of the range at 3 kHz
        { kAmbience, 2000.0f, 200000.0 },          // Ambience always runs open
        // Geometric means map onto geometric means on the log-log segments.
        { kReverb, (float) std::sqrt (3590.0 * 6310.0), std::sqrt (6784.3 * 7740.8) },
        { kReverb, (float) std::sqrt (6310.0 * 10590.0), std::sqrt (7740.8 * 27715.3) },
    };
    for (const auto& c : cases)
    {
        PassRig rig;
        auto p = withMode (c.mode);
        p.rtc = c.rtc;
        rig.run (p);
        EXPECT_NEAR (rig.tank().dampingHz / c.dampingHz, 1.0, 1e-4) << c.mode << " " << c.rtc;
    }
}

TEST (VoicingPass, BloomOffsetsThePreDelay)
{
    PassRig rig;
    auto p = withMode (kReverb);
    p.bloom = 200.0f;
    rig.run (p);
    EXPECT_FLOAT_EQ (rig.tank().preDelayOffsetMs, 400.0f);
    EXPECT_FLOAT_EQ (rig.tank().preDelayOffsetMix, 0.6f);

    p.bloom = 50.0f;
    rig.run (p);
    EXPECT_FLOAT_EQ (rig.tank().preDelayOffsetMs, 150.0f);
}

TEST (VoicingPass, CharacterOnlySwitchesTheWallAndTheEarlyTimes)
{
    PassRig classic, narrow;
    auto p = withMode (kReverb);
    classic.run (p);
    p.character = 1.0f;
    narrow.run (p);

    auto& t = narrow.tank();
    EXPECT_TRUE (t.wallOn);
    EXPECT_EQ (t.wallHz, 8300.0f);
    EXPECT_EQ (t.wallPeakDb, 6.0f);
    EXPECT_EQ (t.wallPeakHz, 8000.0f);
    EXPECT_EQ (t.wallOrder, 8);
    EXPECT_EQ (t.wallPeakQ, 0.8f);
    EXPECT_FALSE (t.earlyTimesAbsolute);
    EXPECT_FALSE (classic.tank().wallOn);
    EXPECT_TRUE (classic.tank().earlyTimesAbsolute);

    // Undo just those two things and the tanks must sound identical.
    t.setBandwidthWallHz (0.0f, 0.0f, 0.0f, 8, 2.0f);
    t.earlyTimesAbsolute = true;
    std::vector<float> l1, r1, l2, r2;
    classic.impulseResponse (0.5, l1, r1);
    narrow.impulseResponse (0.5, l2, r2);
    EXPECT_EQ (l1, l2);
    EXPECT_EQ (r1, r2);
}

TEST (VoicingPass, ClampsOutOfRangeControls)
{
    PassRig rig;
    auto p = withMode (kReverb);
    p.dif = 250.0f;
    p.shp = 900.0f;
    p.spr = 5000.0f;
    p.pdl = -20.0f;
    p.bas = 100.0f;
    p.xov = 1.0f;
    p.shl = -50.0f;
    for (int i = 0; i < 12; ++i)
    {
        p.pdel[i] = 9000.0f;
        p.plv[i] = 1000.0f;
    }
    rig.run (p);
    const auto& t = rig.tank();
    EXPECT_EQ (t.diffusion, 1.0f);
    EXPECT_EQ (t.injectAmount, 1.0f);
    EXPECT_EQ (t.injectSpanMs, 450.0f);
    EXPECT_EQ (t.preDelayMs, 0.0f);
    EXPECT_LE (t.bassMultiply, 20.0f);
    EXPECT_EQ (t.crossoverHz, 20.0f);
    EXPECT_EQ (t.outputToneMix, 0.0f);
    EXPECT_EQ (t.earlyTapMs[11], 500.0f);
    EXPECT_EQ (t.earlyTapGain[0], 2.5f);
}

TEST (VoicingPass, GeometryChangeWhileSoundingFlipsToTheOtherTank)
{
    PassRig rig;
    auto p = withMode (kReverb);
    rig.run (p); // takes the geometry: nothing held yet
    rig.context.wetPeak = 0.1f;

    p.siz += 0.005f; // within the tolerance
    auto out = rig.run (p);
    EXPECT_FALSE (out.geometryCrossfade);
    EXPECT_EQ (rig.active.load(), 0);

    p.siz += 0.02f;
    out = rig.run (p);
    EXPECT_TRUE (out.geometryCrossfade);
    EXPECT_EQ (rig.active.load(), 1);
    EXPECT_NEAR (rig.pass.heldSizeMetres(), p.siz, 1e-6);
    EXPECT_NEAR (rig.b->sizeScale, p.siz / 39.0f, 1e-6); // the new tank carries the new size

    // While that crossfade runs a further move waits, then starts the next one.
    rig.context.crossfadeRunning = true;
    const float waiting = p.siz + 3.0f;
    p.siz = waiting;
    out = rig.run (p);
    EXPECT_FALSE (out.geometryCrossfade);
    EXPECT_NE (rig.pass.heldSizeMetres(), waiting);
    rig.context.crossfadeRunning = false;
    out = rig.run (p);
    EXPECT_TRUE (out.geometryCrossfade);
    EXPECT_EQ (rig.pass.heldSizeMetres(), waiting);
    EXPECT_EQ (rig.active.load(), 0);

    // Silence, another engine or an unprepared processor take a change at once.
    rig.context.wetPeak = 0.0f;
    p.siz = 10.0f;
    out = rig.run (p);
    EXPECT_FALSE (out.geometryCrossfade);
    EXPECT_EQ (rig.pass.heldSizeMetres(), 10.0f);
}

TEST (VoicingPass, CrossfadeStartsFromTheLevelBeingLeft)
{
    PassRig rig;
    auto p = withMode (kReverb);
    p.lev = -6.0f;
    rig.context.levelTrimDb = -4.0f;
    rig.run (p);
    rig.context.wetPeak = 0.1f;
    p.pdl += 5.0f;
    const auto out = rig.run (p);
    ASSERT_TRUE (out.geometryCrossfade);
    EXPECT_NEAR (out.crossfadeFromGain, std::pow (10.0, -10.0 / 20.0), 1e-6);
}

TEST (VoicingPass, StaleIdleTankIsRefreshedBeforeTheFlip)
{
    // After 0.8 s without a crossfade the idle tank becomes a copy of the active one; sooner, it
    // keeps what it held.
    for (int samplesSince : { (int) (0.5 * voicingtest::kRate), (int) (1.0 * voicingtest::kRate) })
    {
        PassRig rig;
        auto p = withMode (kReverb);
        p.rtm = 3.0f;
        rig.run (p);
        for (int i = 0; i < 1000; ++i)
        {
            float l, r;
            rig.a->process (i == 0 ? 1.0f : 0.0f, l, r);
        }
        rig.context.wetPeak = 0.1f;
        rig.context.samplesSinceCrossfade = samplesSince;
        p.siz += 1.0f;
        ASSERT_TRUE (rig.run (p).geometryCrossfade);
        float l = 0.0f, r = 0.0f;
        rig.b->process (0.0f, l, r);
        if (samplesSince > 0.8 * voicingtest::kRate)
            EXPECT_NE (std::abs (l) + std::abs (r), 0.0f) << "the copy carries the sounding tail";
        else
            EXPECT_EQ (std::abs (l) + std::abs (r), 0.0f) << "the idle tank stays as it was";
    }
}

// A pass over the same parameters and state is skipped (a static setting costs no voicing);
// every change that could alter what the engines get runs a full pass. A setting the pass always
// writes is spoiled behind its back to tell a full pass from a skipped one.
TEST (VoicingPass, OnlyUnchangedPassesAreSkipped)
{
    constexpr float kSpoilt = -1.0f;
    struct Change
    {
        const char* name;
        void (*apply) (PassRig&, VoicingParameters&);
        bool voices;
    };
    const Change changes[] = {
        { "nothing", [] (PassRig&, VoicingParameters&) {}, false },
        { "the level only", [] (PassRig&, VoicingParameters& p) { p.lev -= 3.0f; }, false },
        { "the wet level", [] (PassRig& r, VoicingParameters&) { r.context.wetPeak = 0.5f; }, false },
        { "a decay time", [] (PassRig&, VoicingParameters& p) { p.rtm += 0.001f; }, true },
        { "a pre-echo", [] (PassRig&, VoicingParameters& p) { p.plv[11] = -3.0f; }, true },
        { "an effects setting", [] (PassRig&, VoicingParameters& p) { p.fxHp[1] = 200.0f; }, true },
        { "the program", [] (PassRig& r, VoicingParameters&) { r.context.currentProgram = 3; }, true },
        { "the algorithm", [] (PassRig& r, VoicingParameters&) { r.context.programAlgorithm = 2; }, true },
        { "the forced engine", [] (PassRig& r, VoicingParameters&) { r.context.engineOverride = 2; }, true },
        { "the active tank", [] (PassRig& r, VoicingParameters&) { r.active.store (1); }, true },
        { "the tanks behind the pass", [] (PassRig& r, VoicingParameters&) { r.pass.forgetLastPass(); }, true },
        { "a prepare", [] (PassRig& r, VoicingParameters&) { r.pass.forgetHeldGeometry(); }, true },
    };
    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.name);
        PassRig rig;
        auto p = withMode (kReverb);
        rig.run (p);
        change.apply (rig, p);
        rig.tank().modDepthMs = kSpoilt;
        const auto out = rig.run (p);
        EXPECT_EQ (rig.tank().modDepthMs != kSpoilt, change.voices);
        EXPECT_FALSE (out.geometryCrossfade);
        EXPECT_FALSE (out.twinSeedRequested);
    }
}

// A geometry change too small for a crossfade leaves the tank on the geometry it has: the passes
// go on, so that the new geometry is taken as soon as nothing sounds.
TEST (VoicingPass, GeometryHeldBackIsTakenOnceSilent)
{
    PassRig rig;
    auto p = withMode (kReverb);
    rig.run (p);
    rig.context.wetPeak = 0.1f;
    const float before = p.siz;
    p.siz += 0.005f;
    rig.run (p);
    rig.run (p);
    EXPECT_EQ (rig.pass.heldSizeMetres(), before);
    rig.context.wetPeak = 0.0f;
    rig.run (p);
    EXPECT_EQ (rig.pass.heldSizeMetres(), p.siz);
    EXPECT_NEAR (rig.tank().sizeScale, p.siz / 39.0f, 1e-6);
}

// After a skipped pass for a new level, a geometry crossfade starts from that level.
TEST (VoicingPass, LevelChangedMeanwhileSetsTheCrossfadeStart)
{
    PassRig rig;
    auto p = withMode (kReverb);
    rig.run (p);
    rig.context.wetPeak = 0.1f;
    p.lev = -12.0f;
    rig.run (p);
    p.siz += 1.0f;
    const auto out = rig.run (p);
    ASSERT_TRUE (out.geometryCrossfade);
    EXPECT_NEAR (out.crossfadeFromGain, std::pow (10.0, -12.0 / 20.0), 1e-6);
}

TEST (VoicingPass, TwinDelaySeedOnEnteringTwinDelaysFromAReverbMode)
{
    PassRig rig;
    auto p = withMode (kReverb);
    p.siz = 20.0f;
    p.rtm = 2.0f;
    p.rtc = 5000.0f;
    EXPECT_FALSE (rig.run (p).twinSeedRequested);
    p.mode = 3.0f;
    const auto out = rig.run (p);
    EXPECT_TRUE (out.twinSeedRequested);
    EXPECT_EQ (out.engine, 1);
    EXPECT_EQ (out.twinSeedSize, 20.0f);
    EXPECT_EQ (out.twinSeedTime, 2.0f);
    EXPECT_EQ (out.twinSeedCutoff, 5000.0f);
    EXPECT_FALSE (rig.run (p).twinSeedRequested); // once per entry

    // Not when a program forces the engine.
    PassRig forced;
    forced.context.programEngine = 2;
    p.mode = 0.0f;
    forced.run (p);
    p.mode = 3.0f;
    const auto forcedOut = forced.run (p);
    EXPECT_FALSE (forcedOut.twinSeedRequested);
    EXPECT_EQ (forcedOut.engine, 2);
}

TEST (VoicingPass, ReverbTimeLengthensTheMeasuredDecay)
{
    // Program 0's row, Reverb mode: the measured 1 kHz decay grows with every step of "rtm".
    double previous = 0.0;
    for (float rtm : { 0.5f, 1.0f, 2.0f, 4.0f, 10.0f })
    {
        PassRig rig (voicingtest::kRate, 0);
        auto p = withMode (kReverb);
        p.rtm = rtm;
        rig.run (p);
        std::vector<float> left, right;
        rig.impulseResponse (1.0 + 2.0 * rtm, left, right);
        const double t60 = decaytest::octaveBandT60 (left, right, 1000.0, voicingtest::kRate);
        EXPECT_GT (t60, previous * 1.2) << rtm;
        previous = t60;
    }
}

TEST (VoicingPass, BassMultiplyLengthensTheLowDecay)
{
    auto lowToMid = [] (float bas) {
        PassRig rig (voicingtest::kRate, 0);
        auto p = withMode (kReverb);
        p.rtm = 2.0f;
        p.bas = bas;
        rig.run (p);
        std::vector<float> left, right;
        rig.impulseResponse (6.0, left, right);
        return decaytest::octaveBandT60 (left, right, 125.0, voicingtest::kRate)
               / decaytest::octaveBandT60 (left, right, 1000.0, voicingtest::kRate);
    };
    const double flat = lowToMid (1.0f), boosted = lowToMid (2.5f);
    EXPECT_GT (boosted, 1.3);
    EXPECT_GT (boosted, flat * 1.3);
}

TEST (VoicingPass, LargerSizeDelaysTheFirstReflections)
{
    auto onsetMs = [] (float size) {
        PassRig rig (voicingtest::kRate, 0);
        auto p = withMode (kReverb);
        p.siz = size;
        p.pdl = 0.0f;
        rig.run (p);
        std::vector<float> left, right;
        rig.impulseResponse (0.5, left, right);
        float peak = 0.0f;
        for (size_t i = 0; i < left.size(); ++i)
            peak = std::max ({ peak, std::abs (left[i]), std::abs (right[i]) });
        for (size_t i = 0; i < left.size(); ++i)
            if (std::max (std::abs (left[i]), std::abs (right[i])) > 0.1f * peak)
                return 1000.0 * (double) i / voicingtest::kRate;
        return 1.0e9;
    };
    // The tank's paths scale with the size, so five times the size arrives about five times later.
    const double small = onsetMs (8.0f), large = onsetMs (40.0f);
    EXPECT_GT (small, 0.0);
    EXPECT_GT (large, 3.0 * small);
}

TEST (VoicingPass, EveryModeAndProgramStaysFinite)
{
    for (int mode : { 0, 1, 2, 3, 4 })
        for (int program : { -1, 0, 20, 35 })
        {
            PassRig rig (voicingtest::kRate, program);
            auto p = withMode (mode);
            rig.run (p);
            std::vector<float> left, right;
            rig.impulseResponse (1.0, left, right);
            for (size_t i = 0; i < left.size(); ++i)
                ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i])) << mode << " " << program << " " << i;
        }
}
