// The input cache of the tank's update operations: when a call counts as changed.
#include "dsp/InputCache.h"

#include <gtest/gtest.h>

#include <limits>

TEST (InputCache, ReportsAChangeOnlyWhenAnInputDiffers)
{
    orv::InputCache cache;
    EXPECT_TRUE (cache.changed (48000.0f, 2.4f, 1.0f)); // nothing stored yet
    EXPECT_FALSE (cache.changed (48000.0f, 2.4f, 1.0f));
    EXPECT_TRUE (cache.changed (48000.0f, 2.5f, 1.0f));
    EXPECT_FALSE (cache.changed (48000.0f, 2.5f, 1.0f));
    EXPECT_TRUE (cache.changed (44100.0f, 2.5f, 1.0f));
}

TEST (InputCache, InvalidateForcesTheNextCall)
{
    orv::InputCache cache;
    cache.changed (1.0f, 2.0f);
    cache.invalidate();
    EXPECT_TRUE (cache.changed (1.0f, 2.0f));
    EXPECT_FALSE (cache.changed (1.0f, 2.0f));
}

TEST (InputCache, InputsCompareAsNumbers)
{
    // A NaN never equals itself: every call with it counts as a change.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    orv::InputCache cache;
    EXPECT_TRUE (cache.changed (1.0f, nan));
    EXPECT_TRUE (cache.changed (1.0f, nan));
    EXPECT_TRUE (cache.changed (1.0f, 0.0f));
    // -0 equals +0: no change.
    EXPECT_FALSE (cache.changed (1.0f, -0.0f));
}
