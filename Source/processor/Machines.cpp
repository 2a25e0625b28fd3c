/*
 * Keeps two full settings slots, A and B, switched by a two-choice parameter. A change of that
 * parameter becomes a request, and the message thread, under stateLock, captures the live tree
 * into the slot being left and recalls the other with the mix kept. Requests raised off the
 * message thread and twin-delay seeds from the audio thread wait in atomics for a 50 ms poll. Also
 * maps engine and mode to an algorithm index and derives twin-delay parameters from reverb
 * settings.
 */
#include "processor/HalcyraProcessor.h"

#include "processor/ParameterIds.h"
#include "programs/ProgramLookup.h"

#include <cmath>

namespace
{
// Any positive slot maps to 1, zero or below to 0, e.g. 5 → 1 and -1 → 0, keeping the two-element
// arrays in range.
int slotIndex (int slot)
{
    return slot > 0 ? 1 : 0;
}
} // namespace

void HalcyraProcessor::parameterValueChanged (int, float newValue)
{
    // Only the machine parameter is listened to. Its own re-synchronisation is not a request.
    if (ignoreMachineParam.load())
        return;
    // The normalised value of the two choices: below 0.5 is A, e.g. 0.6 selects B.
    pendingMachine = newValue >= 0.5f ? 1 : 0;
    // Automation may arrive on the audio thread, where posting a message could block: off the
    // message thread the request waits for the next poll.
    if (juce::MessageManager::existsAndIsCurrentThread())
        triggerAsyncUpdate();
    else
        machineSwitchRequested = true;
}

void HalcyraProcessor::handleAsyncUpdate()
{
    // The lock is taken before the shutdown check, so the destructor's final lock waits for this
    // handler instead of racing it.
    const juce::ScopedLock lock (stateLock);
    if (shuttingDown)
        return;
    machineSwitchRequested = false;
    if (twinSeedPending.exchange (false, std::memory_order_acq_rel))
        seedTwinDelay();
    setActiveMachine (pendingMachine.load());
}

void HalcyraProcessor::setActiveMachine (int machine)
{
    const juce::ScopedLock lock (stateLock);
    const int target = slotIndex (machine);
    if (target != activeMachine)
    {
        captureMachine (activeMachine);
        // Marking both slots used stops captureMachinesAfterProgramLoad from overwriting either
        // one from now on.
        machineUsed[activeMachine] = true;
        machineUsed[target] = true;
        activeMachine = target;
        recallMachine (target);
    }
    // Kept in step so that a later asynchronous update cannot switch back to a stale request.
    pendingMachine = activeMachine;
    syncMachineParam();
}

void HalcyraProcessor::captureMachine (int slot)
{
    const int s = slotIndex (slot);
    machineState[s] = apvts.copyState();
    machineProgram[s] = currentProgram.load();
    machineEngineOverride[s] = engineOverride.load();
}

void HalcyraProcessor::recallMachine (int slot)
{
    const int s = slotIndex (slot);
    // A slot never filled takes the live settings instead, so a first switch into it keeps the
    // sound.
    if (! machineState[s].isValid())
    {
        captureMachine (s);
        return;
    }

    auto* mix = apvts.getParameter ("mix");
    // The mix is read before replaceState and written back after, so it survives the switch; -1
    // marks a missing mix parameter.
    const float keptMix = mix != nullptr ? mix->getValue() : -1.0f;
    // Wet level of the settings being left, lev plus the program's trim, for the crossfade the
    // program change may start.
    crossfadeFromLevelDb = apvts.getRawParameterValue ("lev")->load() + levelTrimDb.load();
    dropTwinDelaySeed();
    apvts.replaceState (machineState[s].createCopy());
    // The slot's override is set after this, so it replaces whatever the program's engine half
    // chose.
    applyProgramVoicing (machineProgram[s]);
    engineOverride = machineEngineOverride[s];
    restoredSettingsLive = true;
    if (keptMix >= 0.0f)
        mix->setValueNotifyingHost (keptMix);
}

void HalcyraProcessor::syncMachineParam()
{
    if (machineParam == nullptr || machineParam->getIndex() == activeMachine)
        return;
    // The listener call this write sets off is ignored while the flag is up, so the resync is not
    // taken as a request.
    ignoreMachineParam.store (true);
    machineParam->setValueNotifyingHost (machineParam->convertTo0to1 ((float) activeMachine));
    ignoreMachineParam.store (false);
}

void HalcyraProcessor::captureMachinesAfterProgramLoad()
{
    captureMachine (activeMachine);
    // The other slot follows program loads only until it has been visited; afterwards it keeps its
    // own settings.
    if (! machineUsed[1 - activeMachine])
        captureMachine (1 - activeMachine);
}

void HalcyraProcessor::machineAlgorithmForIndex (int row, int& machine, int& algorithm)
{
    programs::machineAlgorithmForRow (row, machine, algorithm);
}

int HalcyraProcessor::effectiveAlgorithmIndex() const
{
    const int engine = selectEngine();
    if (engine == 1)
        return 3;
    if (engine == 2)
        return 4;
    const int modeIndex = (int) std::lround (audioParams.mode->load());
    // Mode is rounded, 4 reads as algorithm 0 and the rest are clamped to 0..4, e.g. 2.4 → 2.
    return modeIndex == 4 ? 0 : juce::jlimit (0, 4, modeIndex);
}

void HalcyraProcessor::setAlgorithm (int index)
{
    const juce::ScopedLock lock (stateLock);
    if (index < 0 || index > 4 || index == effectiveAlgorithmIndex())
        return;
    // Algorithm 4 forces the effects engine (2), 3 the twin delay (1), lower ones the tank (0).
    engineOverride = index == 4 ? 2 : (index == 3 ? 1 : 0);
    if (index == 4)
        return;
    if (index == 0 && (int) std::lround (audioParams.mode->load()) == 4)
        return;
    apvts.getParameter (pid::mode)->setValueNotifyingHost ((float) index * 0.25f);
}

void HalcyraProcessor::requestTwinDelaySeed (float sizeMetres, float reverbSeconds, float cutoffHz)
{
    storeTwinDelaySeed (sizeMetres, reverbSeconds, cutoffHz);
    triggerAsyncUpdate();
}

void HalcyraProcessor::dropTwinDelaySeed() noexcept
{
    twinSeedPending.store (false, std::memory_order_release);
    restoredModeUnseeded.store (true, std::memory_order_release);
}

void HalcyraProcessor::storeTwinDelaySeed (float sizeMetres, float reverbSeconds, float cutoffHz) noexcept
{
    twinSeedSize = sizeMetres;
    twinSeedTime = reverbSeconds;
    twinSeedCutoff = cutoffHz;
    // The flag is stored last with release, so a reader that sees it with acquire also sees the
    // three values.
    twinSeedPending.store (true, std::memory_order_release);
}

void HalcyraProcessor::AudioThreadRequests::timerCallback()
{
    if (owner.twinSeedPending.load (std::memory_order_acquire) || owner.machineSwitchRequested.load())
        owner.triggerAsyncUpdate();
}

void HalcyraProcessor::setParameterValue (const char* id, float realValue)
{
    if (auto* p = apvts.getParameter (id))
        p->setValueNotifyingHost (p->convertTo0to1 (realValue));
}

void HalcyraProcessor::seedTwinDelay()
{
    // Four taps spaced by the room size, with feedback that decays by 60 dB over the reverb time.
    const float base = juce::jlimit (20.0f, 300.0f, 2.9f * twinSeedSize.load());
    const float seconds = std::max (twinSeedTime.load(), 0.15f);
    const float levels[4] = { 0.0f, -1.5f, -3.0f, -4.5f };
    for (int k = 0; k < 4; ++k)
    {
        const float delayMs = std::min ((float) (k + 1) * base, 1200.0f);
        // Feedback falls 60 dB over the reverb time: with size 50 m (base 145 ms) and 2 s, tap 1
        // gets 10^(-0.2175) ≈ 0.61, i.e. 61 %, capped at 75 %.
        const float g = std::pow (10.0f, -3.0f * delayMs * 0.001f / seconds);
        setParameterValue (pid::tdDly[k], delayMs);
        setParameterValue (pid::tdFb[k], std::min (100.0f * g, 75.0f));
        setParameterValue (pid::tdLvl[k], levels[k]);
    }
    const float rolloff = juce::jlimit (500.0f, 20000.0f, twinSeedCutoff.load());
    setParameterValue ("tdRolL", rolloff);
    setParameterValue ("tdRolR", rolloff);
    setParameterValue ("tdMst", 1.0f);
    setParameterValue ("tdFinL", 0.0f);
    setParameterValue ("tdFinR", 0.0f);
}
