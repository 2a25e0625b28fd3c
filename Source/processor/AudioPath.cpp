#include "processor/HalcyraProcessor.h"

#include <cmath>

namespace
{
// The voicing's fixed-frequency filters (2.5 kHz shelves, the 8 kHz damping reference) need at
// least this rate; the renderer refuses lower rates too.
constexpr double kMinSampleRate = 8000.0;
constexpr double kMaxSampleRate = 768000.0;

// Levels at or below this are silence.
constexpr float kSilenceDb = -100.0f;
// Output levels at or below this mute their channel (the bottom of the output faders).
constexpr float kOutputMuteDb = -59.5f;
// pi / 2 as the float the dry/wet mix angle is computed with.
constexpr float kMixQuarterTurn = 1.5707964f;

float decibelsToGain (float db)
{
    return juce::Decibels::decibelsToGain (db, kSilenceDb);
}

float outputGain (float db)
{
    return db <= kOutputMuteDb ? 0.0f : decibelsToGain (db);
}
} // namespace

void HalcyraProcessor::prepareToPlay (double sampleRate, int)
{
    // Hosts pass a positive rate; a non-finite or non-positive one is ignored (the processor
    // keeps its previous preparation) and an absurd one is clamped so buffers stay bounded.
    if (! std::isfinite (sampleRate) || sampleRate <= 0.0)
        return;
    // The audio thread is stopped here; the lock keeps state and program calls from other
    // threads out while the engines are rebuilt.
    const juce::ScopedLock lock (stateLock);
    const double fs = juce::jlimit (kMinSampleRate, kMaxSampleRate, sampleRate);
    preparedSampleRate = fs;

    outputFilter[0] = OutputShelf::left (fs);
    outputFilter[1] = OutputShelf::right (fs);
    wetMute.prepare (fs);
    gainRamps.prepare (fs);
    // The tanks' modulators restart from their seeds as well: at an unchanged spin rate and
    // sample rate their cache would keep them running on, and a second render would differ.
    tankA.spinCacheValid = false;
    tankB.spinCacheValid = false;
    tankA.prepare (fs);
    tankB.prepare (fs);
    crossfade.prepare (fs);
    wetPeak.store (0.0f);
    voicing.forgetHeldGeometry();
    // Both tanks start afresh, so tank work a program change left for the next block is moot.
    tankRequests.discard();
    twinDelay.prepare (fs);
    effectsEngine.prepare (fs);
    dryDelay.prepare (fs);
    systemNoise.prepare (fs);

    pushParametersToTank();
}

int HalcyraProcessor::selectEngine() const
{
    const int override = engineOverride.load();
    if (override >= 0)
        return override;
    const int forced = programEngine.load();
    if (forced != 0)
        return forced;
    return (int) std::lround (audioParams.mode->load()) == 3 ? 1 : 0;
}

int HalcyraProcessor::blockEngine() const
{
    return preparedSampleRate > 0.0 ? selectEngine() : -1;
}

HalcyraProcessor::BlockGains HalcyraProcessor::blockGains() const
{
    BlockGains g;
    if (audioParams.solo->load() < 0.5f)
    {
        const float angle = 0.01f * audioParams.mix->load() * kMixQuarterTurn;
        g.wet = std::sin (angle);
        g.dry = std::cos (angle);
    }
    g.level = decibelsToGain (audioParams.lev->load() + levelTrimDb.load());
    g.wet *= g.level;
    g.inL = decibelsToGain (audioParams.inGainL->load());
    g.inR = decibelsToGain (audioParams.inGainR->load());
    g.outL = outputGain (audioParams.outLevL->load());
    g.outR = outputGain (audioParams.outLevR->load());
    return g;
}

void HalcyraProcessor::GainRamps::prepare (double sampleRate) noexcept
{
    for (GainRamp* ramp : { &wet, &dry, &level, &inL, &inR, &outL, &outR })
        ramp->prepare (sampleRate);
}

void HalcyraProcessor::GainRamps::setTargets (const BlockGains& targets, int numSamples) noexcept
{
    wet.setTarget (targets.wet, numSamples);
    dry.setTarget (targets.dry, numSamples);
    level.setTarget (targets.level, numSamples);
    inL.setTarget (targets.inL, numSamples);
    inR.setTarget (targets.inR, numSamples);
    outL.setTarget (targets.outL, numSamples);
    outR.setTarget (targets.outR, numSamples);
}

void HalcyraProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    if (announceValuesNextBlock.exchange (false, std::memory_order_acq_rel))
        announceParameterValues();
    applyTankRequest();
    pushParametersToTank();

    if (buffer.getNumChannels() >= 1 && buffer.getNumSamples() > 0)
    {
        gainRamps.setTargets (blockGains(), buffer.getNumSamples());
        renderSamples (buffer, blockEngine());
        applyOutputStage (buffer);
    }
    updateMeters (buffer);
}

void HalcyraProcessor::announceParameterValues()
{
    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

void HalcyraProcessor::renderSamples (juce::AudioBuffer<float>& buffer, int engine)
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    const int numInputs = getTotalNumInputChannels();
    const float* inLeft = buffer.getReadPointer (0);
    const float* inRight = (numInputs >= 2 && numChannels >= 2) ? buffer.getReadPointer (1) : inLeft;
    float* outLeft = buffer.getWritePointer (0);
    float* outRight = numChannels >= 2 ? buffer.getWritePointer (1) : nullptr;

    const float dryTarget = dryDelay.targetSamples (audioParams.fxInd->load(), preparedSampleRate);
    const float muteTarget = wetMute.currentTarget();
    float peak = wetPeak.load();

    for (int start = 0; start < numSamples; start += kRenderChunk)
    {
        const int count = std::min (kRenderChunk, numSamples - start);
        // Reads the chunk's input before anything in it is overwritten (in and out share the buffer).
        gainRamps.dry.fill (chunkDryGain, count);
        gainRamps.wet.fill (chunkWetGain, count);
        renderWetChunk (inLeft, inRight, start, count, engine);
        // Only the effects engine delays the dry signal.
        dryDelay.processRun (chunkDry[0], chunkDry[1], count, dryTarget, engine == 2);
        for (int i = 0; i < count; ++i)
        {
            const float wetL = chunkWet[0][i], wetR = chunkWet[1][i];
            peak = WetPeak::follow (peak, std::max (std::abs (wetL), std::abs (wetR)));
            const float muteGain = wetMute.next (muteTarget);

            const float dryL = chunkDry[0][i], dryR = chunkDry[1][i];
            const float dryGain = chunkDryGain[i];
            const float wetScale = muteGain * chunkWetGain[i];
            outLeft[start + i] = dryL * dryGain + wetScale * wetL;
            if (outRight != nullptr)
                outRight[start + i] = dryR * dryGain + wetScale * wetR;
        }
    }
    wetPeak.store (peak);
    wetMute.publish();
}

void HalcyraProcessor::renderWetChunk (const float* inLeft, const float* inRight, int start, int count, int engine)
{
    float* wetL = chunkWet[0];
    float* wetR = chunkWet[1];
    gainRamps.inL.fill (chunkInGain[0], count);
    gainRamps.inR.fill (chunkInGain[1], count);
    gainRamps.level.fill (chunkLevel, count);
    for (int i = 0; i < count; ++i)
    {
        // A non-finite sample from the host would poison the recirculating engines for good.
        float inL = inLeft[start + i];
        float inR = inRight[start + i];
        if (! std::isfinite (inL))
            inL = 0.0f;
        if (! std::isfinite (inR))
            inR = 0.0f;
        chunkDry[0][i] = inL;
        chunkDry[1][i] = inR;

        const float eL = chunkInGain[0][i] * inL;
        const float eR = chunkInGain[1][i] * inR;
        chunkIn[0][i] = eL;
        chunkIn[1][i] = eR;
        chunkMono[i] = 0.5f * (eL + eR);
    }

    if (engine == 1)
        twinDelay.processBlock (chunkIn[0], chunkIn[1], wetL, wetR, count);
    else if (engine == 2)
        effectsEngine.processBlock (chunkIn[0], chunkIn[1], wetL, wetR, count);
    else
    {
        for (int i = 0; i < count; ++i)
            wetL[i] = wetR[i] = 0.0f;
    }

    // The active tank changes only between blocks (program changes are served at a block's start).
    const bool tankAIsActive = activeTank.load (std::memory_order_acquire) == 0;
    if (engine == 0)
        (tankAIsActive ? tankA : tankB).processBlock (chunkMono, wetL, wetR, count);

    if (engine >= 0 && crossfade.isRunning())
    {
        // The outgoing tank runs for the samples the crossfade still blends, up to its last.
        const int blended = crossfade.samplesLeft (count);
        (tankAIsActive ? tankB : tankA).processBlock (chunkMono, chunkOutgoing[0], chunkOutgoing[1], blended);
        for (int i = 0; i < blended; ++i)
            crossfade.blend (wetL[i], wetR[i], chunkOutgoing[0][i], chunkOutgoing[1][i], chunkLevel[i]);
    }
}

void HalcyraProcessor::applyOutputStage (juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    const int channels = std::min (buffer.getNumChannels(), 2);
    for (int c = 0; c < channels; ++c)
        outputFilter[c].process (buffer.getWritePointer (c), numSamples);

    crossfade.countBlock (numSamples);

    if (audioParams.noise->load() > 0.5f)
        systemNoise.addTo (buffer.getWritePointer (0), channels > 1 ? buffer.getWritePointer (1) : nullptr, numSamples);

    GainRamp* const levels[2] = { &gainRamps.outL, &gainRamps.outR };
    for (int c = 0; c < 2; ++c)
    {
        GainRamp& ramp = *levels[c];
        if (ramp.isSteady())
        {
            const float gain = ramp.next();
            if (c < channels && gain != 1.0f)
                buffer.applyGain (c, 0, numSamples, gain);
        }
        else
        {
            // A missing channel's ramp moves on all the same.
            float* samples = c < channels ? buffer.getWritePointer (c) : nullptr;
            for (int i = 0; i < numSamples; ++i)
            {
                const float gain = ramp.next();
                if (samples != nullptr)
                    samples[i] *= gain;
            }
        }
    }
}

void HalcyraProcessor::updateMeters (const juce::AudioBuffer<float>& buffer)
{
    const int channels = buffer.getNumChannels();
    outputMeters.update (channels > 0 ? buffer.getReadPointer (0) : nullptr,
                         channels > 1 ? buffer.getReadPointer (1) : nullptr, buffer.getNumSamples(),
                         preparedSampleRate);
}
