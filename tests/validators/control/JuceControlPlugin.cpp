// A trivial JUCE plug-in with the traits that matter to plug-in validators: float, choice and
// on/off parameters, factory programs that set parameters, and a saved state. It passes audio
// through. Whatever a validator reports about it comes from JUCE itself, which is what it is
// for: every validator finding the suite accepts as JUCE's own is shown on it too.
//
// A state restore tells the host of a program change when the program changed, from whatever
// thread restores it, as most JUCE plug-ins do. VELMORA_CONTROL_PROGRAM_NOTICE=always makes it
// tell the host after every restore, =never not at all.
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>

namespace
{
constexpr int kPrograms = 50;
constexpr float kTimeStepPerProgram = 0.5f;

juce::AudioProcessorValueTreeState::ParameterLayout layout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout p;
    juce::NormalisableRange<float> time (0.15f, 61.715f);
    time.setSkewForCentre (2.0f);
    p.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "time", 1 }, "Time", time, 2.0f));
    p.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "level", 1 }, "Level",
                                                        juce::NormalisableRange<float> (-60.0f, 18.0f, 0.1f), 0.0f));
    p.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "mode", 1 }, "Mode",
                                                         juce::StringArray { "A", "B", "C", "D", "E" }, 0));
    p.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "switchOff", 1 }, "Switch Off", false));
    p.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "switchOn", 1 }, "Switch On", true));
    return p;
}
} // namespace

class JuceControlPlugin : public juce::AudioProcessor
{
public:
    JuceControlPlugin()
        : AudioProcessor (BusesProperties()
                              .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                              .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          apvts (*this, nullptr, "PARAMS", layout())
    {
    }

    const juce::String getName() const override { return "JuceControl"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        const auto in = layouts.getMainInputChannelSet();
        return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
               && (in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo());
    }
    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return new juce::GenericAudioProcessorEditor (*this); }
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return kPrograms; }
    int getCurrentProgram() override { return program; }
    void setCurrentProgram (int index) override
    {
        if (index < 0 || index >= kPrograms)
            return;
        program = index;
        set ("time", 0.2f + kTimeStepPerProgram * (float) index);
        set ("mode", (float) (index % 5));
    }
    const juce::String getProgramName (int index) override { return "Program " + juce::String (index + 1); }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override
    {
        auto tree = apvts.copyState();
        tree.setProperty ("currentProgram", program, nullptr);
        if (const auto xml = tree.createXml())
            copyXmlToBinary (*xml, destData);
    }

    void setStateInformation (const void* data, int sizeInBytes) override
    {
        const auto xml = getXmlFromBinary (data, sizeInBytes);
        if (xml == nullptr)
            return;
        auto tree = juce::ValueTree::fromXml (*xml);
        if (! tree.isValid())
            return;
        const int restored = juce::jlimit (0, kPrograms - 1, (int) tree.getProperty ("currentProgram", 0));
        tree.removeProperty ("currentProgram", nullptr);
        apvts.replaceState (tree);
        const bool changed = restored != program;
        program = restored;
        if (programNotice == Notice::always || (programNotice == Notice::whenChanged && changed))
            updateHostDisplay (ChangeDetails().withProgramChanged (true));
    }

private:
    void set (const char* id, float realValue)
    {
        if (auto* p = apvts.getParameter (id))
            p->setValueNotifyingHost (p->convertTo0to1 (realValue));
    }

    juce::AudioProcessorValueTreeState apvts;
    int program = 0;
    enum class Notice { whenChanged, always, never };
    static Notice noticeFromEnvironment()
    {
        const juce::String setting (std::getenv ("VELMORA_CONTROL_PROGRAM_NOTICE"));
        return setting == "always" ? Notice::always : (setting == "never" ? Notice::never : Notice::whenChanged);
    }
    const Notice programNotice = noticeFromEnvironment();
};

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new JuceControlPlugin();
}
