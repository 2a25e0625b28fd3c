#pragma once

#include "dsp/EffectsEngine.h"
#include "dsp/ReverbTank.h"
#include "dsp/TwinDelay.h"
#include "processor/DryDelayRing.h"
#include "processor/OutputMeters.h"
#include "processor/OutputShelf.h"
#include "processor/SystemNoise.h"
#include "processor/TankCrossfade.h"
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
    int getCurrentProgram() override { return currentProgram; }
    void setCurrentProgram (int index) override;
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

    // Machine parameter listener, asynchronous machine switch and program-change timer
    // (the timer is not started until program change is built)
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
    // Guards the loaded-state record of the saved state; nothing records it yet.
    juce::CriticalSection stateLock;

    // Program waiting for the program-change timer, -1 none; program change is not built yet.
    std::atomic<int> pendingProgram { -1 };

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

    int currentProgram = 0;
    int programEngine = 0;
    int engineOverride = -1;
    float levelTrimDb = 0.0f;

    // Machine slots A and B: two complete settings, one live in the tree at a time.
    int activeMachine = 0;
    juce::ValueTree machineState[2];
    int machineProgram[2] { 0, 0 };
    int machineEngineOverride[2] { -1, -1 };
    bool machineUsed[2] { true, false };
    juce::AudioParameterChoice* machineParam = nullptr;
    int pendingMachine = 0;
    std::atomic<bool> ignoreMachineParam { false };
    int programMachine = 0;
    int programAlgorithm = 0;
    std::atomic<bool> twinSeedPending { false };
    float twinSeedSize = 0.0f, twinSeedTime = 0.0f, twinSeedCutoff = 0.0f;
    // Wet level of the state being left, for a program change's crossfade; -1e9 none. Not read
    // until program change is built.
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

    // Engine half of a program change: records the program for the voicing pass.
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

    void seedTwinDelay();
    void setParameterValue (const char* id, float realValue);
    // The engine for this block, or -1 while unprepared (the engines own no memory yet).
    int blockEngine() const;
    // Linear gains of one block, from the mix, level and gain parameters.
    struct BlockGains
    {
        float wet = 1.0f, dry = 0.0f, level = 1.0f, inL = 1.0f, inR = 1.0f, outL = 1.0f, outR = 1.0f;
    };
    BlockGains blockGains() const;
    // Engines, tank crossfade, wet mute and dry delay, sample by sample, into the buffer.
    void renderSamples (juce::AudioBuffer<float>& buffer, int engine, const BlockGains& gains);
    // Output shelf, system noise and output levels over the whole block.
    void applyOutputStage (juce::AudioBuffer<float>& buffer, const BlockGains& gains);
    void updateMeters (const juce::AudioBuffer<float>& buffer);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalcyraProcessor)
};
