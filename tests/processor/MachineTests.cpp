#include "support/ProcessorHarness.h"

#include "processor/ParameterIds.h"

#include <gtest/gtest.h>

using namespace harness;

namespace
{
float raw (HalcyraProcessor& p, const char* id)
{
    return p.apvts.getRawParameterValue (id)->load();
}

// Moves "machineAB" the way host automation does and lets the message thread react.
void automateMachine (HalcyraProcessor& p, float normalised)
{
    p.machineParam->setValueNotifyingHost (normalised);
    p.handleUpdateNowIfNeeded();
}
} // namespace

TEST (Machines, SwitchingBackReturnsEverySettingButMix)
{
    HalcyraProcessor p;
    setParam (p, "siz", 10.0f);
    setParam (p, "rtm", 3.155f);
    setParam (p, pid::mode, 2.0f);
    // B has not been visited: it holds the last program load (program 0 at start), not the
    // edits made on A since.
    const float loadedSize = p.getLoadedDefault ("siz", -1.0f);
    ASSERT_GT (loadedSize, 0.0f);
    ASSERT_NE (loadedSize, 10.0f);
    p.setActiveMachine (1);
    EXPECT_EQ (p.activeMachine, 1);
    EXPECT_FLOAT_EQ (raw (p, "siz"), loadedSize);

    setParam (p, "siz", 40.0f);
    setParam (p, "rtm", 0.5f);
    setParam (p, pid::mode, 0.0f);
    setParam (p, "mix", 20.0f);
    p.engineOverride = 2;
    p.setActiveMachine (0);
    EXPECT_FLOAT_EQ (raw (p, "siz"), 10.0f);
    EXPECT_NEAR (raw (p, "rtm"), 3.155f, 1e-5f);
    EXPECT_EQ (raw (p, pid::mode), 2.0f);
    EXPECT_EQ (p.engineOverride, -1);
    EXPECT_FLOAT_EQ (raw (p, "mix"), 20.0f); // mix stays as last set

    p.setActiveMachine (1);
    EXPECT_FLOAT_EQ (raw (p, "siz"), 40.0f);
    EXPECT_EQ (p.engineOverride, 2);
    EXPECT_EQ (p.machineParam->getIndex(), 1);
}

TEST (Machines, HostAutomationSwitchesOnceEachWay)
{
    HalcyraProcessor p;
    setParam (p, "siz", 12.0f);
    automateMachine (p, 0.7f);
    EXPECT_EQ (p.activeMachine, 1);
    EXPECT_FALSE (p.isUpdatePending()); // the processor's own re-sync raised no second request
    setParam (p, "siz", 33.0f);

    automateMachine (p, 0.3f);
    EXPECT_EQ (p.activeMachine, 0);
    EXPECT_EQ (p.machineParam->getIndex(), 0);
    EXPECT_FLOAT_EQ (raw (p, "siz"), 12.0f);
    EXPECT_FALSE (p.isUpdatePending());
}

TEST (Machines, StaleRequestsNeverSwitchBack)
{
    // A machine selected by other means stays selected through a later asynchronous update,
    // such as one raised only to seed the twin delay.
    HalcyraProcessor p;
    p.setActiveMachine (1);
    p.requestTwinDelaySeed (27.0f, 1.415f, 4500.0f);
    p.handleUpdateNowIfNeeded();
    EXPECT_EQ (p.activeMachine, 1);
}

TEST (Machines, UnvisitedSlotMirrorsProgramLoadsUntilFirstVisit)
{
    HalcyraProcessor p;
    setParam (p, "siz", 5.0f); // as a program load would
    p.currentProgram = 7;
    p.captureMachinesAfterProgramLoad();
    p.setActiveMachine (1);
    EXPECT_FLOAT_EQ (raw (p, "siz"), 5.0f);
    EXPECT_EQ (p.currentProgram, 7);

    p.setActiveMachine (0);
    setParam (p, "siz", 44.0f);
    p.currentProgram = 3;
    p.captureMachinesAfterProgramLoad(); // B has been visited: it keeps its own program
    p.setActiveMachine (1);
    EXPECT_FLOAT_EQ (raw (p, "siz"), 5.0f);
    EXPECT_EQ (p.currentProgram, 7);
}

TEST (Machines, AlgorithmSelection)
{
    HalcyraProcessor p;
    EXPECT_EQ (p.effectiveAlgorithmIndex(), 0);

    p.setAlgorithm (3);
    EXPECT_EQ (p.engineOverride, 1);
    EXPECT_EQ (raw (p, pid::mode), 3.0f);
    EXPECT_EQ (p.effectiveAlgorithmIndex(), 3);

    p.setAlgorithm (4);
    EXPECT_EQ (p.engineOverride, 2);
    EXPECT_EQ (raw (p, pid::mode), 3.0f); // left alone
    EXPECT_EQ (p.effectiveAlgorithmIndex(), 4);
    EXPECT_EQ (p.selectEngine(), 2);

    p.setAlgorithm (2);
    EXPECT_EQ (p.engineOverride, 0);
    EXPECT_EQ (raw (p, pid::mode), 2.0f);

    p.setAlgorithm (7); // out of range: ignored
    EXPECT_EQ (p.effectiveAlgorithmIndex(), 2);
}

TEST (Machines, EffectsModeAloneRunsTheReverb)
{
    HalcyraProcessor p;
    setParam (p, pid::mode, 4.0f);
    EXPECT_EQ (p.selectEngine(), 0);
    EXPECT_EQ (p.effectiveAlgorithmIndex(), 0);
    setParam (p, pid::mode, 3.0f);
    EXPECT_EQ (p.selectEngine(), 1);
}

TEST (Machines, TwinDelaySeedFollowsTheRoom)
{
    struct Case
    {
        float size, seconds, cutoff;
        float delays[4], rolloff;
    };
    const Case cases[] = {
        { 27.0f, 1.415f, 4500.0f, { 78.3f, 156.6f, 234.9f, 313.2f }, 4500.0f },
        { 1.0f, 1.415f, 200.0f, { 20.0f, 40.0f, 60.0f, 80.0f }, 500.0f },
        { 45.0f, 0.15f, 20000.0f, { 130.5f, 261.0f, 391.5f, 522.0f }, 20000.0f },
    };
    for (const auto& c : cases)
    {
        HalcyraProcessor p;
        setParam (p, "tdMst", 2.0f);
        setParam (p, "tdFinL", 9.0f);
        p.requestTwinDelaySeed (c.size, c.seconds, c.cutoff);
        p.handleUpdateNowIfNeeded();
        const float levels[4] = { 0.0f, -1.5f, -3.0f, -4.5f };
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_NEAR (raw (p, pid::tdDly[k]), c.delays[k], 0.01f) << c.size << " line " << k;
            EXPECT_NEAR (raw (p, pid::tdLvl[k]), levels[k], 1e-4f);
            // Feedback gives a 60 dB decay over the reverb time, capped at 75 %.
            const double g = 100.0 * std::pow (10.0, -3.0 * c.delays[k] / 1000.0 / c.seconds);
            EXPECT_NEAR (raw (p, pid::tdFb[k]), std::min (g, 75.0), 0.01) << c.size << " line " << k;
        }
        EXPECT_NEAR (raw (p, "tdRolL"), c.rolloff, 0.5f);
        EXPECT_NEAR (raw (p, "tdRolR"), c.rolloff, 0.5f);
        EXPECT_FLOAT_EQ (raw (p, "tdMst"), 1.0f);
        EXPECT_FLOAT_EQ (raw (p, "tdFinL"), 0.0f);
    }
}
