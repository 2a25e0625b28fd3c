#pragma once

// Two prepared tanks and a voicing pass, as the processor holds them, for tests of the pass.
#include "programs/VoicingPass.h"

#include <atomic>
#include <memory>
#include <vector>

namespace voicingtest
{
constexpr double kRate = 48000.0;

struct PassRig
{
    std::unique_ptr<orv::ReverbTank> a = std::make_unique<orv::ReverbTank>();
    std::unique_ptr<orv::ReverbTank> b = std::make_unique<orv::ReverbTank>();
    std::atomic<int> active { 0 };
    std::unique_ptr<orv::TwinDelay> twinDelay = std::make_unique<orv::TwinDelay>();
    std::unique_ptr<orv::EffectsEngine> effects = std::make_unique<orv::EffectsEngine>();
    programs::VoicingPass pass;
    programs::VoicingContext context;

    // currentProgram -1 has no row: the pass keeps the neutral row voicing.
    explicit PassRig (double rate = kRate, int program = -1)
    {
        a->prepare (rate);
        b->prepare (rate);
        twinDelay->prepare (rate);
        effects->prepare (rate);
        context.hostSampleRate = rate;
        context.crossfadePrepared = true;
        context.currentProgram = program;
    }

    programs::VoicingOutcome run (const programs::VoicingParameters& p)
    {
        return pass.run (p, context, *a, *b, active, *twinDelay, *effects);
    }

    orv::ReverbTank& tank() { return active.load() == 0 ? *a : *b; }

    // The active tank's response to a unit impulse, left and right.
    void impulseResponse (double seconds, std::vector<float>& left, std::vector<float>& right)
    {
        const auto n = (size_t) (seconds * tank().sampleRate);
        left.assign (n, 0.0f);
        right.assign (n, 0.0f);
        for (size_t i = 0; i < n; ++i)
            tank().process (i == 0 ? 1.0f : 0.0f, left[i], right[i]);
    }
};
} // namespace voicingtest
