// Programs, machines, parameters and whole states changed from other threads while the audio
// thread renders. Built and run under ThreadSanitizer as well (scripts/test.sh), where any data
// race fails the run.
#include "support/BufferChecks.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace harness;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 128;
const auto kRunTime = std::chrono::milliseconds (1500);

} // namespace

TEST (ProcessorStress, EverythingChangesWhileTheAudioThreadRenders)
{
    HalcyraProcessor p;
    prepare (p, kRate, kBlock);
    std::atomic<bool> stop { false }, audioFinite { true };
    std::atomic<long> blocks { 0 };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, kBlock);
        juce::MidiBuffer midi;
        juce::Random random (7);
        while (! stop)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < kBlock; ++i)
                    buffer.setSample (c, i, random.nextFloat() * 0.5f - 0.25f);
            p.processBlock (buffer, midi);
            if (! bufferchecks::allFinite (buffer))
                audioFinite = false;
            ++blocks;
        }
    });

    // A host thread: saves and restores the state, loads programs, automates the machine switch.
    std::thread host ([&] {
        juce::Random random (11);
        auto* machineAB = p.getParameters().getLast();
        while (! stop)
        {
            juce::MemoryBlock state;
            p.getStateInformation (state);
            if (random.nextInt (3) == 0)
                p.setStateInformation (state.getData(), (int) state.getSize());
            if (random.nextInt (4) == 0)
                p.setCurrentProgram (random.nextInt (50));
            machineAB->setValueNotifyingHost (random.nextBool() ? 1.0f : 0.0f);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    // The message thread: the editor's program requests, fader moves, algorithm keys, and the
    // timers and asynchronous updates they start.
    juce::Random random (3);
    const char* const faders[] = { "rtm", "siz", "pdl", "spr", "mix", "lev", "mode", "dif", "bas", "character" };
    const auto end = std::chrono::steady_clock::now() + kRunTime;
    while (std::chrono::steady_clock::now() < end)
    {
        p.requestProgramChange (random.nextInt (50));
        for (const char* id : faders)
            if (auto* r = p.apvts.getParameter (id))
                r->setValueNotifyingHost (random.nextFloat());
        p.setAlgorithm (random.nextInt (5));
        p.getLoadedDefault ("rtm", 1.0f);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    stop = true;
    audio.join();
    host.join();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    EXPECT_TRUE (audioFinite.load());
    EXPECT_GT (blocks.load(), 100);
    for (auto* parameter : p.getParameters())
        EXPECT_TRUE (std::isfinite (parameter->getValue())) << parameter->getName (32);
}

TEST (ProcessorStress, DestroyedWhileAMachineSwitchIsQueued)
{
    // The machine switch runs later on the message thread; destroying the processor from another
    // thread meanwhile, or while it runs, must neither crash nor hang.
    for (int round = 0; round < 20; ++round)
    {
        auto p = std::make_unique<HalcyraProcessor>();
        prepare (*p, kRate, kBlock);
        auto* machineAB = p->getParameters().getLast();
        machineAB->setValueNotifyingHost (round % 2 == 0 ? 1.0f : 0.0f);
        std::thread destroyer ([&] {
            juce::MemoryBlock state;
            p->getStateInformation (state);
            std::this_thread::sleep_for (std::chrono::microseconds (200 * (round % 5)));
            p.reset();
        });
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        destroyer.join();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }
    SUCCEED();
}
