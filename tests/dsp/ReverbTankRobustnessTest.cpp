// Settings written straight into the tank without their update call, or far outside sane
// values, must neither read outside its tables nor overflow.
#include "TankTestHelpers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tanktest;

TEST (ReverbTankRobustness, OutOfRangeSettingsWrittenDirectlyStayFinite)
{
    for (float wobbleHz : { -3.0f, -1.0e-30f, 0.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        auto tank = makeTank();
        tank->earlyFieldCount = 0;
        tank->gateHoldMs = 1.0e12f;
        tank->gateRatio = 2.0f;
        tank->gateThresholdDb = -20.0f;
        tank->tapBurstMs = 5.0f;
        tank->prepare (kRate);
        tank->tapBurstCount = 100000; // more than the burst tables hold, without setTapBurst
        tank->tapWobbleMs = 0.5f;
        tank->tapJumpMs = 0.5f;
        tank->tapWobbleHz = wobbleHz;
        Noise noise;
        float l = 0.0f, r = 0.0f;
        for (int i = 0; i < 20000; ++i)
        {
            tank->process (noise.next(), l, r);
            ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << wobbleHz << " sample " << i;
        }
        EXPECT_GE (tank->gateHoldSamples, 0);
    }
}
