// The tank allocates only in prepare: process and the update operations never do.
#include "AllocationCounter.h"
#include "TankTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using tanktest::kRate;

TEST (AllocationCounter, CountsGlobalNew)
{
    const long long before = testsupport::allocationsOnThisThread();
    void* p = ::operator new (64); // a direct call, which the compiler may not elide
    std::vector<float> v (100);
    const long long after = testsupport::allocationsOnThisThread();
    ::operator delete (p);
    EXPECT_EQ (after - before, 2);
    EXPECT_EQ (v.size(), 100u);
}

TEST (ReverbTankAllocation, ProcessAndUpdatesDoNotAllocate)
{
    auto t = tanktest::makeTank();
    auto copy = tanktest::makeTank();
    tanktest::enableEverything (*t);
    t->prepare (kRate);
    copy->prepare (kRate);
    tanktest::buildEverythingAfterPrepare (*t);
    tanktest::Noise noise;
    float sink = 0.0f;

    const long long before = testsupport::allocationsOnThisThread();
    for (int i = 0; i < 96000; ++i)
    {
        float l, r;
        t->process (noise.next(), l, r);
        sink += l + r;
        if (i == 48000)
        {
            // Every update operation with changed inputs, as the voicing pass calls them.
            t->sizeScale = 0.8f;
            t->decaySeconds = 3.5f;
            t->injectAmount = 0.7f;
            t->preDelayMs = 30.0f;
            t->applyGeometry();
            t->updateDiffusion();
            t->updateInjection();
            t->refreshInjectRead();
            t->updateCoefficients();
            t->setSpin (80.0f);
            t->setBandwidthWallHz (9000.0f, 3.0f, 7000.0f, 12, 1.0f);
            t->setTapBurst (4.0f, 32);
            t->earlyFieldCount = 0;
            t->mirrorInjectionEchoes (0.4f, 1.2f);
            t->generateEarlyField (0.5f, 120.0f, 30, -3.0f);
            t->clearRecirculatingState();
            // The decay design's branches: damping bisection, high shelf, stability limiter, no compensation.
            t->decayHighRatio = 0.5f;
            t->updateCoefficients();
            t->decayHighRatio = 2.0f;
            t->updateCoefficients();
            t->decaySeconds = 61.7f;
            t->bassMultiply = 20.0f;
            t->updateCoefficients();
            t->bassCompensate = false;
            t->updateCoefficients();
            t->diffusion = 0.6f;
            t->updateDiffusion();
            t->generateEarlyField (0.3f, 200.0f, 300, 0.0f); // fills the table to 512
            t->setTapBurst (20.0f, 128);
        }
    }
    *copy = *t; // same rate: the target's buffers are already large enough
    const long long after = testsupport::allocationsOnThisThread();
    EXPECT_EQ (after - before, 0);
    EXPECT_TRUE (std::isfinite (sink));
}
