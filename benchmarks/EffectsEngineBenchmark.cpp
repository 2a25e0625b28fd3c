// EffectsEngine::process per stereo frame at 48 kHz (counter time_per_frame, e.g. "300n" = 300 ns).
#include "dsp/EffectsEngine.h"

#include "StereoEngineBench.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace
{
using enginebench::flushDenormals;
using enginebench::kRate;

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
    enginebench::timeStereoEngine (state, *engine);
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
    enginebench::timeStereoEngine (state, *engine);
}
BENCHMARK (BM_EffectsSpin);
} // namespace
// main() comes from benchmark_main (link -lbenchmark_main).
