#pragma once

#include "dsp/EffectsEngine.h"
#include "dsp/ReverbTank.h"
#include "dsp/TwinDelay.h"
#include "processor/DryDelayRing.h"
#include "processor/GainRamp.h"
#include "processor/OutputMeters.h"
#include "processor/OutputShelf.h"
#include "processor/SystemNoise.h"
#include "processor/TankCrossfade.h"
#include "processor/TankRequestMailbox.h"
#include "processor/VoicingParameterSlots.h"
#include "processor/WetLevel.h"
#include "programs/VoicingPass.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The host-facing processor: parameters, audio path, programs, machine slots and state.
class HalcyraProcessor : public juce::AudioProcessor,
                         public juce::AudioProcessorParameter::Listener,
                         public juce::AsyncUpdater,
                         public juce::Timer
{
public:
    HalcyraProcessor();
    ~HalcyraProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    // Lifecycle and audio path
    const juce::String getName() const override { return "Velmora"; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override { return (double) tailSeconds.load(); }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    // Programs
    int getNumPrograms() override;
    int getCurrentProgram() override { return currentProgram.load(); }
    // Loads a factory program: the engine half, then every parameter the program sets.
    void setCurrentProgram (int index) override;
    // The editor's way to change programs: at once when a crossfade can hide the switch, else
    // after a short mute of the wet signal.
    void requestProgramChange (int number);
    // Whether a program change now could crossfade: the reverb is in use, the processor is
    // prepared and reverb is sounding.
    bool crossfadeEligible() const;
    static constexpr int kProgramChangeDelayMs = 14;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}
    bool isProgramEmpty (int number) const;
    juce::String getBankName (int number) const;
    // Pre-echo taps the editor offers for the current program and running algorithm.
    int getPreEchoCount() const;
    static constexpr int kNumPrograms = 50;

    // Saved state
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    // The tree inside a saved state, or an invalid tree when the data is not one that
    // setStateInformation would restore: not the wrapped XML, oversized, nested too deep, or
    // using XML forms our states never contain (declarations, unknown references).
    static juce::ValueTree parseState (const void* data, int sizeInBytes);
    // The value a parameter had when the state or program was last loaded (the fallback if none).
    float getLoadedDefault (const juce::String& parameterId, float fallback) const;

    // Machine parameter listener, asynchronous machine switch and the deferred program change
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void handleAsyncUpdate() override;
    void timerCallback() override;

    // The voicing pass: reads the parameters and writes engine settings at the start of every
    // block (and at the end of prepareToPlay); starts geometry crossfades and sets the tail.
    void pushParametersToTank();

    juce::AudioProcessorValueTreeState apvts;
    VoicingParameterSlots voicingSlots;
    programs::VoicingPass voicing;
    // Serialises everything that reads or replaces the whole state on the message side: program
    // changes, machine switches, state save and restore, and loadedState. Never taken on the
    // audio thread.
    juce::CriticalSection stateLock;
    juce::ValueTree loadedState;

    // Program waiting for the program-change timer, -1 none.
    std::atomic<int> pendingProgram { -1 };
    // Drops a program change still waiting for the timer and lifts its mute.
    void cancelPendingProgramChange();
    // The live parameters came from a saved state or a machine slot, not from loading the
    // current program: selecting that program again does not overwrite them (stateLock).
    bool restoredSettingsLive = false;
    // How long the timer has waited past its first delay for the wet mute without seeing it fall,
    // and the mute gain it saw last (message thread).
    int muteWaitMs = 0;
    float lastMuteGainSeen = 2.0f;

    // The audio path, in signal order: engines, tank crossfade, wet mute, dry delay, then the
    // output shelf, system noise, output levels and meters.
    orv::ReverbTank tankA, tankB;
    std::atomic<int> activeTank { 0 }; // 0 tankA, 1 tankB renders the reverb
    orv::TwinDelay twinDelay;
    orv::EffectsEngine effectsEngine;
    TankCrossfade crossfade;
    WetPeak wetPeak;
    WetMuteRamp wetMute;
    DryDelayRing dryDelay;
    OutputShelf outputFilter[2];
    SystemNoise systemNoise;
    OutputMeters outputMeters;
    std::atomic<float> tailSeconds { 15.0f }; // written by the voicing pass, read by the host

    // Program state: written on the message side, read by the audio thread once per block.
    std::atomic<int> currentProgram { 0 };
    std::atomic<int> programEngine { 0 };  // 0 none, 1 twin delay, 2 effects engine
    std::atomic<int> engineOverride { -1 }; // -1 none, else the engine forced by state or slot
    std::atomic<float> levelTrimDb { 0.0f };
    // Tank work of a program change, done by the audio thread at the start of its next block.
    TankRequestMailbox tankRequests;

    // Machine slots A and B: two complete settings, one live in the tree at a time.
    int activeMachine = 0;
    juce::ValueTree machineState[2];
    int machineProgram[2] { 0, 0 };
    int machineEngineOverride[2] { -1, -1 };
    bool machineUsed[2] { true, false };
    juce::AudioParameterChoice* machineParam = nullptr;
    std::atomic<int> pendingMachine { 0 };
    std::atomic<bool> machineSwitchRequested { false }; // raised off the message thread, polled
    std::atomic<bool> ignoreMachineParam { false };
    std::atomic<int> programMachine { 0 };
    std::atomic<int> programAlgorithm { 0 };
    std::atomic<bool> twinSeedPending { false };
    // Settings were restored (state or machine slot): a twin-delay seed still waiting is dropped,
    // and the next voicing pass does not count the restored mode as a change into "Twin Delays".
    std::atomic<bool> restoredModeUnseeded { false };
    void dropTwinDelaySeed() noexcept;
    std::atomic<float> twinSeedSize { 0.0f }, twinSeedTime { 0.0f }, twinSeedCutoff { 0.0f };
    // Wet level of the state being left, for a program change's crossfade; -1e9 none.
    float crossfadeFromLevelDb = -1.0e9f;

    void setActiveMachine (int machine);
    void captureMachine (int slot);
    void recallMachine (int slot);
    void syncMachineParam();
    // Runs after every program load: the live slot follows it, and so does an unvisited other slot.
    void captureMachinesAfterProgramLoad();
    // Each slot keeps its own program; nothing asks yet (the editor's program display will).
    bool machinesHoldIndependentPrograms() const { return true; }
    static void machineAlgorithmForIndex (int row, int& machine, int& algorithm);
    int effectiveAlgorithmIndex() const;
    void setAlgorithm (int index);
    // Asks the message thread to seed the twin delay from these reverb settings.
    void requestTwinDelaySeed (float sizeMetres, float reverbSeconds, float cutoffHz);
    // The same from the audio thread: records the request without waking the message thread,
    // which picks it up on its next poll.
    void storeTwinDelaySeed (float sizeMetres, float reverbSeconds, float cutoffHz) noexcept;

    // Engine half of a program change: the program's engine, voicing, machine and algorithm,
    // and the tank work (crossfade or clear) handed to the audio thread.
    void applyProgramVoicing (int number);

    // The engine that renders this block: 0 reverb tank, 1 twin delay, 2 effects engine.
    int selectEngine() const;

private:
    // Parameter values the audio path reads every block, looked up once by id.
    struct AudioPathParams
    {
        std::atomic<float>* mix = nullptr;
        std::atomic<float>* solo = nullptr;
        std::atomic<float>* lev = nullptr;
        std::atomic<float>* inGainL = nullptr;
        std::atomic<float>* inGainR = nullptr;
        std::atomic<float>* outLevL = nullptr;
        std::atomic<float>* outLevR = nullptr;
        std::atomic<float>* fxInd = nullptr;
        std::atomic<float>* mode = nullptr;
        std::atomic<float>* noise = nullptr;
    };
    AudioPathParams audioParams;
    double preparedSampleRate = 0.0;

    // Polls on the message thread for requests the audio thread has stored, so that the audio
    // thread never posts a message itself (posting may lock).
    struct AudioThreadRequests : juce::Timer
    {
        static constexpr int kPollMilliseconds = 50;
        explicit AudioThreadRequests (HalcyraProcessor& p) : owner (p) {}
        void timerCallback() override;
        HalcyraProcessor& owner;
    };
    AudioThreadRequests audioThreadRequests { *this };
    // Set by the destructor; message-side handlers that run after it do nothing.
    std::atomic<bool> shuttingDown { false };
    // Tells the host that the current program changed, on the message thread only. From any
    // other thread the framework's wrapper would pass the notice to the host from a thread of
    // its own, after the call returned, and a host may by then have destroyed the instance
    // (pluginval's VST3 host crashes so). A host restoring a state reads its program anyway.
    void notifyHostOfProgramChange();

    // A host wrapper learns of parameter changes made off its message thread only from reports
    // sent after the next block, and of a restore's changes not at all. A program load off that
    // thread therefore leaves reports behind that reach the host after edits made since (a
    // restore, the user's first changes), and the host plays them back over those edits. The
    // next block reports every present value again, replacing the stale ones. Only inside a
    // plug-in wrapper, where a host listens; reports go through the framework's listeners,
    // which take a lock.
    std::atomic<bool> announceValuesNextBlock { false };
    void announceValuesToHostNextBlock();
    void announceParameterValues();
    // Does the tank work a program change asked for (audio thread, start of a block).
    void applyTankRequest();
    // Writes every parameter a factory program sets, in order (setCurrentProgram).
    void writeProgramParameters (int row);
    // Clamps a saved tree's parameter values into their ranges; a value that is not a finite
    // number is replaced by the parameter's present value.
    void sanitiseParameterValues (juce::ValueTree& tree) const;

    void seedTwinDelay();
    void setParameterValue (const char* id, float realValue);
    // The engine for this block, or -1 while unprepared (the engines own no memory yet).
    int blockEngine() const;
    // Linear gains of one block, from the mix, level and gain parameters: the targets of gainRamps.
    struct BlockGains
    {
        float wet = 1.0f, dry = 0.0f, level = 1.0f, inL = 1.0f, inR = 1.0f, outL = 1.0f, outR = 1.0f;
    };
    BlockGains blockGains() const;
    // The same gains as applied, sample by sample: a change between blocks ramps across the block.
    struct GainRamps
    {
        GainRamp wet, dry, level, inL, inR, outL, outR;
        void prepare (double sampleRate) noexcept;
        void setTargets (const BlockGains& targets, int numSamples) noexcept;
    };
    GainRamps gainRamps;
    // Engines, tank crossfade, wet mute and dry delay into the buffer, a chunk at a time.
    void renderSamples (juce::AudioBuffer<float>& buffer, int engine);
    // The wet signal of samples [start, start + count) of the block into chunkWet (count at most
    // kRenderChunk); chunkDry gets the cleaned input.
    void renderWetChunk (const float* inLeft, const float* inRight, int start, int count, int engine);
    // The tanks render a chunk of samples at a time (their early field is summed over it).
    static constexpr int kRenderChunk = 256;
    float chunkDry[2][kRenderChunk] = {};
    float chunkMono[kRenderChunk] = {};
    float chunkEffectsIn[2][kRenderChunk] = {}; // the effects engine's input (after the input gains)
    float chunkWet[2][kRenderChunk] = {};
    float chunkOutgoing[2][kRenderChunk] = {};
    // The ramped gains of the chunk's samples.
    float chunkLevel[kRenderChunk] = {};
    float chunkInGain[2][kRenderChunk] = {};
    float chunkDryGain[kRenderChunk] = {};
    float chunkWetGain[kRenderChunk] = {};
    // Output shelf, system noise and output levels over the whole block.
    void applyOutputStage (juce::AudioBuffer<float>& buffer);
    void updateMeters (const juce::AudioBuffer<float>& buffer);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalcyraProcessor)
};
