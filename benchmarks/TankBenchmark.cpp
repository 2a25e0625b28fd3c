// ReverbTank::process per sample at 48 kHz (counter time_per_sample, e.g. "180n" = 180 ns).
#include "TankTestHelpers.h"
#include "dsp/ReverbTank.h"

#include "StereoEngineBench.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace
{
using tanktest::kRate;
constexpr int kBlock = 512;

using enginebench::flushDenormals;

// Noise in [-0.25, 0.25].
std::vector<float> noiseBlock()
{
    std::vector<float> block (kBlock);
    tanktest::Noise noise;
    for (auto& x : block)
        x = noise.next() * 0.5f;
    return block;
}

void runTank (benchmark::State& state, orv::ReverbTank& tank)
{
    const auto input = noiseBlock();
    float l = 0.0f, r = 0.0f;
    for (int i = 0; i < 48000; ++i) // one second to fill the loop
        tank.process (input[static_cast<std::size_t> (i % kBlock)], l, r);
    for (auto _ : state)
    {
        for (int i = 0; i < kBlock; ++i)
        {
            tank.process (input[static_cast<std::size_t> (i)], l, r);
            benchmark::DoNotOptimize (l);
            benchmark::DoNotOptimize (r);
        }
    }
    const auto samples = static_cast<double> (state.iterations()) * kBlock;
    state.SetItemsProcessed (static_cast<int64_t> (samples));
    // Seconds per sample, printed with an SI prefix (e.g. "180n" = 180 ns per sample).
    state.counters["time_per_sample"] =
        benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Constructor settings, prepared at 48 kHz.
void BM_TankProcessDefault (benchmark::State& state)
{
    flushDenormals();
    auto tank = std::make_unique<orv::ReverbTank>();
    tank->prepare (kRate);
    runTank (state, *tank);
}
BENCHMARK (BM_TankProcessDefault);

// Every optional block on, with a full 512-tap early field (an upper bound per tank).
void BM_TankProcessEverything (benchmark::State& state)
{
    flushDenormals();
    auto tank = std::make_unique<orv::ReverbTank>();
    auto& t = *tank;
    tanktest::enableEverything (t);
    t.tapBurstCount = 24;
    t.prepare (kRate);
    t.earlyFieldCount = 0;
    t.mirrorInjectionEchoes (0.5f, 1.0f);
    t.generateEarlyField (0.7f, 150.0f, 244, -6.0f);
    runTank (state, t);
}
BENCHMARK (BM_TankProcessEverything);
// A rich voicing: injection cluster, a 90-tap early field with injection echoes feeding the tank,
// and the "224" output wall (8th-order low-pass at 8300 Hz with a 6 dB peak at 8 kHz).
void BM_TankProcessRich (benchmark::State& state)
{
    flushDenormals();
    auto tank = std::make_unique<orv::ReverbTank>();
    auto& t = *tank;
    t.injectAmount = 0.6f;
    t.injectSpanMs = 40.0f;
    t.earlyFieldSmooth = 0.3f;
    t.earlyFieldToTankGain = 0.2f;
    t.decayHighRatio = 1.5f;
    t.prepare (kRate);
    t.setBandwidthWallHz (8300.0f, 6.0f, 8000.0f, 8, 0.8f);
    t.earlyFieldCount = 0;
    t.generateEarlyField (0.5f, 150.0f, 45, -6.0f); // 45 per lane
    if (! t.wallOn || t.earlyFieldCount != 90)
        state.SkipWithError ("rich voicing not set up");
    runTank (state, t);
}
BENCHMARK (BM_TankProcessRich);

// The full decay design (an input changes on every call, so the cache never answers).
void BM_TankUpdateCoefficients (benchmark::State& state)
{
    auto tank = std::make_unique<orv::ReverbTank>();
    auto& t = *tank;
    t.bassMultiply = 4.0f;
    t.decayHighRatio = static_cast<float> (state.range (0)) * 0.5f;
    t.prepare (kRate);
    float decay = 2.0f;
    for (auto _ : state)
    {
        decay = decay == 2.0f ? 30.0f : 2.0f;
        t.decaySeconds = decay;
        t.updateCoefficients();
        benchmark::DoNotOptimize (t.loopTrim);
    }
}
BENCHMARK (BM_TankUpdateCoefficients)->Arg (0)->Arg (1)->Arg (3)->Unit (benchmark::kMicrosecond);
} // namespace
// main() comes from benchmark_main (link -lbenchmark_main).
