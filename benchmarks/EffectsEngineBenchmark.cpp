// EffectsEngine::process per stereo frame at 48 kHz (counter time_per_frame, e.g. "300n" = 300 ns).
#include "dsp/EffectsEngine.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

// The processor renders under ScopedNoDenormals; do the same here.
void flushDenormals()
{
#if defined(__SSE__) || defined(_M_X64)
    _mm_setcsr (_mm_getcsr() | 0x8040);
#endif
}

// Noise in [-0.25, 0.25].
std::vector<float> noiseBlock (std::uint32_t seed)
{
    std::vector<float> block (kBlock);
    for (auto& x : block)
    {
        seed = seed * 1664525u + 1013904223u;
        x = (static_cast<float> (seed >> 8) / 16777216.0f - 0.5f) * 0.5f;
    }
    return block;
}

void runEngine (benchmark::State& state, orv::EffectsEngine& engine)
{
    const auto left = noiseBlock (0x2545F491u);
    const auto right = noiseBlock (0x9E3779B9u);
    float l = 0.0f, r = 0.0f;
    for (int i = 0; i < 96000; ++i) // two seconds to fill the lines
        engine.process (left[static_cast<std::size_t> (i % kBlock)], right[static_cast<std::size_t> (i % kBlock)], l,
                        r);
    for (auto _ : state)
    {
        for (int i = 0; i < kBlock; ++i)
        {
            engine.process (left[static_cast<std::size_t> (i)], right[static_cast<std::size_t> (i)], l, r);
            benchmark::DoNotOptimize (l);
            benchmark::DoNotOptimize (r);
        }
    }
    const auto frames = static_cast<double> (state.iterations()) * kBlock;
    state.SetItemsProcessed (static_cast<int64_t> (frames));
    // Seconds per stereo frame, printed with an SI prefix.
    state.counters["time_per_frame"] =
        benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A chorus with spread, wandering voices and the echo and diffusers on.
void BM_EffectsChorus (benchmark::State& state)
{
    flushDenormals();
    auto engine = std::make_unique<orv::EffectsEngine>();
    engine->voiceCount = static_cast<int> (state.range (0));
    engine->lengthMs = 100.0f;
    engine->wanderMs = 20.0f;
    engine->feedbackLevel = 0.3f;
    engine->feedbackMs = 120.0f;
    engine->diffusion = 0.6f;
    engine->prepare (kRate);
    runEngine (state, *engine);
}
BENCHMARK (BM_EffectsChorus)->Arg (40)->Arg (8);

// The rotating mode: no spread, no wander, all 40 voices.
void BM_EffectsSpin (benchmark::State& state)
{
    flushDenormals();
    auto engine = std::make_unique<orv::EffectsEngine>();
    engine->voiceCount = 40;
    engine->prepare (kRate);
    if (! engine->spinMode)
        state.SkipWithError ("not in the rotating mode");
    runEngine (state, *engine);
}
BENCHMARK (BM_EffectsSpin);
} // namespace
// main() comes from benchmark_main (link -lbenchmark_main).
