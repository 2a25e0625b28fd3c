/*
 * Copies the processor's atomics and crossfade state into a context and runs the voicing pass on
 * the current parameter snapshot and both tanks. It then acts on the outcome: it may start an
 * equal-power crossfade, store a twin-delay seed, and publish the tail length.
 */
#include "processor/HalcyraProcessor.h"

void HalcyraProcessor::pushParametersToTank()
{
    programs::VoicingContext context;
    context.engineOverride = engineOverride.load();
    context.programEngine = programEngine.load();
    context.currentProgram = currentProgram.load();
    context.programAlgorithm = programAlgorithm.load();
    context.levelTrimDb = levelTrimDb.load();
    context.hostSampleRate = preparedSampleRate;
    context.wetPeak = wetPeak.load();
    context.crossfadePrepared = crossfade.isPrepared();
    context.crossfadeRunning = crossfade.isRunning();
    context.samplesSinceCrossfade = crossfade.samplesSinceEnd();

    // The flag is cleared in the same atomic step that reads it, so the pass forgets the mode
    // change once per restore.
    if (restoredModeUnseeded.exchange (false, std::memory_order_acq_rel))
        voicing.forgetModeChange();
    const auto outcome = voicing.run (voicingSlots.read(), context, tankA, tankB, activeTank, twinDelay, effectsEngine);

    if (outcome.geometryCrossfade)
        crossfade.start (outcome.crossfadeFromGain, true);
    if (outcome.twinSeedRequested)
        storeTwinDelaySeed (outcome.twinSeedSize, outcome.twinSeedTime, outcome.twinSeedCutoff);
    tailSeconds.store (outcome.tailSeconds);
}
