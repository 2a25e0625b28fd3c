// Loads the built VST3 and LV2 plug-ins through JUCE's own hosting, as a host would.
#include "HeapCallCounter.h"
#include "support/AllocationCounter.h"
#include "support/BufferChecks.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
enum class Format { vst3, lv2 };

std::string formatName (const ::testing::TestParamInfo<Format>& info)
{
    return info.param == Format::vst3 ? "Vst3" : "Lv2";
}

std::unique_ptr<juce::AudioPluginInstance> load (Format format, double rate, int block)
{
    std::unique_ptr<juce::AudioPluginFormat> host;
    juce::String location;
    if (format == Format::vst3)
    {
        host = std::make_unique<juce::VST3PluginFormat>();
        location = juce::File (VELMORA_VST3_BUNDLE).getFullPathName();
    }
    else
    {
        host = std::make_unique<juce::LV2PluginFormat>();
        host->searchPathsForPlugins (juce::FileSearchPath (juce::File (VELMORA_LV2_FOLDER).getFullPathName()), true, false);
        location = VELMORA_LV2_URI;
    }

    juce::OwnedArray<juce::PluginDescription> found;
    host->findAllTypesForFile (found, location);
    for (auto* d : found)
    {
        if (format == Format::lv2 && d->fileOrIdentifier != location)
            continue;
        juce::String error;
        auto instance = host->createInstanceFromDescription (*d, rate, block, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    }
    ADD_FAILURE() << "no plug-in found at " << location;
    return nullptr;
}

juce::AudioProcessorParameter* byName (juce::AudioPluginInstance& p, const juce::String& name)
{
    for (auto* param : p.getParameters())
        if (param->getName (128) == name)
            return param;
    return nullptr;
}

const char* const kNames[] = {
    "Reverb Time", "Shape", "Spread", "Size", "HF Cutoff", "Pre Delay", "Bass Multiply", "Crossover",
    "RT HF Cutoff", "Diffusion", "Mode", "Mix", "Pre-Echo Level 1 L", "Pre-Echo Level 4 R", "Spin", "Wander",
    "Sys Noise", "Pre-Echo Delay 1", "Shelf", "Reverb Level", "Pre-Echo Level 12 R", "Pre-Echo Delay 12",
    "Character", "Bloom", "Machine", "Algorithm", "Input Gain L", "Input Gain R", "Output Level L",
    "Output Level R", "Delay 1", "Delay Level 1", "Delay Fbk 1", "Delay 4", "Delay Level 4", "Delay Fbk 4",
    "Delay Rolloff L", "Delay Rolloff R", "Delay Pan L", "Delay Pan R", "Delay Dry L", "Delay Dry R",
    "Delay Fine L", "Delay Fine R", "Delay Master", "Decay Opt", "Fx Spin", "Fx Slope", "Fx Length", "Fx Wander",
    "Fx Number", "Fx Predelay", "Fx Input Blend", "Fx Fbk Level", "Fx Fbk Delay", "Fx Diffusion",
    "Fx Input Delay", "Fx High Pass L", "Fx High Pass R", "Fx Signs", "Amb Reverb Level", "Amb Rolloff",
    "Random Mode", "Amb Input Delay", "Wet Solo", "Machine A/B",
};

// Parameters a host wrapper may add on its own (bypass, program selector).
bool addedByWrapper (const juce::String& name)
{
    return name.equalsIgnoreCase ("Bypass") || name.startsWithIgnoreCase ("Program");
}

juce::MemoryBlock stateOf (juce::AudioPluginInstance& p)
{
    juce::MemoryBlock m;
    p.getStateInformation (m);
    return m;
}

void runBlocks (juce::AudioPluginInstance& p, int block, int count)
{
    juce::AudioBuffer<float> buffer (std::max (2, p.getTotalNumInputChannels()), block);
    juce::MidiBuffer midi;
    for (int k = 0; k < count; ++k)
    {
        buffer.clear();
        buffer.setSample (0, 0, 1.0f);
        buffer.setSample (1, block / 2, -0.5f);
        p.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << "block " << block << " sample " << i;
    }
}

// Output samples a host must never receive: NaN, infinite or subnormal; the first one is kept.
struct BadSamples
{
    int count = 0;
    int channel = -1, index = -1;
    float value = 0.0f;
};

BadSamples badSamples (const juce::AudioBuffer<float>& b, int channels = 2)
{
    BadSamples bad;
    for (int c = 0; c < std::min (channels, b.getNumChannels()); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (const float x = b.getSample (c, i); ! std::isnormal (x) && x != 0.0f && bad.count++ == 0)
                bad = { 1, c, i, x };
    return bad;
}

std::ostream& operator<< (std::ostream& out, const BadSamples& bad)
{
    return out << bad.count << " bad samples, first " << bad.value << " at channel " << bad.channel << " sample " << bad.index;
}

// Input for long runs, sample by sample: a noise burst, then noise far below audibility on the
// left (its products fall below the normal range unless the plug-in flushes them) and subnormal
// noise on the right.
class TestInput
{
public:
    void fill (juce::AudioBuffer<float>& b)
    {
        for (int i = 0; i < b.getNumSamples(); ++i, ++position)
        {
            const bool burst = position < kBurstSamples;
            b.setSample (0, i, (burst ? kBurstLevel : kTinyLevel) * noise());
            b.setSample (1, i, (burst ? kBurstLevel : kSubnormalLevel) * noise());
        }
    }

private:
    static constexpr int kBurstSamples = 2048;
    static constexpr float kBurstLevel = 0.25f;
    static constexpr float kTinyLevel = 1.0e-36f;
    static constexpr float kSubnormalLevel = 1.0e-40f;

    float noise() { return random.nextFloat() * 2.0f - 1.0f; }

    juce::Random random { 11 };
    juce::int64 position = 0;
};

// Runs at least the given number of samples of the test input through, in blocks of the given
// size, and returns how many bad samples came out (and where the first was).
BadSamples runInput (juce::AudioPluginInstance& p, int block, int samples)
{
    juce::AudioBuffer<float> buffer (std::max (2, p.getTotalNumInputChannels()), block);
    juce::MidiBuffer midi;
    TestInput input;
    BadSamples total;
    for (int done = 0; done < samples; done += block)
    {
        buffer.clear();
        input.fill (buffer);
        p.processBlock (buffer, midi);
        const auto bad = badSamples (buffer);
        if (bad.count > 0 && total.count == 0)
            total = bad;
        else
            total.count += bad.count;
    }
    return total;
}

// The plug-in's own saved XML inside a host's saved state. A VST3 host keeps the plug-in's blob
// base64-encoded in an element of its own XML; an LV2 host keeps it as a base64 literal in the
// Turtle text of its state.
std::unique_ptr<juce::XmlElement> pluginXml (Format format, const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock blob;
    if (format == Format::vst3)
    {
        const auto outer = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        if (outer == nullptr || outer->getChildByName ("IComponent") == nullptr)
            return nullptr;
        blob.fromBase64Encoding (outer->getChildByName ("IComponent")->getAllSubText().trim());
    }
    else
    {
        // The longest quoted literal of the Turtle text is the plug-in's blob.
        const auto text = hostState.toString();
        juce::String longest;
        for (int start = text.indexOfChar ('"'); start >= 0;)
        {
            const int end = text.indexOfChar (start + 1, '"');
            if (end < 0)
                break;
            if (end - start - 1 > longest.length())
                longest = text.substring (start + 1, end);
            start = text.indexOfChar (end + 1, '"');
        }
        blob.fromBase64Encoding (longest);
    }
    return juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
}

std::unique_ptr<juce::XmlElement> pluginXml (Format format, juce::AudioPluginInstance& p)
{
    return pluginXml (format, stateOf (p));
}

// "value" of the PARAM child with this id, NaN if there is none.
double savedValue (const juce::XmlElement& root, const juce::String& id)
{
    for (auto* param : root.getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == id)
            return param->getDoubleAttribute ("value");
    return std::nan ("");
}

// Every PARAM of a saved tree, id to the value text as saved.
std::map<juce::String, juce::String> savedParameters (const juce::XmlElement& root)
{
    std::map<juce::String, juce::String> values;
    for (auto* param : root.getChildWithTagNameIterator ("PARAM"))
        values[param->getStringAttribute ("id")] = param->getStringAttribute ("value");
    return values;
}

// The parameters whose saved values differ between two saved trees, for a readable failure.
juce::String differingParameters (const juce::XmlElement& a, const juce::XmlElement& b)
{
    const auto x = savedParameters (a), y = savedParameters (b);
    juce::String out;
    for (const auto& [id, value] : x)
        if (auto other = y.find (id); other == y.end() || other->second != value)
            out << id << " " << value << " vs " << (other == y.end() ? juce::String ("(none)") : other->second) << "; ";
    return out;
}

// The host-side values of the plug-in's own parameters, by name.
std::map<juce::String, float> hostValues (juce::AudioPluginInstance& p)
{
    std::map<juce::String, float> values;
    for (auto* param : p.getParameters())
        if (! addedByWrapper (param->getName (128)))
            values[param->getName (128)] = param->getValue();
    return values;
}

// A seeded value for a host parameter: on its grid when the host knows one (choices,
// switches), anywhere in 0 .. 1 otherwise. A VST3 host passes texts to the plug-in, so there the
// value goes through the plug-in's own text and back, which puts it on the plug-in's steps.
float randomValue (Format format, juce::AudioProcessorParameter& param, juce::Random& random)
{
    const int steps = param.getNumSteps();
    const float value = steps > 1 && steps <= 100000 ? (float) random.nextInt (steps) / (float) (steps - 1) : random.nextFloat();
    return format == Format::vst3 ? param.getValueForText (param.getText (value, 1024)) : value;
}

// Silent blocks: parameter changes made on the host side reach the plug-in, and changes the
// plug-in made itself reach the host side.
void settle (juce::AudioPluginInstance& p, int blocks = 2)
{
    juce::AudioBuffer<float> buffer (std::max (2, p.getTotalNumInputChannels()), 256);
    juce::MidiBuffer midi;
    for (int k = 0; k < blocks; ++k)
    {
        buffer.clear();
        p.processBlock (buffer, midi);
    }
}

// Machine switches are delivered on the plug-in's own message thread, shortly after the host's
// parameter change reaches it: waits (processing blocks) until the saved state shows the machine.
bool waitForMachine (Format format, juce::AudioPluginInstance& p, int machine)
{
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        settle (p);
        if (auto xml = pluginXml (format, p); xml != nullptr && xml->getIntAttribute ("activeMachine", -1) == machine)
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    return false;
}

// Sets every parameter of the plug-in but those named, each to a seeded value.
void setAll (Format format, juce::AudioPluginInstance& p, juce::Random& random, std::initializer_list<const char*> except)
{
    for (auto* param : p.getParameters())
    {
        const auto name = param->getName (128);
        const auto excepted = std::any_of (except.begin(), except.end(), [&] (const char* e) { return name == e; });
        if (addedByWrapper (name) || excepted)
            continue;
        param->setValueNotifyingHost (randomValue (format, *param, random));
    }
}

// The host's program index of a factory program, found by name (an LV2 host lists them in its
// own order); -1 if the host offers no program of that name.
int hostProgramIndex (juce::AudioPluginInstance& p, const juce::String& name)
{
    for (int i = 0; i < p.getNumPrograms(); ++i)
        if (p.getProgramName (i) == name)
            return i;
    return -1;
}

// Loads a factory program through the host's program interface and checks the plug-in took it.
bool loadProgram (Format format, juce::AudioPluginInstance& p, const juce::String& name, int number)
{
    const int index = hostProgramIndex (p, name);
    if (index < 0)
        return false;
    p.setCurrentProgram (index);
    settle (p);
    const auto xml = pluginXml (format, p);
    return xml != nullptr && xml->getIntAttribute ("currentProgram", -1) == number;
}

// A deterministic test signal: clicks and a decaying noise burst, stereo.
juce::AudioBuffer<float> testSignal (int length)
{
    juce::AudioBuffer<float> b (2, length);
    b.clear();
    juce::Random random (7);
    for (int i = 0; i < std::min (length, 2400); ++i)
        for (int c = 0; c < 2; ++c)
            b.setSample (c, i, 0.3f * (random.nextFloat() * 2.0f - 1.0f) * std::exp (-(float) i / 600.0f));
    for (int i = 4800; i < length; i += 3001)
        b.setSample (i % 2, i, 0.8f);
    return b;
}

// Runs the signal through in blocks and returns the output.
juce::AudioBuffer<float> render (juce::AudioPluginInstance& p, const juce::AudioBuffer<float>& input, int block)
{
    juce::AudioBuffer<float> out (2, input.getNumSamples());
    juce::AudioBuffer<float> buffer (std::max (2, p.getTotalNumInputChannels()), block);
    juce::MidiBuffer midi;
    for (int pos = 0; pos < input.getNumSamples(); pos += block)
    {
        const int n = std::min (block, input.getNumSamples() - pos);
        buffer.setSize (buffer.getNumChannels(), n, false, false, true);
        buffer.clear();
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, input, c, pos, n);
        p.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, pos, buffer, c, 0, n);
    }
    return out;
}

class HostedPlugin : public ::testing::TestWithParam<Format>
{
};
} // namespace

TEST_P (HostedPlugin, ShowsNinetyOneParametersByName)
{
    auto p = load (GetParam(), 48000.0, 512);
    ASSERT_NE (p, nullptr);
    EXPECT_EQ (p->getName(), "Velmora");
    for (auto* name : kNames)
        EXPECT_NE (byName (*p, name), nullptr) << name;
    int own = 0;
    for (auto* param : p->getParameters())
        own += addedByWrapper (param->getName (128)) ? 0 : 1;
    EXPECT_EQ (own, 91);
    EXPECT_EQ (p->getMainBusNumOutputChannels(), 2);
    EXPECT_FALSE (p->acceptsMidi());
}

TEST_P (HostedPlugin, ParameterRangesReachTheHost)
{
    auto p = load (GetParam(), 48000.0, 512);
    ASSERT_NE (p, nullptr);
    auto* rtm = byName (*p, "Reverb Time");
    auto* siz = byName (*p, "Size");
    ASSERT_NE (rtm, nullptr);
    ASSERT_NE (siz, nullptr);
    if (GetParam() == Format::vst3)
    {
        // The plug-in formats its own texts: the node map puts 1.345 s at mid travel.
        EXPECT_EQ (rtm->getText (0.5f, 64), "1.345 s");
        EXPECT_EQ (siz->getText (1.0f, 64), "45 m");
        EXPECT_NEAR (rtm->getDefaultValue(), 33.0f / 64.0f, 1e-4f);
    }
    else
    {
        // The host formats LV2 values itself, linearly over the declared range.
        EXPECT_TRUE (siz->getText (1.0f, 64).startsWith ("45")) << siz->getText (1.0f, 64);
        EXPECT_TRUE (siz->getText (0.0f, 64).startsWith ("1")) << siz->getText (0.0f, 64);
        EXPECT_TRUE (rtm->getText (1.0f, 64).startsWith ("61.7")) << rtm->getText (1.0f, 64);
    }
}

TEST_P (HostedPlugin, OutputIsFreeOfNanInfAndSubnormalsAtCommonRatesAndBlockSizes)
{
    // Long enough for the burst to pass and the near-silent input to run through the tanks.
    constexpr int kSamplesPerCase = 8192;
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        auto p = load (GetParam(), rate, 4096);
        ASSERT_NE (p, nullptr);
        for (int block : { 1, 7, 64, 128, 256, 512, 1024, 4096 })
        {
            p->setRateAndBufferSizeDetails (rate, block);
            p->prepareToPlay (rate, block);
            const auto bad = runInput (*p, block, kSamplesPerCase);
            EXPECT_EQ (bad.count, 0) << rate << " Hz, blocks of " << block << ": " << bad;
            p->releaseResources();
        }
    }
}

TEST_P (HostedPlugin, ProcessesBlocksLargerThanPrepared)
{
    // VST3 makes the prepared size a hard limit, and JUCE 7.0.5's VST3 wrapper inside the plug-in
    // copies the host's input into a scratch buffer of that size: a larger block overruns it
    // before the plug-in's own code runs.
    if (GetParam() == Format::vst3)
        GTEST_SKIP() << "a VST3 host may not exceed the prepared block size (JUCE's wrapper overruns its scratch buffer)";
    constexpr int kPrepared = 256;
    auto p = load (GetParam(), 48000.0, kPrepared);
    ASSERT_NE (p, nullptr);
    p->prepareToPlay (48000.0, kPrepared);
    float peak = 0.0f;
    for (int block : { kPrepared, 1024, 4096, 1024, kPrepared })
    {
        juce::AudioBuffer<float> buffer (2, block);
        buffer.clear();
        TestInput().fill (buffer);
        juce::MidiBuffer midi;
        p->processBlock (buffer, midi);
        const auto bad = badSamples (buffer);
        EXPECT_EQ (bad.count, 0) << "blocks of " << block << ": " << bad;
        peak = std::max (peak, buffer.getMagnitude (0, block));
    }
    // The blocks went through the plug-in rather than being dropped.
    EXPECT_GT (peak, 1.0e-3f);
}

TEST_P (HostedPlugin, StateRoundTripsIntoAFreshInstance)
{
    auto defaults = load (GetParam(), 48000.0, 512);
    auto first = load (GetParam(), 48000.0, 512);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (defaults, nullptr);
    first->prepareToPlay (48000.0, 512);
    defaults->prepareToPlay (48000.0, 512);
    for (auto* name : { "Size", "Mix", "Pre-Echo Delay 12", "Delay Master" })
    {
        auto* param = byName (*first, name);
        ASSERT_NE (param, nullptr) << name;
        param->setValueNotifyingHost (0.25f);
    }
    runBlocks (*first, 512, 1);
    runBlocks (*defaults, 512, 1);
    const auto saved = stateOf (*first);
    EXPECT_NE (saved, stateOf (*defaults));

    auto second = load (GetParam(), 48000.0, 512);
    ASSERT_NE (second, nullptr);
    second->prepareToPlay (48000.0, 512);
    second->setStateInformation (saved.getData(), (int) saved.getSize());
    runBlocks (*second, 512, 1);
    EXPECT_EQ (stateOf (*second), saved);
}

TEST_P (HostedPlugin, FullStateRestoresExactlyIntoAFreshInstance)
{
    const auto format = GetParam();
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    auto first = load (format, rate, block);
    ASSERT_NE (first, nullptr);
    first->prepareToPlay (rate, block);

    // Machine A: every parameter at a seeded value, then a factory program on top of them.
    juce::Random random (4242);
    setAll (format, *first, random, { "Machine A/B" });
    settle (*first);
    ASSERT_TRUE (loadProgram (format, *first, "Big Bottom", 22));

    // Machine B: a program of its own, then every parameter at a seeded value. The system noise
    // stays off there: its generators run on from construction (a new preparation does not
    // restart them), so two instances with different histories would hiss differently.
    byName (*first, "Machine A/B")->setValueNotifyingHost (1.0f);
    ASSERT_TRUE (waitForMachine (format, *first, 1));
    ASSERT_TRUE (loadProgram (format, *first, "Medium Hall & Stage", 3));
    setAll (format, *first, random, { "Machine A/B", "Sys Noise", "Mode" });
    byName (*first, "Sys Noise")->setValueNotifyingHost (0.0f);
    // One of the reverb modes, so that the render below has a reverb to compare (the twin delay
    // and effects engines are silent so far).
    byName (*first, "Mode")->setValueNotifyingHost ((float) random.nextInt (3) / 4.0f);
    settle (*first);
    const auto saved = stateOf (*first);
    const auto savedXml = pluginXml (format, saved);
    ASSERT_NE (savedXml, nullptr);
    ASSERT_EQ (savedXml->getIntAttribute ("activeMachine", -1), 1);
    int slots = 0;
    for (auto* slot : savedXml->getChildWithTagNameIterator ("MACHINE_AB"))
        slots += slot != nullptr ? 1 : 0;
    ASSERT_EQ (slots, 2);
    const auto set = hostValues (*first);

    // A fresh instance, scrambled (its machine switch included) and given time to settle.
    auto second = load (format, rate, block);
    ASSERT_NE (second, nullptr);
    second->prepareToPlay (rate, block);
    juce::Random scramble (777);
    setAll (format, *second, scramble, {});
    settle (*second);
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    settle (*second);

    second->setStateInformation (saved.getData(), (int) saved.getSize());
    settle (*second);

    // The plug-in holds exactly what was saved: values, program, machine and both slots.
    auto restoredXml = pluginXml (format, *second);
    ASSERT_NE (restoredXml, nullptr);
    EXPECT_EQ (savedParameters (*restoredXml), savedParameters (*savedXml));
    EXPECT_EQ (restoredXml->getIntAttribute ("currentProgram", -1), 3);
    EXPECT_EQ (restoredXml->getIntAttribute ("activeMachine", -1), 1);
    EXPECT_TRUE (restoredXml->isEquivalentTo (savedXml.get(), false));

    // The host sees the same values as in an instance given the state without scrambling
    // first, and they are the values the host set (the VST3 ones were chosen on the plug-in's
    // steps; an LV2 host is not told the steps of a fader, so the plug-in's rounding is news to it).
    auto reference = load (format, rate, block);
    ASSERT_NE (reference, nullptr);
    reference->prepareToPlay (rate, block);
    reference->setStateInformation (saved.getData(), (int) saved.getSize());
    settle (*reference);
    const auto expected = hostValues (*reference);
    const auto restored = hostValues (*second);
    ASSERT_EQ (restored.size(), expected.size());
    for (const auto& [name, value] : expected)
    {
        EXPECT_FLOAT_EQ (restored.at (name), value) << name;
        if (format == Format::vst3)
        {
            EXPECT_NEAR (value, set.at (name), 1.0e-6f) << name;
        }
    }
    EXPECT_EQ (byName (*second, "Machine A/B")->getValue(), 1.0f);
    // A VST3 host reads the program from the plug-in; an LV2 host only remembers the preset it
    // last applied itself.
    if (format == Format::vst3)
    {
        EXPECT_EQ (second->getCurrentProgram(), 3);
    }

    // Both render the same signal bit for bit from a fresh start.
    for (auto* p : { first.get(), second.get() })
    {
        p->releaseResources();
        p->prepareToPlay (rate, block);
    }
    const auto signal = testSignal (14400);
    const auto a = render (*first, signal, block);
    const auto b = render (*second, signal, block);
    EXPECT_GT (a.getMagnitude (0, 4800, 9600), 1.0e-4f) << "machine B renders silence: the comparison proves little";
    EXPECT_TRUE (bufferchecks::bitIdentical (a, b));

    // Back on Machine A, both hold the same slot, with its program.
    for (auto* p : { first.get(), second.get() })
    {
        byName (*p, "Machine A/B")->setValueNotifyingHost (0.0f);
        ASSERT_TRUE (waitForMachine (format, *p, 0));
    }
    const auto firstA = pluginXml (format, *first);
    const auto secondA = pluginXml (format, *second);
    ASSERT_NE (firstA, nullptr);
    ASSERT_NE (secondA, nullptr);
    EXPECT_EQ (savedParameters (*secondA), savedParameters (*firstA));
    EXPECT_EQ (firstA->getIntAttribute ("currentProgram", -1), 22);
    EXPECT_EQ (secondA->getIntAttribute ("currentProgram", -1), 22);
}

namespace
{
// A session saved after editing a factory program: every parameter at a seeded value, the
// program loaded over them, then Reverb Time, Mix and Wet Solo changed by the user.
struct EditedSession
{
    juce::MemoryBlock state;
    std::unique_ptr<juce::XmlElement> xml;
};

constexpr int kEditedProgram = 12;
const char* const kEditedProgramName = "Medium Room";

EditedSession editedSession (Format format)
{
    EditedSession session;
    auto p = load (format, 48000.0, 256);
    if (p == nullptr)
        return session;
    p->prepareToPlay (48000.0, 256);
    juce::Random random (1912);
    setAll (format, *p, random, { "Machine A/B" });
    settle (*p);
    if (! loadProgram (format, *p, kEditedProgramName, kEditedProgram))
        return session;
    byName (*p, "Reverb Time")->setValueNotifyingHost (0.7f);
    byName (*p, "Mix")->setValueNotifyingHost (0.3f);
    byName (*p, "Wet Solo")->setValueNotifyingHost (0.0f);
    settle (*p);
    session.state = stateOf (*p);
    session.xml = pluginXml (format, session.state);
    return session;
}

// The host's own program selector: the VST3 program-change parameter, or for an LV2 host (which
// has none) its program list, which applies the program's preset.
void selectProgramLikeAHost (Format format, juce::AudioPluginInstance& p, int number, const juce::String& name)
{
    if (format == Format::vst3)
    {
        for (auto* param : p.getParameters())
            if (param->getName (128).startsWithIgnoreCase ("Program"))
                param->setValueNotifyingHost ((float) number / (float) (p.getNumPrograms() - 1));
    }
    else
        p.setCurrentProgram (hostProgramIndex (p, name));
}
} // namespace

TEST_P (HostedPlugin, AnEditedSessionReopensExactlyWhateverTheHostsOrderOfCalls)
{
    const auto format = GetParam();
    const auto session = editedSession (format);
    ASSERT_NE (session.xml, nullptr);
    ASSERT_EQ (session.xml->getIntAttribute ("currentProgram", -1), kEditedProgram);
    ASSERT_GT (std::abs (savedValue (*session.xml, "rtm") - 0.39), 0.5) << "the edit did not land";

    enum class Call { selector, programList };
    const struct
    {
        const char* order;
        bool before, after;
        Call call;
        bool fromAnotherThread;
    } orders[] = {
        { "program selector, then the state, then the first blocks", true, false, Call::selector, false },
        { "the state, then the program selector", false, true, Call::selector, false },
        { "program selector before and after the state", true, true, Call::selector, false },
        { "no program call", false, false, Call::selector, false },
        { "program list call before and after the state", true, true, Call::programList, false },
        { "program selector, state, blocks, all from a background thread", true, true, Call::selector, true },
    };
    for (const auto& o : orders)
    {
        SCOPED_TRACE (o.order);
        auto p = load (format, 48000.0, 256);
        ASSERT_NE (p, nullptr);
        p->prepareToPlay (48000.0, 256);
        const auto select = [&] {
            if (o.call == Call::selector)
                selectProgramLikeAHost (format, *p, kEditedProgram, kEditedProgramName);
            else
                p->setCurrentProgram (hostProgramIndex (*p, kEditedProgramName));
        };
        const auto reopen = [&] {
            if (o.before)
                select();
            p->setStateInformation (session.state.getData(), (int) session.state.getSize());
            if (o.after)
                select();
            settle (*p, 8);
        };
        if (o.fromAnotherThread)
        {
            std::atomic<bool> done { false };
            std::thread host ([&] {
                reopen();
                done = true;
            });
            while (! done.load())
                juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
            host.join();
        }
        else
            reopen();
        // Time for anything the plug-in or the host still has queued, then more blocks.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (120);
        settle (*p, 8);

        const auto restored = pluginXml (format, *p);
        ASSERT_NE (restored, nullptr);
        EXPECT_EQ (restored->getIntAttribute ("currentProgram", -1), kEditedProgram);
        EXPECT_EQ (savedParameters (*restored), savedParameters (*session.xml));
        EXPECT_TRUE (restored->isEquivalentTo (session.xml.get(), false));
    }
}

// A validator's state-restoration sequence: random values for every parameter, the host's program
// selector included, save, random values again, restore, and every value must come back.
TEST_P (HostedPlugin, AValidatorsRestorationSequenceBringsEveryValueBack)
{
    const auto format = GetParam();
    auto p = load (format, 48000.0, 256);
    ASSERT_NE (p, nullptr);
    p->prepareToPlay (48000.0, 256);
    juce::Random random (0x1234);
    const auto randomiseEverything = [&] {
        for (auto* param : p->getParameters())
            if (! param->getName (128).equalsIgnoreCase ("Bypass"))
                param->setValueNotifyingHost (random.nextFloat());
        juce::MessageManager::getInstance()->runDispatchLoopUntil (40);
        settle (*p);
    };
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        randomiseEverything();
        const auto original = stateOf (*p);
        const auto originalXml = pluginXml (format, original);
        ASSERT_NE (originalXml, nullptr);
        randomiseEverything();
        p->setStateInformation (original.getData(), (int) original.getSize());
        juce::MessageManager::getInstance()->runDispatchLoopUntil (40);
        settle (*p, 4);
        const auto restored = pluginXml (format, *p);
        ASSERT_NE (restored, nullptr);
        EXPECT_EQ (savedParameters (*restored), savedParameters (*originalXml)) << differingParameters (*restored, *originalXml);
        EXPECT_EQ (restored->getIntAttribute ("currentProgram", -1), originalXml->getIntAttribute ("currentProgram", -2));
    }
}

TEST_P (HostedPlugin, HostProgramChangesLoadTheProgramsValues)
{
    const auto format = GetParam();
    auto p = load (format, 48000.0, 256);
    ASSERT_NE (p, nullptr);
    p->prepareToPlay (48000.0, 256);
    ASSERT_EQ (p->getNumPrograms(), 50);
    // Reverb time and size as the factory programs set them; program 0 is the one loaded at start.
    const struct
    {
        int number;
        const char* name;
        double rtm, siz;
    } cases[] = {
        { 3, "Medium Hall & Stage", 1.74, 25.0 },       { 0, "Large Hall", 2.19, 37.0 },
        { 22, "Big Bottom", 0.4842, 31.0 },             { 35, "300 P126 Rich Plate", 1.7069, 33.9438 },
        { 40, "Illusion", 1.0773, 20.0 },               { 3, "Medium Hall & Stage", 1.74, 25.0 },
    };
    for (const auto& c : cases)
    {
        const int index = hostProgramIndex (*p, c.name);
        ASSERT_GE (index, 0) << c.name;
        if (format == Format::vst3)
        {
            EXPECT_EQ (index, c.number);
        }
        p->setCurrentProgram (index);
        settle (*p);
        EXPECT_EQ (p->getCurrentProgram(), index) << c.name;
        EXPECT_EQ (p->getProgramName (p->getCurrentProgram()), c.name);
        const auto xml = pluginXml (format, *p);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getIntAttribute ("currentProgram", -1), c.number) << c.name;
        EXPECT_NEAR (savedValue (*xml, "rtm"), c.rtm, 1e-4) << c.name;
        EXPECT_NEAR (savedValue (*xml, "siz"), c.siz, 1e-4) << c.name;
        // The LV2 host side follows after a block, on its linear scale over the declared range
        // (a VST3 host is not told of values the plug-in changes itself).
        if (format == Format::lv2)
        {
            EXPECT_NEAR (byName (*p, "Reverb Time")->getValue(), (c.rtm - 0.15) / (61.715 - 0.15), 1e-5) << c.name;
            EXPECT_NEAR (byName (*p, "Size")->getValue(), (c.siz - 1.0) / 44.0, 1e-5) << c.name;
        }
    }
}

TEST_P (HostedPlugin, SurvivesStateCallsFromAnotherThreadDuringMachineAutomation)
{
    const auto format = GetParam();
    auto* messages = juce::MessageManager::getInstance();
    // States saved while Machine B was live: proof that the automation reached the plug-in.
    std::atomic<int> statesOnB { 0 };
    for (int round = 0; round < 20; ++round)
    {
        auto p = load (format, 48000.0, 256);
        ASSERT_NE (p, nullptr);
        p->prepareToPlay (48000.0, 256);
        auto* machine = byName (*p, "Machine A/B");
        ASSERT_NE (machine, nullptr);
        const bool destroyInBackground = round % 2 == 1;
        std::atomic<bool> stopAutomation { false }, finished { false };

        // Automation and audio on one thread, as a host's audio thread delivers them: a value
        // with every block, each machine held for some 60 blocks (more than the plug-in needs
        // to act on a switch).
        std::thread automation ([&] {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            for (int k = 0; ! stopAutomation.load(); ++k)
            {
                machine->setValueNotifyingHost ((k / 60) % 2 == 0 ? 1.0f : 0.0f);
                buffer.clear();
                buffer.setSample (0, 0, 0.5f);
                p->processBlock (buffer, midi);
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });
        std::thread background ([&] {
            juce::MemoryBlock state;
            // A restore cancels a machine switch still waiting for the plug-in's next poll (every
            // 50 ms), so the calls come in bursts with pauses long enough for switches to happen.
            for (int k = 0; k < 24; ++k)
            {
                p->getStateInformation (state);
                if (auto xml = pluginXml (format, state))
                    statesOnB += xml->getIntAttribute ("activeMachine", 0) > 0 ? 1 : 0;
                p->setStateInformation (state.getData(), (int) state.getSize());
                std::this_thread::sleep_for (std::chrono::milliseconds (k % 6 == 5 ? 60 : 1));
            }
            stopAutomation = true;
            automation.join();
            if (destroyInBackground)
                p.reset();
            finished = true;
        });

        const auto deadline = juce::Time::getMillisecondCounter() + 60000;
        while (! finished.load() && juce::Time::getMillisecondCounter() < deadline)
            messages->runDispatchLoopUntil (5);
        if (! finished.load())
        {
            // The threads are stuck and cannot be joined: stop the whole run rather than wait.
            std::fprintf (stderr, "round %d (%s) hung\n", round, format == Format::vst3 ? "VST3" : "LV2");
            std::fflush (stderr);
            std::abort();
        }
        background.join();
        p.reset();
    }
    EXPECT_GT (statesOnB.load(), 0) << "the automation never switched the machine";
}

TEST_P (HostedPlugin, EditorOpensResizesAndClosesWhileAudioRuns)
{
    auto p = load (GetParam(), 48000.0, 256);
    ASSERT_NE (p, nullptr);
    p->prepareToPlay (48000.0, 256);
    std::atomic<bool> stop { false };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        while (! stop)
        {
            buffer.clear();
            buffer.setSample (0, 0, 0.5f);
            p->processBlock (buffer, midi);
        }
    });
    for (int round = 0; round < 3; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_GT (editor->getWidth(), 0);
        for (auto size : { juce::Point<int> (900, 594), juce::Point<int> (450, 297) })
        {
            editor->setSize (size.x, size.y);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
            EXPECT_GT (editor->getWidth(), 0);
        }
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    stop = true;
    audio.join();
    p->releaseResources();
}

TEST_P (HostedPlugin, EveryFactoryProgramLoadsThroughTheHostAndPlays)
{
    const auto format = GetParam();
    // The VST3 lists the programs in the plug-in's order: the number of each program by name.
    auto numbered = load (Format::vst3, 48000.0, 256);
    ASSERT_NE (numbered, nullptr);
    std::map<juce::String, int> numberOf;
    for (int i = 0; i < numbered->getNumPrograms(); ++i)
        numberOf[numbered->getProgramName (i)] = i;
    ASSERT_EQ (numberOf.size(), 50u) << "program names are not distinct";

    auto p = load (format, 48000.0, 256);
    ASSERT_NE (p, nullptr);
    p->prepareToPlay (48000.0, 256);
    ASSERT_EQ (p->getNumPrograms(), 50);
    const auto signal = testSignal (9600);
    for (int index = 0; index < p->getNumPrograms(); ++index)
    {
        const auto name = p->getProgramName (index);
        SCOPED_TRACE (name);
        ASSERT_EQ (numberOf.count (name), 1u);
        p->setCurrentProgram (index);
        settle (*p);
        EXPECT_EQ (p->getCurrentProgram(), index);
        EXPECT_EQ (p->getProgramName (p->getCurrentProgram()), name);
        const auto xml = pluginXml (format, *p);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getIntAttribute ("currentProgram", -1), numberOf[name]);

        const auto out = render (*p, signal, 256);
        const auto bad = badSamples (out);
        EXPECT_EQ (bad.count, 0) << bad;
        EXPECT_GT (out.getMagnitude (0, out.getNumSamples()), 1.0e-3f) << "the program plays silence";
    }
}

TEST_P (HostedPlugin, RandomParameterValuesEveryBlockKeepTheOutputFiniteAndBounded)
{
    constexpr int kBlock = 256;
    constexpr int kBlocks = 800;
    constexpr float kNoiseLevel = 0.5f;
    // The largest gains the parameters declare: input +12 dB, reverb level +6 dB, output +12 dB,
    // and a recirculation of at most 1 / (1 - 0.95) through the 95 % delay feedback.
    const float gainBound = juce::Decibels::decibelsToGain (12.0f + 6.0f + 12.0f) / (1.0f - 0.95f);
    // Settings jumping every block can lift the reverb loop up to its ceiling (32, written out
    // here independently of the engine), whatever the input: seven output taps of 0.6 per side
    // from lines at that ceiling, through the reverb level and output gains (+18 dB). Only a
    // loop that runs away goes past the larger of the two bounds.
    constexpr float kLoopCeiling = 32.0f;
    const float ceilingBound = kLoopCeiling * 0.6f * 7.0f * juce::Decibels::decibelsToGain (6.0f + 12.0f);
    const float bound = std::max (kNoiseLevel * gainBound, ceilingBound);

    auto p = load (GetParam(), 48000.0, kBlock);
    ASSERT_NE (p, nullptr);
    p->prepareToPlay (48000.0, kBlock);
    std::vector<juce::AudioProcessorParameter*> own;
    for (auto* param : p->getParameters())
        if (! addedByWrapper (param->getName (128)))
            own.push_back (param);
    ASSERT_EQ (own.size(), 91u);

    juce::Random random (2024);
    // Each value is one of the ends half of the time, anywhere in between otherwise.
    auto fuzzValue = [&random] {
        const int pick = random.nextInt (4);
        return pick == 0 ? 0.0f : pick == 1 ? 1.0f : random.nextFloat();
    };
    juce::AudioBuffer<float> buffer (std::max (2, p->getTotalNumInputChannels()), kBlock);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    int firstBlockOverBound = -1;
    for (int k = 0; k < kBlocks; ++k)
    {
        for (auto* param : own)
            param->setValueNotifyingHost (fuzzValue());
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlock; ++i)
                buffer.setSample (c, i, kNoiseLevel * (random.nextFloat() * 2.0f - 1.0f));
        p->processBlock (buffer, midi);
        const auto bad = badSamples (buffer);
        ASSERT_EQ (bad.count, 0) << "block " << k << ": " << bad;
        peak = std::max (peak, buffer.getMagnitude (0, kBlock));
        if (firstBlockOverBound < 0 && peak >= bound)
            firstBlockOverBound = k;
    }
    EXPECT_LT (peak, bound) << "first over the bound in block " << firstBlockOverBound;
    EXPECT_GT (peak, 1.0e-3f) << "the fuzzed plug-in played silence throughout";
}

TEST_P (HostedPlugin, SavedStateIsByteStable)
{
    const auto format = GetParam();
    // Settings to save, from the defaults to a program on Machine B over seeded values.
    const struct
    {
        const char* what;
        std::function<void (juce::AudioPluginInstance&)> apply;
    } cases[] = {
        { "defaults", [] (juce::AudioPluginInstance&) {} },
        { "seeded values",
          [format] (juce::AudioPluginInstance& p) {
              juce::Random random (31);
              setAll (format, p, random, { "Machine A/B" });
          } },
        { "a program on Machine B",
          [format] (juce::AudioPluginInstance& p) {
              juce::Random random (32);
              setAll (format, p, random, { "Machine A/B" });
              byName (p, "Machine A/B")->setValueNotifyingHost (1.0f);
              ASSERT_TRUE (waitForMachine (format, p, 1));
              ASSERT_TRUE (loadProgram (format, p, "Illusion", 40));
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto p = load (format, 48000.0, 256);
        ASSERT_NE (p, nullptr);
        p->prepareToPlay (48000.0, 256);
        c.apply (*p);
        settle (*p);

        const auto saved = stateOf (*p);
        EXPECT_EQ (stateOf (*p), saved) << "two saves in a row differ";
        settle (*p, 8);
        EXPECT_EQ (stateOf (*p), saved) << "audio alone changed the saved state";

        auto restored = load (format, 48000.0, 256);
        ASSERT_NE (restored, nullptr);
        restored->prepareToPlay (48000.0, 256);
        restored->setStateInformation (saved.getData(), (int) saved.getSize());
        settle (*restored);
        EXPECT_EQ (stateOf (*restored), saved) << "restored then saved differs";

        // The same blob given back to the instance that saved it changes nothing either.
        p->setStateInformation (saved.getData(), (int) saved.getSize());
        settle (*p);
        EXPECT_EQ (stateOf (*p), saved) << "restored into itself then saved differs";
    }
}

// An address inside the plug-in's shared library, which the host has loaded by now.
const void* pluginLibraryAddress (Format format)
{
    const auto library = format == Format::vst3
                             ? juce::File (VELMORA_VST3_BUNDLE).getChildFile ("Contents/x86_64-linux/Velmora.so")
                             : juce::File (VELMORA_LV2_FOLDER).getChildFile ("Velmora.lv2/libVelmora.so");
    void* handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return nullptr;
    const void* entry = dlsym (handle, format == Format::vst3 ? "GetPluginFactory" : "lv2_descriptor");
    dlclose (handle);
    return entry;
}

TEST_P (HostedPlugin, ProcessBlockDoesNotAllocate)
{
    const auto format = GetParam();
    constexpr int kBlock = 256;
    constexpr int kWarmUpBlocks = 16;
    constexpr int kCountedBlocks = 200;
    constexpr int kBlocksPerProgram = 20;
    constexpr int kTracedBlocks = 3;
    // JUCE 7.0.5's VST3 wrapper, built into the plug-in, copies each input bus's channel mapping
    // (a std::vector) on every block before it calls processBlock: one allocation per block here.
    // Nothing else in the plug-in's library may allocate. Allocations in the host's own code are
    // not the plug-in's; they are only reported.
    const long long wrapperAllocationsPerBlock = format == Format::vst3 ? 1 : 0;
    // What the host does between blocks (never counted): nothing, automation of every parameter,
    // or a factory program change.
    const struct
    {
        const char* what;
        std::function<void (juce::AudioPluginInstance&, int block, juce::Random&)> betweenBlocks;
    } cases[] = {
        { "steady audio", [] (juce::AudioPluginInstance&, int, juce::Random&) {} },
        { "every parameter automated",
          [format] (juce::AudioPluginInstance& p, int, juce::Random& random) { setAll (format, p, random, { "Machine A/B" }); } },
        { "program changes",
          [] (juce::AudioPluginInstance& p, int block, juce::Random&) {
              if (block % kBlocksPerProgram == 0)
                  p.setCurrentProgram ((block / kBlocksPerProgram) % p.getNumPrograms());
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto p = load (format, 48000.0, kBlock);
        ASSERT_NE (p, nullptr);
        p->prepareToPlay (48000.0, kBlock);
        const void* plugInLibrary = pluginLibraryAddress (format);
        ASSERT_NE (plugInLibrary, nullptr) << "the plug-in's library is not loaded";
        hostsupport::watchLibraryOf (plugInLibrary);
        juce::AudioBuffer<float> buffer (std::max (2, p->getTotalNumInputChannels()), kBlock);
        juce::MidiBuffer midi;
        juce::Random random (5);
        long long plugInCalls = 0, hostCalls = 0, newCalls = 0;
        int offendingBlocks = 0;
        for (int k = 0; k < kWarmUpBlocks + kCountedBlocks; ++k)
        {
            c.betweenBlocks (*p, k, random);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < kBlock; ++i)
                    buffer.setSample (ch, i, 0.25f * (random.nextFloat() * 2.0f - 1.0f));
            const bool counted = k >= kWarmUpBlocks;
            // The call stacks of the first few unexpected allocations go to stderr.
            hostsupport::traceWatchedHeapCalls ((int) wrapperAllocationsPerBlock, counted && offendingBlocks < kTracedBlocks ? 1 : 0);
            const long long allBefore = hostsupport::heapCallsOnThisThread();
            const long long plugInBefore = hostsupport::heapCallsThroughWatchedLibraryOnThisThread();
            const long long newBefore = testsupport::allocationsOnThisThread();
            p->processBlock (buffer, midi);
            const long long all = hostsupport::heapCallsOnThisThread() - allBefore;
            const long long plugIn = hostsupport::heapCallsThroughWatchedLibraryOnThisThread() - plugInBefore;
            const long long news = testsupport::allocationsOnThisThread() - newBefore;
            hostsupport::traceWatchedHeapCalls (0, 0);
            if (counted)
            {
                offendingBlocks += plugIn != wrapperAllocationsPerBlock ? 1 : 0;
                plugInCalls += plugIn;
                hostCalls += all - plugIn;
                newCalls += news;
            }
        }
        hostsupport::watchLibraryOf (nullptr);
        EXPECT_EQ (offendingBlocks, 0) << "the plug-in's library allocated " << plugInCalls << " times in " << kCountedBlocks
                                       << " blocks (expected " << wrapperAllocationsPerBlock << " per block)";
        std::printf ("%s, %s: %lld allocations in the plug-in's library, %lld in the host's code, %lld of them "
                     "through operator new, in %d blocks\n",
                     format == Format::vst3 ? "VST3" : "LV2", c.what, plugInCalls, hostCalls, newCalls, kCountedBlocks);
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, ::testing::Values (Format::vst3, Format::lv2), formatName);

TEST (HostedVst3, ListsTheFiftyFactoryPrograms)
{
    auto p = load (Format::vst3, 48000.0, 512);
    ASSERT_NE (p, nullptr);
    ASSERT_EQ (p->getNumPrograms(), 50);
    EXPECT_EQ (p->getProgramName (0), "Large Hall");
    EXPECT_EQ (p->getProgramName (35), "300 P126 Rich Plate");
    EXPECT_EQ (p->getProgramName (49), "Tremolo L&R");
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE (p->getProgramName (i).isNotEmpty()) << i;
}

TEST (HostedLv2, OffersTheSameFiftyProgramsAsTheVst3)
{
    auto vst3 = load (Format::vst3, 48000.0, 512);
    auto lv2 = load (Format::lv2, 48000.0, 512);
    ASSERT_NE (vst3, nullptr);
    ASSERT_NE (lv2, nullptr);
    ASSERT_EQ (lv2->getNumPrograms(), 50);
    juce::StringArray fromVst3, fromLv2;
    for (int i = 0; i < 50; ++i)
    {
        fromVst3.add (vst3->getProgramName (i));
        fromLv2.add (lv2->getProgramName (i));
    }
    fromVst3.sort (false);
    fromLv2.sort (false);
    EXPECT_EQ (fromLv2, fromVst3);
}

TEST (HeapCallCounter, SeesAllocationsFromEveryLibrary)
{
    // A plug-in's imported malloc binds to the definition the program's global scope offers.
    EXPECT_EQ (dlsym (RTLD_DEFAULT, "malloc"), reinterpret_cast<void*> (&malloc));
    const long long before = hostsupport::heapCallsOnThisThread();
    char* copy = strdup ("allocated inside the C library");
    const long long afterStrdup = hostsupport::heapCallsOnThisThread();
    std::free (copy);
    void* p = ::operator new (64); // a direct call, which the compiler may not elide
    const long long afterNew = hostsupport::heapCallsOnThisThread();
    ::operator delete (p);
    EXPECT_EQ (afterStrdup - before, 1);
    EXPECT_EQ (afterNew - afterStrdup, 1);
}


TEST (HeapCallCounter, TellsAllocationsThroughTheWatchedLibraryFromOthers)
{
    // libstdc++ builds an exception's message on the heap; a direct operator new does not pass
    // through that library.
    const void* libstdcxx = dlsym (RTLD_DEFAULT, "_ZNSt13runtime_errorC1EPKc");
    ASSERT_NE (libstdcxx, nullptr);
    hostsupport::watchLibraryOf (libstdcxx);
    const long long allBefore = hostsupport::heapCallsOnThisThread();
    const long long watchedBefore = hostsupport::heapCallsThroughWatchedLibraryOnThisThread();
    void* p = ::operator new (64);
    const long long watchedAfterNew = hostsupport::heapCallsThroughWatchedLibraryOnThisThread();
    const std::runtime_error error ("a message long enough to need the heap");
    const long long watchedAfterError = hostsupport::heapCallsThroughWatchedLibraryOnThisThread();
    const long long all = hostsupport::heapCallsOnThisThread() - allBefore;
    hostsupport::watchLibraryOf (nullptr);
    ::operator delete (p);
    EXPECT_EQ (watchedAfterNew - watchedBefore, 0);
    EXPECT_GE (watchedAfterError - watchedAfterNew, 1);
    EXPECT_EQ (all, 1 + watchedAfterError - watchedAfterNew);
    EXPECT_NE (std::string (error.what()), "");
}
