// TwinDelay::process per stereo frame at 48 kHz with modulation on, cubic and linear reads
// (items = frames; counter time_per_frame, e.g. "20n" = 20 ns per frame).
#include "dsp/TwinDelay.h"

#include <benchmark/benchmark.h>

#include <cmath>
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
std::vector<float> noiseBlock (std::uint32_t state)
{
    std::vector<float> block (kBlock);
    for (auto& x : block)
    {
        state = state * 1664525u + 1013904223u;
        x = (static_cast<float> (state >> 8) / 16777216.0f - 0.5f) * 0.5f;
    }
    return block;
}

// A typical twin-delay voicing: four taps with feedback, damped main taps, wandering times.
void BM_TwinDelayProcess (benchmark::State& state)
{
    flushDenormals();
    auto delay = std::make_unique<orv::TwinDelay>();
    auto& t = *delay;
    t.linearInterpolation = state.range (0) != 0;
    t.delayMs[0] = 310.0f;
    t.delayMs[1] = 470.0f;
    t.delayMs[2] = 620.0f;
    t.delayMs[3] = 930.0f;
    for (int k = 0; k < 4; ++k)
    {
        t.feedback[k] = 0.4f;
        t.tapLevel[k] = 0.7f;
    }
    t.dampHz[0] = 4500.0f;
    t.dampHz[1] = 6000.0f;
    t.pan[0] = 0.3f;
    t.pan[1] = 0.7f;
    t.dryLevel[0] = t.dryLevel[1] = 1.0f;
    t.prepare (kRate);

    const std::uint32_t seeds[4] = { 1000, 8919, 16838, 24757 };
    const double rateHz = 0.8;
    for (int k = 0; k < 4; ++k)
    {
        t.wander[k].rngState = seeds[k];
        t.wander[k].holdSamples = static_cast<int> (kRate / rateHz);
        t.wander[k].smoothCoef = static_cast<float> (1.0 - std::exp (-1.0 / ((0.35 / rateHz) * kRate)));
    }
    t.modDepthSamples = 0.004f * static_cast<float> (kRate); // 4 ms
    t.modRateHz = static_cast<float> (rateHz);
    t.modValid = true;
    t.modSampleRate = kRate;

    const auto inL = noiseBlock (0x2545F491u);
    const auto inR = noiseBlock (0x9E3779B9u);
    float l = 0.0f, r = 0.0f;
    for (int i = 0; i < 96000; ++i) // two seconds to fill the lines
        t.process (inL[static_cast<std::size_t> (i % kBlock)], inR[static_cast<std::size_t> (i % kBlock)], l, r);

    for (auto _ : state)
    {
        for (int i = 0; i < kBlock; ++i)
        {
            t.process (inL[static_cast<std::size_t> (i)], inR[static_cast<std::size_t> (i)], l, r);
            benchmark::DoNotOptimize (l);
            benchmark::DoNotOptimize (r);
        }
    }
    const auto frames = static_cast<double> (state.iterations()) * kBlock;
    state.SetItemsProcessed (static_cast<int64_t> (frames));
    state.counters["time_per_frame"] =
        benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_TwinDelayProcess)->ArgName ("linear")->Arg (0)->Arg (1);
} // namespace
// main() comes from benchmark_main (link -lbenchmark_main).
