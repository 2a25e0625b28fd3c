// Cost of one voicing pass (run once per block) with unchanged settings: the update operations
// return from their caches, the early field is rebuilt.
#include "programs/VoicingPass.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
void BM_VoicingPass (benchmark::State& state)
{
    auto a = std::make_unique<orv::ReverbTank>();
    auto b = std::make_unique<orv::ReverbTank>();
    a->prepare (48000.0);
    b->prepare (48000.0);
    auto twinDelay = std::make_unique<orv::TwinDelay>();
    auto effects = std::make_unique<orv::EffectsEngine>();
    twinDelay->prepare (48000.0);
    effects->prepare (48000.0);
    std::atomic<int> active { 0 };
    programs::VoicingPass pass;
    programs::VoicingContext context;
    context.hostSampleRate = 48000.0;
    context.crossfadePrepared = true;
    context.currentProgram = (int) state.range (1);
    programs::VoicingParameters p;
    p.mode = (float) state.range (0);
    if (p.mode == 4.0f)
        context.engineOverride = 2; // the effects engine

    for (auto _ : state)
        benchmark::DoNotOptimize (pass.run (p, context, *a, *b, active, *twinDelay, *effects));
}
} // namespace

// { mode, program }: Reverb on program 0, Ambience (generated burst), "Brick Wall" (body taps),
// Twin Delays, the effects engine.
BENCHMARK (BM_VoicingPass)->Args ({ 0, 0 })->Args ({ 2, 0 })->Args ({ 0, 20 })->Args ({ 3, 0 })->Args ({ 4, 0 });
