// Whole-processor cost: one second of stereo noise per iteration, in 512-sample blocks, for a
// factory program (and, with the second argument 1, in "Twin Delays" mode).
#include "processor/HalcyraProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
void renderOneSecond (benchmark::State& state)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    HalcyraProcessor processor;
    processor.setPlayConfigDetails (2, 2, rate, block);
    processor.prepareToPlay (rate, block);
    processor.setCurrentProgram ((int) state.range (0));
    if (state.range (1) == 1)
    {
        auto* mode = processor.apvts.getParameter ("mode");
        mode->setValueNotifyingHost (mode->convertTo0to1 (3.0f));
    }

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    juce::Random random (42);
    for (auto _ : state)
    {
        for (int done = 0; done < (int) rate; done += block)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i)
                    buffer.setSample (c, i, random.nextFloat() * 0.5f - 0.25f);
            processor.processBlock (buffer, midi);
        }
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetItemsProcessed (state.iterations() * (int64_t) rate);
}
} // namespace

// Program 0 (a hall), 20 (body taps), 40 and 48 (40-voice effects), 49 (4 voices), Twin Delays.
BENCHMARK (renderOneSecond)
    ->Args ({ 0, 0 })
    ->Args ({ 20, 0 })
    ->Args ({ 40, 0 })
    ->Args ({ 48, 0 })
    ->Args ({ 49, 0 })
    ->Args ({ 0, 1 })
    ->Unit (benchmark::kMillisecond);

// Denormals: one second of silence per iteration after a second of loud noise, so the reverb
// decays through the range where unflushed floats would slow it down. Compare with the noise
// figure of the same program above: the silence must cost no more.
void renderSilenceAfterLoud (benchmark::State& state)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    HalcyraProcessor processor;
    processor.setPlayConfigDetails (2, 2, rate, block);
    processor.prepareToPlay (rate, block);
    processor.setCurrentProgram ((int) state.range (0));

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    juce::Random random (7);
    auto loudSecond = [&] {
        for (int done = 0; done < (int) rate; done += block)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i)
                    buffer.setSample (c, i, random.nextFloat() * 1.6f - 0.8f);
            processor.processBlock (buffer, midi);
        }
    };
    for (auto _ : state)
    {
        state.PauseTiming();
        loudSecond();
        state.ResumeTiming();
        for (int done = 0; done < (int) rate; done += block)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetItemsProcessed (state.iterations() * (int64_t) rate);
}
BENCHMARK (renderSilenceAfterLoud)->Arg (0)->Arg (30)->Arg (40)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // JUCE lives for exactly the run and shuts down before the program's statics are destroyed.
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
