// TwinDelay::process per stereo frame at 48 kHz with modulation on, cubic and linear reads
// (items = frames; counter time_per_frame, e.g. "20n" = 20 ns per frame).
#include "dsp/TwinDelay.h"

#include "StereoEngineBench.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
using enginebench::flushDenormals;
using enginebench::kRate;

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

    enginebench::timeStereoEngine (state, t);
}
BENCHMARK (BM_TwinDelayProcess)->ArgName ("linear")->Arg (0)->Arg (1);
} // namespace
// main() comes from benchmark_main (link -lbenchmark_main).
