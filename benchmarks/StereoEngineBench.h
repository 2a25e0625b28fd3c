#pragma once

// What the per-sample engine benchmarks share: denormals flushed as in the processor, a block of
// noise, and a loop that times a stereo engine per frame after filling its lines.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#if defined(__SSE__) || defined(_M_X64)
    #include <xmmintrin.h>
#endif

namespace enginebench
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

// The processor renders under ScopedNoDenormals; do the same here (flush to zero, denormals are zero).
inline void flushDenormals()
{
#if defined(__SSE__) || defined(_M_X64)
    _mm_setcsr (_mm_getcsr() | 0x8040);
#endif
}

// Noise in [-0.25, 0.25] from a linear congruential generator.
inline std::vector<float> noiseBlock (std::uint32_t seed)
{
    std::vector<float> block (kBlock);
    for (auto& x : block)
    {
        seed = seed * 1664525u + 1013904223u;
        x = (static_cast<float> (seed >> 8) / 16777216.0f - 0.5f) * 0.5f;
    }
    return block;
}

// Times engine.process per stereo frame (counter time_per_frame) after two seconds of noise.
template <typename Engine>
void timeStereoEngine (benchmark::State& state, Engine& engine)
{
    const auto left = noiseBlock (0x2545F491u);
    const auto right = noiseBlock (0x9E3779B9u);
    float l = 0.0f, r = 0.0f;
    for (int i = 0; i < static_cast<int> (2 * kRate); ++i)
        engine.process (left[static_cast<std::size_t> (i % kBlock)], right[static_cast<std::size_t> (i % kBlock)], l, r);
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
    state.counters["time_per_frame"] = benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace enginebench
