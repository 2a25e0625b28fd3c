/*
 * Builds the processor with stereo buses and the parameter tree, caches the raw parameter values
 * the audio path reads, adds the machine A/B choice outside the tree, loads the current program
 * and starts the poll for audio-thread requests. The other methods answer the host's layout,
 * program and bank queries by mapping program numbers to rows through the program lookup.
 */
#include "processor/HalcyraProcessor.h"

#include "editor/HalcyraEditor.h"

#include "processor/ParameterIds.h"
#include "programs/ProgramLookup.h"

HalcyraProcessor::HalcyraProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "PARAMS", createLayout()),
      voicingSlots (apvts)
{
    // Looked up once, so the audio path reads these atomics every block without searching the tree
    // by id.
    audioParams.mix = apvts.getRawParameterValue ("mix");
    audioParams.solo = apvts.getRawParameterValue (pid::solo);
    audioParams.lev = apvts.getRawParameterValue ("lev");
    audioParams.inGainL = apvts.getRawParameterValue ("inGainL");
    audioParams.inGainR = apvts.getRawParameterValue ("inGainR");
    audioParams.outLevL = apvts.getRawParameterValue ("outLevL");
    audioParams.outLevR = apvts.getRawParameterValue ("outLevR");
    audioParams.fxInd = apvts.getRawParameterValue ("fxInd");
    audioParams.mode = apvts.getRawParameterValue (pid::mode);
    audioParams.noise = apvts.getRawParameterValue (pid::noise);

    // Added with addParameter rather than in the layout, so it is not part of the tree that
    // copyState and replaceState move between machine slots.
    auto machine = std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "machineAB", 1 }, "Machine A/B",
                                                                 juce::StringArray { "A", "B" }, 0);
    machineParam = machine.get();
    addParameter (machine.release());
    // Its changes reach parameterValueChanged, which turns them into a slot switch.
    machineParam->addListener (this);

    setCurrentProgram (currentProgram);
    audioThreadRequests.startTimer (AudioThreadRequests::kPollMilliseconds);
}

HalcyraProcessor::~HalcyraProcessor()
{
    // Removed first, so no new switch request arrives while the rest shuts down.
    if (machineParam != nullptr)
        machineParam->removeListener (this);
    shuttingDown = true;
    // With the flag set, both timers and any queued async update are stopped, so no new handler
    // starts.
    audioThreadRequests.stopTimer();
    cancelPendingUpdate();
    stopTimer();
    // A handler already running on the message thread holds the lock: wait for it to finish.
    const juce::ScopedLock lock (stateLock);
}

bool HalcyraProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
           && (in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo());
}

juce::AudioProcessorEditor* HalcyraProcessor::createEditor()
{
    return new HalcyraEditor (*this);
}

int HalcyraProcessor::getNumPrograms()
{
    return kNumPrograms;
}

const juce::String HalcyraProcessor::getProgramName (int index)
{
    if (index < 0 || index >= kNumPrograms)
        return {};
    return programs::programNameForRow (programs::rowForProgram (index));
}

bool HalcyraProcessor::isProgramEmpty (int number) const
{
    // A number outside 0..49, or one whose row is below zero, counts as empty.
    return number < 0 || number >= kNumPrograms || programs::rowForProgram (number) < 0;
}

juce::String HalcyraProcessor::getBankName (int number) const
{
    return programs::bankNameForProgram (number);
}

int HalcyraProcessor::getPreEchoCount() const
{
    return programs::preEchoCountFor (effectiveAlgorithmIndex(), programs::rowForProgram (currentProgram.load()));
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new HalcyraProcessor();
}
