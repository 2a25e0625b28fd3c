// velmora-moving-render: renders two seconds of stereo noise in 512-sample blocks through a
// factory program, optionally with settings applied and with one parameter moved at every block
// as a host's automation would move it. Nothing is written: it exists to be counted (callgrind
// inside HalcyraProcessor::processBlock) against the same render with the parameter still.
#include "../tools/render/ParameterSetter.h"
#include "processor/HalcyraProcessor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kSeconds = 2;
constexpr float kNoisePeak = 0.25f;
// The moving parameter swings this far (normalised) around its starting value, one triangle
// every this many blocks: a new value in every block.
constexpr float kSwing = 0.05f;
constexpr int kBlocksPerSweep = 40;

int usageError (const char* message)
{
    std::fprintf (stderr, "velmora-moving-render: error: %s\n", message);
    std::fprintf (stderr, "Usage: velmora-moving-render PROGRAM [--set ID=VALUE]... [--move ID]\n");
    return 2;
}

// The triangle sweep's offset at a block, from -kSwing to kSwing and back.
float sweepOffset (int block)
{
    const float phase = (float) (block % kBlocksPerSweep) / (float) kBlocksPerSweep;
    return kSwing * (phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
        return usageError ("no program given");
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    HalcyraProcessor processor;
    processor.setPlayConfigDetails (2, 2, kRate, kBlock);
    processor.prepareToPlay (kRate, kBlock);
    const int program = std::atoi (argv[1]);
    if (program < 0 || program >= processor.getNumPrograms())
        return usageError ("no such program");
    processor.setCurrentProgram (program);

    juce::RangedAudioParameter* moving = nullptr;
    for (int i = 2; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if ((arg == "--set" || arg == "--move") && i + 1 < argc)
        {
            const juce::String value (argv[++i]);
            if (arg == "--move")
                moving = processor.apvts.getParameter (value);
            else if (const auto error = applySetting (processor, value); error.isNotEmpty())
                return usageError (error.toRawUTF8());
            if (arg == "--move" && moving == nullptr)
                return usageError ("no such parameter to move");
        }
        else
            return usageError ("unknown argument");
    }

    const float start = moving != nullptr ? moving->getValue() : 0.0f;
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    juce::Random random (1);
    const int blocks = (int) (kSeconds * kRate) / kBlock;
    for (int b = 0; b < blocks; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlock; ++i)
                buffer.setSample (c, i, kNoisePeak * (2.0f * random.nextFloat() - 1.0f));
        if (moving != nullptr)
            moving->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, start + sweepOffset (b)));
        processor.processBlock (buffer, midi);
    }
    return 0;
}
