// Loads the built VST3 and LV2 plug-ins through JUCE's own hosting, as a host would.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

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

TEST_P (HostedPlugin, ProcessesAtCommonRatesAndBlockSizes)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        auto p = load (GetParam(), rate, 4096);
        ASSERT_NE (p, nullptr);
        for (int block : { 1, 7, 64, 512, 4096 })
        {
            p->setRateAndBufferSizeDetails (rate, block);
            p->prepareToPlay (rate, block);
            runBlocks (*p, block, block == 1 ? 300 : 6);
            p->releaseResources();
        }
    }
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
