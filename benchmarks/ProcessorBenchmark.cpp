// Whole-processor cost: one second of stereo noise per iteration, in 512-sample blocks.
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

BENCHMARK (renderOneSecond)->Unit (benchmark::kMillisecond);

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
