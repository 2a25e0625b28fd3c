#include "processor/HalcyraProcessor.h"

#include <cmath>

namespace
{
constexpr double kMinSampleRate = 1000.0;
constexpr double kMaxSampleRate = 768000.0;

float decibelsToGain (float db)
{
    return db > -100.0f ? std::pow (10.0f, 0.05f * db) : 0.0f;
}

// Bilinear image of (s + wz) / (s + wp): unity at high frequencies, a shelf below a few hertz.
HalcyraProcessor::OutputShelf makeOutputShelf (double fs, double thetaPole, double thetaZero)
{
    const double k = 2.0 * fs;
    const double cp = std::tan (thetaPole / fs);
    const double cz = std::tan (thetaZero / fs);
    const double norm = k + cp * k;
    HalcyraProcessor::OutputShelf f;
    f.b0 = (float) ((cz * k + k) / norm);
    f.b1 = (float) ((cz * k - k) / norm);
    f.a1 = (float) ((cp * k - k) / norm);
    return f;
}

uint32_t nextXorshift (uint32_t& s)
{
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}
} // namespace

void HalcyraProcessor::prepareToPlay (double sampleRate, int)
{
    // Hosts pass a positive rate; a non-finite or non-positive one is ignored (the processor
    // keeps its previous preparation) and an absurd one is clamped so buffers stay bounded.
    if (! std::isfinite (sampleRate) || sampleRate <= 0.0)
        return;
    const double fs = juce::jlimit (kMinSampleRate, kMaxSampleRate, sampleRate);
    preparedSampleRate = fs;

    outputFilter[0] = makeOutputShelf (fs, 15.701680082641786, 4.473627938711865);
    outputFilter[1] = makeOutputShelf (fs, 20.467476138137503, 4.7061057950775105);

    wetMuteCoeff = (float) std::exp (-1.0 / (0.006 * fs));
    wetMuteGain = 1.0f;
    wetMuteTarget.store (1.0f);

    tankA.prepare (fs);
    tankB.prepare (fs);

    crossfadeStep = (float) (1.0 / std::max (0.3 * fs, 1.0));
    crossfadeActive = false;
    crossfadePos = 1.0f;
    wetPeak.store (0.0f);
    samplesSinceCrossfade = kSamplesSinceCrossfadeMax;

    twinDelay.prepare (fs);
    effectsEngine.prepare (fs);

    dryDelayBuffer.setSize (2, (int) (0.52 * fs) + 4);
    dryDelayBuffer.clear();
    dryDelayWritePos = 0;
    dryDelaySmoothed = 0.0f;
    dryDelayCoeff = (float) std::exp (-1.0 / (0.02 * fs));
    dryDelayPrimed = false;

    const double k = 1.0 - std::exp (-10957.875 / fs);
    noiseCoeff = (float) k;
    noiseGain = (float) (4.216965e-5 / (0.5774 * std::sqrt (k / (2.0 - k))));

    pushParametersToTank();
}

int HalcyraProcessor::selectEngine() const
{
    if (engineOverride >= 0)
        return engineOverride;
    if (programEngine != 0)
        return programEngine;
    return (int) std::lround (audioParams.mode->load()) == 3 ? 1 : 0;
}

void HalcyraProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    pushParametersToTank();

    float wetGain = 1.0f, dryGain = 0.0f;
    if (audioParams.solo->load() < 0.5f)
    {
        const float angle = 0.01f * audioParams.mix->load() * 1.5707964f;
        wetGain = std::sin (angle);
        dryGain = std::cos (angle);
    }
    const float levelGain = decibelsToGain (audioParams.lev->load() + levelTrimDb);
    wetGain *= levelGain;

    const float gainInL = decibelsToGain (audioParams.inGainL->load());
    const float gainInR = decibelsToGain (audioParams.inGainR->load());
    const float outLevL = audioParams.outLevL->load();
    const float outLevR = audioParams.outLevR->load();
    const float gainOutL = outLevL <= -59.5f ? 0.0f : decibelsToGain (outLevL);
    const float gainOutR = outLevR <= -59.5f ? 0.0f : decibelsToGain (outLevR);

    if (numChannels < 1 || numSamples <= 0)
    {
        updateMeters (buffer, numSamples);
        return;
    }

    const int numInputs = getTotalNumInputChannels();
    const float* inLeft = buffer.getReadPointer (0);
    const float* inRight = (numInputs >= 2 && numChannels >= 2) ? buffer.getReadPointer (1) : inLeft;
    float* outLeft = buffer.getWritePointer (0);
    float* outRight = numChannels >= 2 ? buffer.getWritePointer (1) : nullptr;

    const int ringLength = dryDelayBuffer.getNumSamples();
    const double fs = preparedSampleRate;
    float dryTarget = audioParams.fxInd->load() * 0.001f * (float) fs;
    dryTarget = dryTarget < 0.0f ? 0.0f : std::min (dryTarget, (float) std::max (ringLength - 2, 0));
    float* ringL = ringLength > 0 ? dryDelayBuffer.getWritePointer (0) : nullptr;
    float* ringR = ringLength > 0 ? dryDelayBuffer.getWritePointer (1) : nullptr;

    // Engines own no memory until prepared: an unprepared processor renders no wet signal.
    const int engine = preparedSampleRate > 0.0 ? selectEngine() : -1;
    const float muteTarget = wetMuteTarget.load();
    float peak = wetPeak.load();

    for (int i = 0; i < numSamples; ++i)
    {
        // A non-finite sample from the host would poison the recirculating engines for good.
        float inL = inLeft[i];
        float inR = inRight[i];
        if (! std::isfinite (inL))
            inL = 0.0f;
        if (! std::isfinite (inR))
            inR = 0.0f;

        const float eL = gainInL * inL;
        const float eR = gainInR * inR;
        const float mono = 0.5f * (eL + eR);

        float wetL = 0.0f, wetR = 0.0f;
        if (engine == 2)
            effectsEngine.process (eL, eR, wetL, wetR);
        else if (engine == 1)
            twinDelay.process (eL, eR, wetL, wetR);
        const bool tankAIsActive = activeTank.load (std::memory_order_acquire) == 0;
        if (engine == 0)
            (tankAIsActive ? tankA : tankB).process (mono, wetL, wetR);

        if (engine >= 0 && crossfadeActive.load (std::memory_order_acquire))
        {
            float oL = 0.0f, oR = 0.0f;
            (tankAIsActive ? tankB : tankA).process (mono, oL, oR);
            float p = crossfadePos + crossfadeStep;
            if (p >= 1.0f)
            {
                crossfadeActive.store (false, std::memory_order_release);
                samplesSinceCrossfade = 0;
                p = 1.0f;
            }
            crossfadePos = p;
            const float s = (3.0f - 2.0f * p) * p * p;
            float gIn = s, gOut = 1.0f - s;
            if (crossfadeEqualPower)
            {
                gIn = std::sin (s * 1.5707963f);
                gOut = std::cos (s * 1.5707963f);
            }
            const float ratio = levelGain > 1e-9f ? crossfadeFromGain / levelGain : 0.0f;
            wetL = gIn * wetL + ratio * gOut * oL;
            wetR = gIn * wetR + ratio * gOut * oR;
        }

        const float m = std::max (std::abs (wetL), std::abs (wetR));
        peak = peak < m ? m : peak * 0.99999f;

        wetMuteGain = (wetMuteGain - muteTarget) * wetMuteCoeff + muteTarget;

        float dryL = inL, dryR = inR;
        if (ringLength > 0)
        {
            ringL[dryDelayWritePos] = inL;
            ringR[dryDelayWritePos] = inR;
            if (dryDelayPrimed)
                dryDelaySmoothed = (dryDelaySmoothed - dryTarget) * dryDelayCoeff + dryTarget;
            else
            {
                dryDelaySmoothed = dryTarget;
                dryDelayPrimed = true;
            }
            const float d = dryDelaySmoothed;
            if (engine == 2 && d > 0.001f)
            {
                const int whole = (int) std::floor (d);
                const float frac = d - (float) whole;
                int r = (dryDelayWritePos - whole) % ringLength;
                if (r < 0)
                    r += ringLength;
                const int r1 = r == 0 ? ringLength - 1 : r - 1;
                dryL = ringL[r] + (ringL[r1] - ringL[r]) * frac;
                dryR = ringR[r] + (ringR[r1] - ringR[r]) * frac;
            }
            if (++dryDelayWritePos >= ringLength)
                dryDelayWritePos = 0;
        }

        const float wetScale = wetMuteGain * wetGain;
        outLeft[i] = dryL * dryGain + wetScale * wetL;
        if (outRight != nullptr)
            outRight[i] = dryR * dryGain + wetScale * wetR;
    }
    wetPeak.store (peak);

    for (int c = 0; c < std::min (numChannels, 2); ++c)
    {
        auto& f = outputFilter[c];
        float* data = buffer.getWritePointer (c);
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = data[i];
            const float y = f.b0 * x + f.b1 * f.x1 - f.a1 * f.y1;
            f.x1 = x;
            f.y1 = y;
            data[i] = y;
        }
    }

    if (! crossfadeActive.load())
        samplesSinceCrossfade = (int) std::min ((long long) samplesSinceCrossfade + numSamples,
                                                (long long) kSamplesSinceCrossfadeMax);

    applyOutputStage (buffer, numSamples, gainOutL, gainOutR);
    updateMeters (buffer, numSamples);
}

void HalcyraProcessor::applyOutputStage (juce::AudioBuffer<float>& buffer, int numSamples, float gainOutL, float gainOutR)
{
    const int channels = std::min (buffer.getNumChannels(), 2);
    if (audioParams.noise->load() > 0.5f)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            for (int c = 0; c < 2; ++c)
            {
                const uint32_t s = nextXorshift (noiseSeed[c]);
                const float w = (float) (s & 0xFFFFFFu) / 8388607.0f - 1.0f;
                noiseState[c] += noiseCoeff * (w - noiseState[c]);
                if (c < channels)
                    buffer.getWritePointer (c)[i] += noiseState[c] * noiseGain;
            }
        }
    }

    if (gainOutL != 1.0f || gainOutR != 1.0f)
    {
        buffer.applyGain (0, 0, numSamples, gainOutL);
        if (channels > 1)
            buffer.applyGain (1, 0, numSamples, gainOutR);
    }
}

void HalcyraProcessor::updateMeters (juce::AudioBuffer<float>& buffer, int numSamples)
{
    if (numSamples <= 0)
        return;
    const float dt = (float) numSamples / (float) std::max (preparedSampleRate, 1.0);
    for (int c = 0; c < 2; ++c)
    {
        const int channel = std::min (c, buffer.getNumChannels() - 1);
        const float peak = channel >= 0 ? buffer.getMagnitude (channel, 0, numSamples) : 0.0f;
        const float db = peak > 1e-6f ? std::max (20.0f * std::log10 (peak), -100.0f) : -100.0f;
        const float meter = outputMeterDb[c].load();
        const float next = db > meter ? db : std::max (db, meter - 11.8f * dt);
        outputMeterDb[c].store (juce::jlimit (-100.0f, 24.0f, next));
    }
}
