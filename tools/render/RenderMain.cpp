// velmora-render: renders an audio file through the plug-in's processor.
#include "AudioFiles.h"
#include "ParameterSetter.h"
#include "RenderOptions.h"

#include "processor/HalcyraProcessor.h"

#include <cstdio>
#include <unistd.h>

namespace
{
constexpr int kUsageError = 2;

int fail (const juce::String& message)
{
    std::fprintf (stderr, "velmora-render: error: %s\n", message.toRawUTF8());
    return kUsageError;
}

class ProgressBar
{
public:
    explicit ProgressBar (bool enabled) : enabled (enabled) {}

    void update (juce::int64 done, juce::int64 total)
    {
        if (! enabled || total <= 0)
            return;
        const int percent = (int) (100 * done / total);
        if (percent == lastPercent)
            return;
        lastPercent = percent;
        const int filled = percent * 40 / 100;
        std::fprintf (stderr, "\r[%s%s] %3d%%", std::string ((size_t) filled, '#').c_str(),
                      std::string ((size_t) (40 - filled), '.').c_str(), percent);
        std::fflush (stderr);
    }

    void finish()
    {
        if (enabled && lastPercent >= 0)
            std::fprintf (stderr, "\n");
    }

private:
    bool enabled;
    int lastPercent = -1;
};

juce::String listPrograms (HalcyraProcessor& processor)
{
    juce::String out;
    for (int i = 0; i < processor.getNumPrograms(); ++i)
    {
        const auto name = processor.getProgramName (i);
        if (name.isEmpty())
            continue;
        out << i << "\t" << processor.getBankName (i) << "\t" << name << "\n";
    }
    return out;
}

juce::String applyOptions (HalcyraProcessor& processor, const RenderOptions& options)
{
    if (options.stateIn.isNotEmpty())
    {
        const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (options.stateIn));
        juce::MemoryBlock data;
        if (! file.existsAsFile() || ! file.loadFileAsData (data))
            return "cannot read state file " + file.getFullPathName();
        if (! HalcyraProcessor::parseState (data.getData(), (int) data.getSize()).isValid())
            return "not a saved plug-in state: " + file.getFullPathName();
        processor.setStateInformation (data.getData(), (int) data.getSize());
    }
    if (options.program.has_value())
    {
        const int n = *options.program;
        if (n < 0 || n >= processor.getNumPrograms() || processor.isProgramEmpty (n))
            return "program " + juce::String (n) + " does not exist (see --list-programs)";
        processor.setCurrentProgram (n);
    }
    for (const auto& setting : options.settings)
    {
        if (auto error = applySetting (processor, setting); error.isNotEmpty())
            return error;
        // A machine switch arrives as an asynchronous update, and no message loop runs here:
        // deliver it now, so that the settings after it land on the machine switched to.
        processor.handleUpdateNowIfNeeded();
    }
    return {};
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    RenderOptions options;
    if (auto error = parseRenderOptions (args, options); error.isNotEmpty())
        return fail (error);
    if (options.showHelp)
    {
        std::printf ("%s", renderUsage().toRawUTF8());
        return 0;
    }

    auto processor = std::make_unique<HalcyraProcessor>();
    if (options.listParams || options.listPrograms)
    {
        if (auto error = applyOptions (*processor, options); error.isNotEmpty())
            return fail (error);
        std::printf ("%s", (options.listParams ? describeParameters (*processor) : listPrograms (*processor)).toRawUTF8());
        return 0;
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto inputFile = cwd.getChildFile (options.inputPath);
    const auto outputFile = cwd.getChildFile (options.outputPath);
    if (inputFile == outputFile)
        return fail ("input and output are the same file");

    LoadedAudio input;
    if (auto error = readAudioFile (inputFile, input); error.isNotEmpty())
        return fail (error);
    if (auto error = applyOptions (*processor, options); error.isNotEmpty())
        return fail (error);

    const int inputChannels = input.samples.getNumChannels();
    processor->setPlayConfigDetails (inputChannels, 2, input.sampleRate, options.blockSize);
    processor->prepareToPlay (input.sampleRate, options.blockSize);

    if (options.stateOut.isNotEmpty())
    {
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        if (auto error = writeBytesAtomically (cwd.getChildFile (options.stateOut), state); error.isNotEmpty())
            return fail (error);
    }

    const double tail = options.tailSeconds.value_or (processor->getTailLengthSeconds());
    const juce::int64 inputLength = input.samples.getNumSamples();
    const juce::int64 total = inputLength + (juce::int64) std::ceil (tail * input.sampleRate);
    if (total > (juce::int64) std::numeric_limits<int>::max())
        return fail ("render would be too long");

    juce::AudioBuffer<float> output (2, (int) total);
    juce::AudioBuffer<float> block (2, options.blockSize);
    juce::MidiBuffer midi;
    ProgressBar progress (! options.quiet && isatty (fileno (stderr)) && total > input.sampleRate * 5);

    for (juce::int64 pos = 0; pos < total; pos += options.blockSize)
    {
        const int n = (int) std::min ((juce::int64) options.blockSize, total - pos);
        block.setSize (2, n, false, false, true);
        block.clear();
        for (int c = 0; c < inputChannels; ++c)
            if (pos < inputLength)
                block.copyFrom (c, 0, input.samples, c, (int) pos, (int) std::min ((juce::int64) n, inputLength - pos));
        processor->processBlock (block, midi);
        for (int c = 0; c < 2; ++c)
            output.copyFrom (c, (int) pos, block, c, 0, n);
        progress.update (pos + n, total);
    }
    progress.finish();
    processor->releaseResources();

    if (auto error = writeWavAtomically (outputFile, output, input.sampleRate, options.floatOutput); error.isNotEmpty())
        return fail (error);
    if (! options.quiet)
        std::printf ("wrote %s (%.2f s, %d Hz, %s)\n", outputFile.getFullPathName().toRawUTF8(),
                     (double) total / input.sampleRate, (int) input.sampleRate, options.floatOutput ? "32-bit float" : "24-bit");
    return 0;
}
