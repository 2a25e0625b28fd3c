#include "processor/HalcyraProcessor.h"

#include "processor/ParameterIds.h"
#include "programs/ProgramLookup.h"
#include "programs/ProgramTables.h"
#include "programs/RowVoicing.h"

#include <cmath>

namespace
{
// Below this wet peak there is no reverb sounding to hide a program switch under.
constexpr float kAudibleWetPeak = 1e-5f;
// Levels below this are given as no level at all (crossfadeFromLevelDb).
constexpr float kNoLevelGiven = -1.0e8f;
// Effects and twin-delay rows: where their own tables apply.
constexpr int kFirstEffectsRow = 85, kLastEffectsRow = 94;
constexpr int kFirstTwinDelayRow = 45, kLastTwinDelayRow = 54;
// Ambience reverb level and roll-off per row: rows 18..24 have their own, every other row the default.
constexpr int kFirstAmbienceRow = 18;
constexpr float kAmbienceSettings[][2] = { { 34.0f, 2860.0f }, { 71.0f, 3590.0f }, { 71.0f, 3590.0f }, { 71.0f, 2190.0f },
                                           { 48.0f, 2860.0f }, { 71.0f, 1580.0f }, { 29.0f, 6310.0f } };
constexpr float kDefaultAmbienceLevel = 71.0f, kDefaultAmbienceRollOffHz = 2860.0f;
// A deferred program change waits, beyond its first delay, until the wet mute is this low
// (-60 dB), checking this often, for this long at the most without the mute falling.
constexpr float kSilentMuteGain = 0.001f;
constexpr int kMuteRecheckMs = 5;
constexpr int kMaxMuteWaitMs = 100;
// A program level at or above this means the row gives none: the record's level applies.
constexpr float kNoProgramLevel = 90.0f;

float levelGain (float db)
{
    return db > -100.0f ? std::pow (10.0f, 0.05f * db) : 0.0f;
}

// Linear level of the delay and effects tables as the dB parameters take it.
float tableLevelDb (float linear)
{
    return linear <= 0.0001f ? -60.0f : std::max (20.0f * std::log10 (linear), -100.0f);
}

bool inRange (int number)
{
    return number >= 0 && number < HalcyraProcessor::kNumPrograms;
}
} // namespace

bool HalcyraProcessor::crossfadeEligible() const
{
    const int override = engineOverride.load();
    const bool reverbInUse = override == 0
                             || (override < 0 && programEngine.load() == 0
                                 && (int) std::lround (audioParams.mode->load()) != 3);
    return reverbInUse && crossfade.isPrepared() && wetPeak.load() > kAudibleWetPeak;
}

void HalcyraProcessor::requestProgramChange (int number)
{
    const juce::ScopedLock lock (stateLock);
    if (shuttingDown || ! inRange (number) || number == currentProgram.load())
        return;
    if (crossfadeEligible())
    {
        setCurrentProgram (number);
        return;
    }
    // Mute the wet signal first; the timer loads the program once the ramp has fallen.
    pendingProgram.exchange (number);
    wetMute.setTarget (0.0f);
    muteWaitMs = 0;
    lastMuteGainSeen = 2.0f; // above any gain: the first check counts as progress
    startTimer (kProgramChangeDelayMs);
}

void HalcyraProcessor::cancelPendingProgramChange()
{
    if (pendingProgram.exchange (-1) >= 0)
    {
        stopTimer();
        wetMute.setTarget (1.0f);
    }
}

void HalcyraProcessor::timerCallback()
{
    const juce::ScopedLock lock (stateLock);
    stopTimer();
    if (shuttingDown)
        return;
    // Switching engines while the old one is still faintly heard cuts it off with a click: while
    // wet signal sounds, wait for the mute to reach silence. It falls only while audio runs: the
    // wait gives up after kMaxMuteWaitMs without progress.
    const float muteGain = wetMute.lastBlockGain();
    if (pendingProgram.load() >= 0 && wetPeak.load() > kAudibleWetPeak && muteGain > kSilentMuteGain)
    {
        if (muteGain < lastMuteGainSeen)
            muteWaitMs = 0;
        lastMuteGainSeen = muteGain;
        if (muteWaitMs < kMaxMuteWaitMs)
        {
            muteWaitMs += kMuteRecheckMs;
            startTimer (kMuteRecheckMs);
            return;
        }
    }
    const int n = pendingProgram.exchange (-1);
    if (n >= 0)
        setCurrentProgram (n);
    wetMute.setTarget (1.0f);
}

void HalcyraProcessor::setCurrentProgram (int number)
{
    const juce::ScopedLock lock (stateLock);
    if (! inRange (number))
        return;
    // Hosts echo their program selector around a state restore (before it, after it, or with
    // the first blocks): selecting the program the restored settings were made from keeps them.
    if (restoredSettingsLive && number == currentProgram.load())
        return;
    // A deferred change is overtaken by this one.
    cancelPendingProgramChange();
    restoredSettingsLive = false;
    applyProgramVoicing (number);
    crossfadeFromLevelDb = -1.0e9f;

    const int row = programs::rowForProgram (number);
    if (row < 0)
        return;
    writeProgramParameters (row);
    if (! juce::MessageManager::existsAndIsCurrentThread())
        announceValuesToHostNextBlock();
    loadedState = apvts.copyState();
    captureMachinesAfterProgramLoad();
}

void HalcyraProcessor::writeProgramParameters (int row)
{
    const programs::ProgramDef& rec = programs::kPrograms[row];
    setParameterValue (pid::rtm, rec.reverbTime);
    setParameterValue (pid::shp, rec.shapePercent * 2.55f);
    setParameterValue (pid::spr, rec.spread);
    setParameterValue (pid::siz, rec.size);
    setParameterValue (pid::hfc, rec.hfCutoff);
    setParameterValue (pid::pdl, rec.preDelay);
    setParameterValue (pid::bas, rec.bassMultiply);
    setParameterValue (pid::xov, rec.crossover);
    setParameterValue (pid::rtc, rec.rtHfCutoff);
    setParameterValue (pid::dif, rec.diffusion);
    setParameterValue (pid::mode, (float) rec.mode);
    for (int i = 0; i < 12; ++i)
    {
        setParameterValue (pid::plv[i], rec.preEchoLevel[i]);
        setParameterValue (pid::pdel[i], rec.preEchoDelay[i]);
    }

    if (row >= kFirstEffectsRow && row <= kLastEffectsRow)
    {
        const auto& e = programs::kEffectsPrograms[row - kFirstEffectsRow];
        setParameterValue ("fxSpn", e.fxSpn);
        setParameterValue ("fxSlp", e.fxSlp);
        setParameterValue (pid::fxLng, e.fxLng);
        setParameterValue ("fxWan", e.fxWan);
        setParameterValue ("fxNum", (float) e.fxNum);
        setParameterValue (pid::fxPdl, e.fxPdl);
        setParameterValue ("fxMon", e.fxMon * 100.0f);
        setParameterValue (pid::fxFbl, tableLevelDb (e.fxFbl));
        setParameterValue (pid::fxFbd, e.fxFbd);
        setParameterValue ("fxDif", e.fxDif);
        setParameterValue ("fxInd", e.fxInd);
        setParameterValue ("fxHpL", 0.0f);
        setParameterValue ("fxHpR", 0.0f);
        if (auto* p = apvts.getParameter (pid::fxSgn))
            p->setValueNotifyingHost (e.fxSgn ? 1.0f : 0.0f);
    }

    if (rec.engine == 1 && row >= kFirstTwinDelayRow && row <= kLastTwinDelayRow)
    {
        const auto& t = programs::kTwinDelayPrograms[row - kFirstTwinDelayRow];
        for (int k = 0; k < 4; ++k)
        {
            setParameterValue (pid::tdDly[k], t.delayMs[k]);
            setParameterValue (pid::tdLvl[k], tableLevelDb (t.level[k]));
            setParameterValue (pid::tdFb[k], t.feedback[k] * 100.0f);
        }
        setParameterValue ("tdRolL", t.rolloffHz[0]);
        setParameterValue ("tdRolR", t.rolloffHz[1]);
        setParameterValue ("tdPanL", t.pan[0] * 100.0f);
        setParameterValue ("tdPanR", t.pan[1] * 100.0f);
        setParameterValue ("tdDryL", -60.0f);
        setParameterValue ("tdDryR", -60.0f);
        setParameterValue (pid::tdMst, 1.0f);
        setParameterValue ("tdFinL", 0.0f);
        setParameterValue ("tdFinR", 0.0f);
    }

    setParameterValue (pid::spn, rec.spin);
    setParameterValue (pid::wan, rec.wander);

    const bool ownAmbience = row >= kFirstAmbienceRow && row < kFirstAmbienceRow + (int) std::size (kAmbienceSettings);
    setParameterValue (pid::rtl, ownAmbience ? kAmbienceSettings[row - kFirstAmbienceRow][0] : kDefaultAmbienceLevel);
    setParameterValue (pid::ardl, ownAmbience ? kAmbienceSettings[row - kFirstAmbienceRow][1] : kDefaultAmbienceRollOffHz);
    setParameterValue (pid::aind, 0.0f);

    setParameterValue (pid::machine, (float) programMachine.load());
    setParameterValue (pid::algorithm, (float) programAlgorithm.load());
    setParameterValue (pid::shl, rec.shelf);

    const float programLevel = programs::rowVoicingFor (row).programLevelDb;
    setParameterValue (pid::lev, programLevel < kNoProgramLevel ? programLevel : rec.level);
}

void HalcyraProcessor::applyProgramVoicing (int number)
{
    const juce::ScopedLock lock (stateLock);
    if (! inRange (number))
        return;
    const int old = currentProgram.exchange (number);

    // Judged on the engine state being left.
    const bool crossfadeIt = number != old && crossfadeEligible();
    TankRequestMailbox::Request request;
    request.programLoaded = true;

    const int row = programs::rowForProgram (number);
    if (row >= 0 && number != old)
    {
        if (crossfadeIt)
        {
            const float levelDb = crossfadeFromLevelDb > kNoLevelGiven ? crossfadeFromLevelDb
                                                                       : audioParams.lev->load() + levelTrimDb.load();
            request.work = TankRequestMailbox::Work::crossfade;
            request.fromGain = levelGain (levelDb);
            wetMute.setTarget (1.0f);
        }
        else
            request.work = TankRequestMailbox::Work::clear;
    }
    tankRequests.post (request);
    if (row < 0)
        return;

    programEngine = (row >= kFirstEffectsRow && row <= kLastEffectsRow) ? 2 : programs::kPrograms[row].engine;
    engineOverride = -1;
    levelTrimDb = programs::rowVoicingFor (row).levelTrimDb;
    int machine = 0, algorithm = 0;
    machineAlgorithmForIndex (row, machine, algorithm);
    programMachine = machine;
    programAlgorithm = algorithm;
}

void HalcyraProcessor::applyTankRequest()
{
    TankRequestMailbox::Request request;
    if (! tankRequests.take (request))
        return;
    // The tanks change here, outside a voicing pass: the next pass voices them in full.
    voicing.forgetLastPass();

    if (request.programLoaded)
    {
        voicing.forgetHeldGeometry();
        crossfade.forgetLastEnd();
    }
    const bool activeIsA = activeTank.load (std::memory_order_acquire) == 0;
    if (request.work == TankRequestMailbox::Work::crossfade)
    {
        crossfade.cancel();
        auto& idle = activeIsA ? tankB : tankA;
        if (idle.sampleRate > 0.0)
            idle.prepare (idle.sampleRate);
        activeTank.fetch_xor (1, std::memory_order_acq_rel);
        crossfade.start (request.fromGain, false);
    }
    else if (request.work == TankRequestMailbox::Work::clear)
    {
        auto& running = activeIsA ? tankA : tankB;
        running.clearLoopFilterStates();
        if (running.loopIsLoud())
            running.clearRecirculatingState();
    }
}
