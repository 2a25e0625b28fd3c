// Tail length per engine, against values worked out by hand.
#include "programs/TailLength.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace programs;

TEST (TailLength, ReverbStretchesTheDecayByItsLongestBand)
{
    // 2 s decay, bass 1.5 the longest ratio: 2 x 1.11 x 1.5 x 1.15 = 3.8295, plus 10 ms and 100 ms.
    EXPECT_NEAR (reverbTailSeconds (2.0f, 0.5f, 1.5f, 10.0f, 100.0f), 3.9395, 1e-4);
    // No band above 1: the ratio is 1.
    EXPECT_NEAR (reverbTailSeconds (2.0f, 0.5f, 0.8f, 0.0f, 0.0f), 2.553, 1e-4);
}

TEST (TailLength, TwinDelayRepeatsUntilTheStrongestFeedbackHasFallen)
{
    const float delays[4] = { 100.0f, 300.0f, 0.0f, 0.0f };
    const float feedback[4] = { 50.0f, -80.0f, 0.0f, 0.0f };
    // 0.3 s repeats at 0.8: 60 dB takes 0.3 x 3 / -log10(0.8) seconds.
    EXPECT_NEAR (twinDelayTailSeconds (delays, feedback, 1.0f), 0.9 / -std::log10 (0.8) + 0.5, 1e-3);
    // The master time stretches the delays (never below 1x).
    EXPECT_NEAR (twinDelayTailSeconds (delays, feedback, 2.0f), 1.8 / -std::log10 (0.8) + 0.5, 1e-3);
    EXPECT_NEAR (twinDelayTailSeconds (delays, feedback, 0.5f), 0.9 / -std::log10 (0.8) + 0.5, 1e-3);
    // Without feedback: one pass of the longest delay.
    const float none[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    EXPECT_NEAR (twinDelayTailSeconds (delays, none, 1.0f), 0.8, 1e-6);
    // Near-unity feedback: -log10 of the gain is floored at 0.05, so the tail stays finite.
    const float loud[4] = { 95.0f, 0.0f, 0.0f, 0.0f };
    EXPECT_NEAR (twinDelayTailSeconds (delays, loud, 1.0f), 0.9 / 0.05 + 0.5, 1e-3);
}

TEST (TailLength, EffectsAddLengthPreDelayAndTheFeedbackFall)
{
    // -6.0206 dB is a loop gain of 0.5: three 50 ms periods per decade, 0.15 s / 0.30103.
    EXPECT_NEAR (effectsTailSeconds (100.0f, 20.0f, -6.0206f, 50.0f), 0.2 + 0.02 + 0.15 / 0.30103 + 0.5, 1e-3);
    // A zero feedback delay falls in the loop's minimum period.
    EXPECT_NEAR (effectsTailSeconds (0.0f, 0.0f, -6.0206f, 0.0f), 0.006312 / 0.30103 + 0.5, 1e-4);
    // -60 dB counts as no feedback.
    EXPECT_NEAR (effectsTailSeconds (100.0f, 20.0f, -60.0f, 50.0f), 0.72, 1e-5);
}

TEST (TailLength, HostSeesHalfASecondToTwoMinutes)
{
    EXPECT_EQ (limitTailSeconds (0.1f), 0.5f);
    EXPECT_EQ (limitTailSeconds (std::nanf ("")), 0.5f);
    EXPECT_EQ (limitTailSeconds (7.0f), 7.0f);
    EXPECT_EQ (limitTailSeconds (500.0f), 120.0f);
}
