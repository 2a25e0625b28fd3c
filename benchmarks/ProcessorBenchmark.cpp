// Whole-processor cost: one second of stereo noise per iteration, in 512-sample blocks, for a
// factory program (and, with the second argument 1, in "Twin Delays" mode).
#include "processor/HalcyraProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

// A processor prepared as a host would, on a factory program, rendering whole seconds.
struct PreparedProcessor
{
    HalcyraProcessor processor;
    juce::AudioBuffer<float> buffer { 2, kBlock };
    juce::MidiBuffer midi;

    explicit PreparedProcessor (int program)
    {
        processor.setPlayConfigDetails (2, 2, kRate, kBlock);
        processor.prepareToPlay (kRate, kBlock);
        processor.setCurrentProgram (program);
    }

    // One second of noise of this peak level (0: silence).
    void renderSecond (float peak, juce::Random& random)
    {
        for (int done = 0; done < (int) kRate; done += kBlock)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < kBlock; ++i)
                    buffer.setSample (c, i, peak * (2.0f * random.nextFloat() - 1.0f));
            processor.processBlock (buffer, midi);
        }
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
};

void renderOneSecond (benchmark::State& state)
{
    PreparedProcessor p ((int) state.range (0));
    if (state.range (1) == 1)
    {
        auto* mode = p.processor.apvts.getParameter ("mode");
        mode->setValueNotifyingHost (mode->convertTo0to1 (3.0f));
    }
    juce::Random random (42);
    for (auto _ : state)
        p.renderSecond (0.25f, random);
    state.SetItemsProcessed (state.iterations() * (int64_t) kRate);
}

// Denormals: one second of silence per iteration after a second of loud noise, so the reverb
// decays through the range where unflushed floats would slow it down. Compare with the noise
// figure of the same program: the silence must cost no more.
void renderSilenceAfterLoud (benchmark::State& state)
{
    PreparedProcessor p ((int) state.range (0));
    juce::Random random (7);
    for (auto _ : state)
    {
        state.PauseTiming();
        p.renderSecond (0.8f, random);
        state.ResumeTiming();
        p.renderSecond (0.0f, random);
    }
    state.SetItemsProcessed (state.iterations() * (int64_t) kRate);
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
