// Ambience anchors and the early-field table.
#include "VoicingPassRig.h"

#include "programs/AmbienceAnchors.h"
#include "programs/BodyTaps.h"
#include "programs/EarlyFieldVoicing.h"
#include "programs/ProgramLookup.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace programs;

TEST (AmbienceAnchors, StandingOnAnAnchorGivesItsValuesExactly)
{
    const AmbienceAnchor& a = kAmbAnchors[3];
    const auto pair = nearestAnchors (a.rtm, a.siz, a.dif, a.rtl, a.ardl);
    EXPECT_EQ (pair.best, 3);
    EXPECT_EQ (pair.bestWeight, 1.0f);

    const auto v = ambienceVoicingAt (a.rtm, a.siz, a.dif, a.rtl, a.ardl);
    EXPECT_EQ (v.earlyFieldSmoothHz, 750.0f);
    EXPECT_EQ (v.tapBurstScale, 40.0f);
    EXPECT_EQ (v.earlyFieldDiffusion, 1.0f);
    EXPECT_EQ (v.tankQDb, -100.0f);
    EXPECT_NEAR (v.burstGain, std::pow (10.0, -4.0 / 20.0), 1e-6); // its burst level, -4 dB
}

TEST (AmbienceAnchors, EqualDistancesShareTheWeight)
{
    // Halfway between anchors 0 and 1 (time on a log axis); every other anchor is farther.
    const float rtm = (float) std::sqrt (3.34 * 2.75);
    const auto pair = nearestAnchors (rtm, 37.5f, 75.0f, 71.0f, 2860.0f);
    EXPECT_EQ (std::min (pair.best, pair.second), 0);
    EXPECT_EQ (std::max (pair.best, pair.second), 1);
    EXPECT_NEAR (pair.bestWeight, 0.5f, 1e-4f);

    // Their diffusions 0.33 and 0.45 blend to the middle.
    EXPECT_NEAR (ambienceVoicingAt (rtm, 37.5f, 75.0f, 71.0f, 2860.0f).earlyFieldDiffusion, 0.39f, 1e-4f);
}

TEST (AmbienceAnchors, NearerAnchorWeighsMoreByInverseSquaredDistance)
{
    // A quarter of the way from anchor 0 to anchor 1 in size only: distances in the ratio 1 : 3,
    // squared 1 : 9, so anchor 0 weighs 9 / 10.
    const auto pair = nearestAnchors (3.34f, 41.0f - 0.25f * 1.0f, 75.0f, 71.0f, 2860.0f);
    // Only size differs from anchor 0, by 0.25 m; anchor 1 differs in time and size too, so
    // compute its squared distance here.
    const double d0 = std::pow (0.25 / 41.0, 2.0);
    const double d1 = std::pow (std::log (3.34 / 2.75) / 1.2, 2.0) + std::pow ((40.75 - 34.0) / 41.0, 2.0);
    EXPECT_EQ (pair.best, 0);
    EXPECT_NEAR (pair.bestWeight, (1.0 / d0) / (1.0 / d0 + 1.0 / d1), 1e-5);
}

namespace
{
EarlyFieldSource ambienceSource (const AmbienceVoicing& a, float sizeMetres)
{
    EarlyFieldSource s;
    s.ambience = &a;
    s.burstBaseMs = std::max (80.0f * sizeMetres / 38.0f, 26.0f); // "aind" 0
    s.preDelayMs = 0.0f;
    s.sizeMetres = sizeMetres;
    return s;
}
} // namespace

TEST (EarlyFieldVoicing, BodyTapsWinOverTheBurstEvenInAmbience)
{
    // Program 20 is "Brick Wall": its 90 body taps at 0.3 of their gain.
    const RowVoicing rv = rowVoicingFor (rowForProgram (20));
    ASSERT_EQ (std::string (programNameForRow (rowForProgram (20))), "Brick Wall");
    const auto ambience = ambienceVoicingAt (1.0f, 10.0f, 75.0f, 71.0f, 2860.0f);
    voicingtest::PassRig rig;
    auto s = ambienceSource (ambience, 10.0f);
    s.row = &rv;
    fillEarlyField (rig.tank(), s);

    const auto& t = rig.tank();
    ASSERT_EQ (t.earlyFieldCount, kBrickWallBodyTapCount);
    const double sampleMs = 1000.0 / voicingtest::kRate;
    for (int i = 0; i < kBrickWallBodyTapCount; ++i)
    {
        EXPECT_NEAR (t.earlyField[i].delayMs, kBrickWallBodyTaps[i].delayMs, 0.5 * sampleMs + 1e-4) << i;
        EXPECT_FLOAT_EQ (t.earlyField[i].gain, 0.3f * kBrickWallBodyTaps[i].gain) << i;
        EXPECT_EQ (t.earlyField[i].side, kBrickWallBodyTaps[i].side) << i;
    }
}

TEST (EarlyFieldVoicing, BurstStartsTwelveMillisecondsBeforeItsBase)
{
    // Size 10 m: the base is max(80 x 10 / 38, 26) = 26 ms, so the fixed taps start at 14 ms.
    const auto ambience = ambienceVoicingAt (1.1f, 14.0f, 75.0f, 34.0f, 2860.0f);
    voicingtest::PassRig rig;
    fillEarlyField (rig.tank(), ambienceSource (ambience, 10.0f));
    const auto& t = rig.tank();
    ASSERT_EQ (t.earlyFieldCount, 6 + 96);
    const double sampleMs = 1000.0 / voicingtest::kRate;
    EXPECT_NEAR (t.earlyField[0].delayMs, 14.0 + 1.0592446, 0.5 * sampleMs + 1e-4);
    EXPECT_NEAR (t.earlyField[5].delayMs, 14.0 + 10.245927, 0.5 * sampleMs + 1e-4);
    // Fixed taps alternate sides; every delay lands on a whole sample.
    for (int i = 0; i < t.earlyFieldCount; ++i)
    {
        const double samples = t.earlyField[i].delayMs / sampleMs;
        EXPECT_NEAR (samples, std::round (samples), 1e-3) << i;
        if (i < 6)
        {
            EXPECT_EQ (t.earlyField[i].side, i & 1) << i;
        }
    }
    // The random taps follow the base and spread over the stretched span scaled by size.
    for (int i = 6; i < t.earlyFieldCount; ++i)
    {
        EXPECT_GE (t.earlyField[i].delayMs, 26.0f - sampleMs) << i;
        EXPECT_LE (t.earlyField[i].delayMs, 26.0f + 120.0f * ambience.burstStretch * 10.0f / 38.0f + sampleMs) << i;
    }
}

TEST (EarlyFieldVoicing, SameBurstOnEveryPassAndNoRowNoBurst)
{
    const auto ambience = ambienceVoicingAt (0.3f, 22.0f, 51.0f, 29.0f, 6310.0f); // anchor 9: stretched
    voicingtest::PassRig rig;
    fillEarlyField (rig.tank(), ambienceSource (ambience, 22.0f));
    std::vector<orv::EarlyTap> first (rig.tank().earlyField, rig.tank().earlyField + rig.tank().earlyFieldCount);
    fillEarlyField (rig.tank(), ambienceSource (ambience, 22.0f));
    ASSERT_EQ ((size_t) rig.tank().earlyFieldCount, first.size());
    for (size_t i = 0; i < first.size(); ++i)
    {
        EXPECT_EQ (rig.tank().earlyField[i].delayMs, first[i].delayMs);
        EXPECT_EQ (rig.tank().earlyField[i].gain, first[i].gain);
    }

    const RowVoicing neutral;
    EarlyFieldSource none;
    none.row = &neutral;
    fillEarlyField (rig.tank(), none);
    EXPECT_EQ (rig.tank().earlyFieldCount, 0);
}

TEST (EarlyFieldVoicing, FullTableDropsFurtherTaps)
{
    voicingtest::PassRig rig;
    auto& t = rig.tank();
    t.earlyFieldCount = 0;
    for (int i = 0; i < orv::ReverbTank::kEarlyFieldMax + 10; ++i)
        appendEarlyTap (t, (float) i, 0.5f, i & 1, 0.0f);
    EXPECT_EQ (t.earlyFieldCount, orv::ReverbTank::kEarlyFieldMax);
    appendEarlyTap (t, -5.0f, 0.5f, 0, 0.0f); // still dropped, and a negative delay is never stored
    EXPECT_EQ (t.earlyFieldCount, orv::ReverbTank::kEarlyFieldMax);

    t.earlyFieldCount = 0;
    appendEarlyTap (t, -5.0f, 0.5f, 0, 0.0f);
    EXPECT_EQ (t.earlyField[0].delayMs, 0.0f);
}
