#pragma once

#include "dsp/EffectsEngine.h"
#include "dsp/ReverbTank.h"
#include "dsp/TwinDelay.h"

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
    double getTailLengthSeconds() const override { return (double) tailSeconds; }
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
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void handleAsyncUpdate() override;
    void timerCallback() override;

    // Reads the parameters and writes engine settings; runs at the start of every block.
    void pushParametersToTank();

    // Whether --program style program loading changes the parameters yet.
    static constexpr bool programLoadingAvailable = false;

    juce::AudioProcessorValueTreeState apvts;
    juce::CriticalSection stateLock;

    std::atomic<float> outputMeterDb[2] { { -100.0f }, { -100.0f } };
    std::atomic<int> pendingProgram { -1 };
    std::atomic<float> wetMuteTarget { 1.0f };
    float wetMuteGain = 1.0f;
    float wetMuteCoeff = 0.0f;

    juce::AudioBuffer<float> dryDelayBuffer;
    int dryDelayWritePos = 0;
    float dryDelaySmoothed = 0.0f;
    float dryDelayCoeff = 0.0f;
    bool dryDelayPrimed = false;

    orv::ReverbTank tankA, tankB;
    std::atomic<int> activeTank { 0 };
    // Set last by a crossfade starter (after position, gains and tank), read per sample.
    std::atomic<bool> crossfadeActive { false };
    float crossfadePos = 1.0f;
    float crossfadeFromGain = 1.0f;
    float crossfadeStep = 0.0f;
    bool crossfadeEqualPower = false;
    std::atomic<float> wetPeak { 0.0f };
    static constexpr int kSamplesSinceCrossfadeMax = 1 << 30;
    int samplesSinceCrossfade = kSamplesSinceCrossfadeMax;
    float tailSeconds = 15.0f;

    orv::TwinDelay twinDelay;
    orv::EffectsEngine effectsEngine;

    int currentProgram = 0;
    int programEngine = 0;
    int engineOverride = -1;
    float levelTrimDb = 0.0f;

    uint32_t noiseSeed[2] { 0x1234ABCDu, 0x9876FEDCu };
    float noiseState[2] { 0.0f, 0.0f };
    float noiseCoeff = 0.2f;
    float noiseGain = 0.0f;

    struct OutputShelf
    {
        float b0 = 1.0f, b1 = 0.0f, a1 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    };
    OutputShelf outputFilter[2];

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
    float crossfadeFromLevelDb = -1.0e9f;

    void setActiveMachine (int machine);
    void captureMachine (int slot);
    void recallMachine (int slot);
    void syncMachineParam();
    // Runs after every program load: the live slot follows it, and so does an unvisited other slot.
    void captureMachinesAfterProgramLoad();
    bool machinesHoldIndependentPrograms() const { return true; }
    static void machineAlgorithmForIndex (int row, int& machine, int& algorithm);
    int effectiveAlgorithmIndex() const;
    void setAlgorithm (int index);
    // Asks the message thread to seed the twin delay from these reverb settings.
    void requestTwinDelaySeed (float sizeMetres, float reverbSeconds, float cutoffHz);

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

    void seedTwinDelay();
    void setParameterValue (const char* id, float realValue);
    void applyOutputStage (juce::AudioBuffer<float>& buffer, int numSamples, float gainOutL, float gainOutR);
    void updateMeters (juce::AudioBuffer<float>& buffer, int numSamples);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalcyraProcessor)
};
