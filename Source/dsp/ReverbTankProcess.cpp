// ReverbTank per-sample signal flow: predelay, early sound, injection and input diffusion, the two
// cross-coupled loop halves, output taps and the output chain.
#include "ReverbTank.h"

#include "CubicReadBatch.h"

#include <cmath>

namespace orv
{
namespace
{
// acc[i] += g * src[i] for n samples: one tap's share of a run of samples.
inline void accumulate (float* __restrict acc, const float* __restrict src, float g, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        acc[i] += g * src[i];
}

// The same into two sums with their own gains.
inline void accumulateTwo (float* __restrict a, float* __restrict b, const float* __restrict src, float ga, float gb,
                           int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float v = src[i];
        a[i] += ga * v;
        b[i] += gb * v;
    }
}

// out = second (first (in)) over count samples, in runs.
inline void diffuseTwoStages (TankAllpass& first, TankAllpass& second, const float* in, float* out, int count) noexcept
{
    for (int n = 0; n < count; ++n)
        out[n] = in[n];
    first.processRun (out, count);
    second.processRun (out, count);
}

inline float quantise (float x, float q) noexcept
{
    return q > 0.0f ? q * std::trunc (x / q) : x;
}

// Transposed direct form II biquad; c = b0, b1, b2, a1, a2; z = z1, z2.
inline float biquadTdf2 (const float* c, float* z, float x) noexcept
{
    const float y = c[0] * x + z[0];
    z[0] = c[1] * x - c[3] * y + z[1];
    z[1] = c[2] * x - c[4] * y;
    return y;
}

// First-order section y = a0 x + a1 x1 - b1 y1; st = x1, y1.
inline float firstOrder (float a0, float a1, float b1, float* st, float x) noexcept
{
    const float y = a0 * x + a1 * st[0] - b1 * st[1];
    st[0] = x;
    st[1] = y;
    return y;
}
} // namespace

void ReverbTank::process (float in, float& outL, float& outR) noexcept
{
    processBlock (&in, &outL, &outR, 1);
}

void ReverbTank::processBlock (const float* in, float* outL, float* outR, int numSamples) noexcept
{
    const int lineSize = preDelayLine.size();
    if (lineSize == 0) // not prepared: silence
    {
        for (int i = 0; i < numSamples; ++i)
            outL[i] = outR[i] = 0.0f;
        return;
    }
    while (numSamples > 0)
    {
        // A chunk either starts with a refresh of the early field's positions (countdown below 2)
        // and runs up to the next one, or ends on the sample before the next refresh.
        const int countdown = earlyFieldRefresh;
        const bool refreshes = countdown < 2;
        const int room = refreshes ? kEarlyFieldRefreshPeriod : countdown - 1;
        const int count = numSamples < room ? numSamples : room;

        for (int i = 0; i < count; ++i)
        {
            chunkEarlyWander[0][i] = wander[6].step() * earlyWanderMs;
            chunkEarlyWander[1][i] = wander[7].step() * earlyWanderMs;
        }
        if (refreshes)
        {
            refreshEarlyFieldTaps (chunkEarlyWander[0][0], chunkEarlyWander[1][0]);
            earlyFieldRefresh = kEarlyFieldRefreshPeriod - (count - 1);
        }
        else
        {
            earlyFieldRefresh = countdown - count;
        }

        // The chunk's input goes into the pre-delay line first, so that the early field is summed
        // tap by tap over the whole chunk; each sample then reads the line as of its own write.
        const int firstWrite = preDelayLine.writeIndex;
        preDelayLine.writeRun (in, count);
        sumEarlyField (firstWrite, count);
        readFixedTaps (firstWrite, count);
        renderTankInput (firstWrite, count);
        for (int i = 0; i < count; ++i)
            processChunkSample (i, outL[i], outR[i]);

        in += count;
        outL += count;
        outR += count;
        numSamples -= count;
    }
}

void ReverbTank::refreshEarlyFieldTaps (float wanderEven, float wanderOdd) noexcept
{
    const float msToSamples = static_cast<float> (0.001 * sampleRate);
    const float earlyBaseMs = earlyTimesAbsolute ? 0.0f : preDelayMs;
    const int fieldCount = earlyFieldCount < kEarlyFieldMax ? earlyFieldCount : kEarlyFieldMax;
    const int lineSize = preDelayLine.size();
    earlyLaneCount[0] = earlyLaneCount[1] = 0;
    earlyLaneHasDirect[0] = earlyLaneHasDirect[1] = earlyLaneHasSoft[0] = earlyLaneHasSoft[1] = false;
    earlyFieldFeedsTank = false;
    for (int k = 0; k < fieldCount; ++k)
    {
        const EarlyTap& tap = earlyField[k];
        float t = tap.delayMs + earlyBaseMs + (tap.side == 0 ? wanderEven : wanderOdd);
        t = t > 0.0f ? t : 0.0f;
        // At least 3 samples back, and reduced modulo the line, so that a read needs one wrap.
        const int n = static_cast<int> (std::round (t * msToSamples));
        const int samples = lineSize > 0 ? (n > 3 ? n : 3) % lineSize : 0;
        const int lane = tap.side & 1;
        const int j = earlyLaneCount[lane]++;
        earlyLaneSamples[lane][j] = samples;
        earlyLaneDirect[lane][j] = (1.0f - tap.lowpassShare) * tap.gain;
        earlyLaneSoft[lane][j] = tap.lowpassShare * tap.gain;
        earlyLaneHasDirect[lane] = earlyLaneHasDirect[lane] || earlyLaneDirect[lane][j] != 0.0f;
        earlyLaneHasSoft[lane] = earlyLaneHasSoft[lane] || earlyLaneSoft[lane][j] != 0.0f;
        earlyFieldSamples[k] = samples;
        earlyFieldToTank[k] = tap.feedsTank ? tap.gain : 0.0f;
        earlyFieldFeedsTank = earlyFieldFeedsTank || earlyFieldToTank[k] != 0.0f;
    }
}

void ReverbTank::sumEarlyField (int firstWrite, int count) noexcept
{
    const float* line = preDelayLine.data();
    const int lineSize = preDelayLine.size();
    // Sample i of the chunk reads the line offset samples before its own write, at index
    // firstWrite + 1 + i - offset: one contiguous run, or two where it passes the line's end.
    // add (src, from, n) adds src[0 .. n) into chunk samples from .. from + n.
    auto forEachRun = [&] (int offset, auto&& add) noexcept {
        int start = firstWrite + 1 - offset;
        start += start < 0 ? lineSize : 0;
        start -= start >= lineSize ? lineSize : 0;
        const int first = count < lineSize - start ? count : lineSize - start;
        add (line + start, 0, first);
        if (first < count)
            add (line, first, count - first);
    };

    // Each sample's sums run over the taps in table order, as a per-sample loop would add them.
    for (int lane = 0; lane < 2; ++lane)
    {
        float* a = chunkLaneA[lane];
        float* b = chunkLaneB[lane];
        for (int i = 0; i < count; ++i)
            a[i] = b[i] = 0.0f;
        const bool hasDirect = earlyLaneHasDirect[lane], hasSoft = earlyLaneHasSoft[lane];
        if (! hasDirect && ! hasSoft)
            continue;
        for (int j = 0; j < earlyLaneCount[lane]; ++j)
        {
            const float gA = earlyLaneDirect[lane][j], gB = earlyLaneSoft[lane][j];
            forEachRun (earlyLaneSamples[lane][j], [&] (const float* src, int from, int n) noexcept {
                if (hasDirect && hasSoft)
                    accumulateTwo (a + from, b + from, src, gA, gB, n);
                else if (hasDirect)
                    accumulate (a + from, src, gA, n);
                else
                    accumulate (b + from, src, gB, n);
            });
        }
    }

    float* toTank = chunkToTank;
    for (int i = 0; i < count; ++i)
        toTank[i] = 0.0f;
    if (earlyFieldFeedsTank)
    {
        const int fieldCount = earlyFieldCount < kEarlyFieldMax ? earlyFieldCount : kEarlyFieldMax;
        for (int k = 0; k < fieldCount; ++k)
        {
            const float g = earlyFieldToTank[k];
            forEachRun (earlyFieldSamples[k], [&] (const float* src, int from, int n) noexcept {
                accumulate (toTank + from, src, g, n);
            });
        }
    }
}

bool ReverbTank::injectionOn() const noexcept
{
    return injectAmount > 8.0f / 255.0f && (sizeScalesTimes ? injectSpanMs * sizeScale : injectSpanMs) >= 1.0f;
}

void ReverbTank::readFixedTaps (int firstWrite, int count) noexcept
{
    constexpr float kMinimum = 3.0f; // DelayLine::read's minimum
    const int lineSize = preDelayLine.size();
    // The write index after the chunk's first sample, as its reads see it.
    const int firstRead = firstWrite + 1 >= lineSize ? firstWrite + 1 - lineSize : firstWrite + 1;
    if (preDelayOffsetMs > 0.0f && preDelayOffsetMix < 1.0f)
        readCubicRun (preDelayLine, preDelaySamples, kMinimum, firstRead, count, chunkPreDelay);
    readCubicRun (preDelayLine, preDelayOffsetSamples, kMinimum, firstRead, count, chunkPreOffset);
    if (injectionOn())
    {
        // Each sample's sum over the taps in tap order, as one read after another would add it.
        for (int n = 0; n < count; ++n)
            chunkInject[n] = 0.0f;
        float tap[kEarlyFieldRefreshPeriod];
        for (int i = 0; i < kInjectTaps; ++i)
        {
            readCubicRun (preDelayLine, injectReadSamples[i], kMinimum, firstRead, count, tap);
            const float g = injectGain[i];
            for (int n = 0; n < count; ++n)
                chunkInject[n] += g * tap[n];
        }
    }
    if (directTapGain > 0.0f)
        readCubicRun (preDelayLine, directTapSamples, kMinimum, firstRead, count, chunkDirectTap);
}

void ReverbTank::renderTankInput (int firstWrite, int count) noexcept
{
    const float msToSamples = static_cast<float> (0.001 * sampleRate);
    const int lineSize = preDelayLine.size();
    // Stage by stage over the chunk: each stage keeps its own state and sees its input in sample
    // order, so every sample gets what one pass per sample would give it.
    float pre[kEarlyFieldRefreshPeriod];
    float earlyL[kEarlyFieldRefreshPeriod], earlyR[kEarlyFieldRefreshPeriod];
    float fieldL[kEarlyFieldRefreshPeriod], fieldR[kEarlyFieldRefreshPeriod];
    float* const tankIn = chunkTankIn;

    // ---- Predelay, with an optional crossfade to the offset read ----
    if (preDelayOffsetMs > 0.0f && preDelayOffsetMix < 1.0f)
    {
        const float mix = preDelayOffsetMix;
        for (int n = 0; n < count; ++n)
            pre[n] = (1.0f - mix) * chunkPreDelay[n] + mix * chunkPreOffset[n];
    }
    else
    {
        for (int n = 0; n < count; ++n)
            pre[n] = chunkPreOffset[n];
    }

    // ---- Twelve early taps (even taps left, odd right; a tap without positive gain is skipped) ----
    // Per sample: positions first, then the reads together, then the sums in tap order; each
    // sample reads the pre-delay line as of its own write.
    const float earlyBaseMs = earlyTimesAbsolute ? 0.0f : preDelayMs;
    for (int n = 0; n < count; ++n)
    {
        const int w = firstWrite + n + 1;
        preDelayLine.writeIndex = w >= lineSize ? w - lineSize : w;
        const float m6 = chunkEarlyWander[0][n];
        const float m7 = chunkEarlyWander[1][n];
        float eL = 0.0f, eR = 0.0f;
        float tapDelay[12], tapRead[12];
        int tapIndex[12];
        int taps = 0;
        for (int i = 0; i < 12; ++i)
        {
            if (! (earlyTapGain[i] > 0.0f))
                continue;
            float t = earlyBaseMs + earlyTapMs[i] + ((i & 1) == 0 ? m6 : m7);
            t = t > 0.0f ? t : 0.0f;
            tapDelay[taps] = t * msToSamples;
            tapIndex[taps++] = i;
        }
        if (taps > 0)
        {
            const DelayLine* lines[12];
            for (int k = 0; k < taps; ++k)
                lines[k] = &preDelayLine;
            readCubicBatch (lines, tapDelay, tapRead, taps);
            for (int k = 0; k < taps; ++k)
            {
                const int i = tapIndex[k];
                const float v = earlyTapLevel * earlyTapGain[i] * tapRead[k];
                if ((i & 1) == 0)
                    eL += v;
                else
                    eR += v;
            }
        }
        earlyL[n] = eL;
        earlyR[n] = eR;
    }

    // ---- Early field: smoother and tap burst over the chunk's lane sums ----
    earlyFieldToTankSum = chunkToTank[count - 1];
    for (int n = 0; n < count; ++n)
    {
        const float laneA0 = chunkLaneA[0][n], laneA1 = chunkLaneA[1][n];
        const float laneB0 = chunkLaneB[0][n], laneB1 = chunkLaneB[1][n];
        float fL, fR;
        if (earlyFieldSmooth > 0.0f)
        {
            earlyFieldSmoothState[0] += earlyFieldSmooth * (laneB0 - earlyFieldSmoothState[0]);
            earlyFieldSmoothState[1] += earlyFieldSmooth * (laneB1 - earlyFieldSmoothState[1]);
            fL = laneA0 + earlyFieldSmoothState[0];
            fR = laneA1 + earlyFieldSmoothState[1];
        }
        else
        {
            fL = laneA0 + laneB0;
            fR = laneA1 + laneB1;
        }
        if (tapBurstOn)
        {
            const int w = tapBurstWrite;
            tapBurstRingL[w] = fL;
            tapBurstRingR[w] = fR;
            float sumL = 0.0f, sumR = 0.0f;
            const int burstTaps = tapBurstCount < kTapBurstMax ? tapBurstCount : kTapBurstMax;
            for (int k = 0; k < burstTaps; ++k)
            {
                sumL += tapBurstGainL[k] * tapBurstRingL[(w - tapBurstDelayL[k]) & (kTapBurstRing - 1)];
                sumR += tapBurstGainR[k] * tapBurstRingR[(w - tapBurstDelayR[k]) & (kTapBurstRing - 1)];
            }
            fL = sumL;
            fR = sumR;
            tapBurstWrite = (w + 1) & (kTapBurstRing - 1);
        }
        fieldL[n] = fL;
        fieldR[n] = fR;
    }

    // ---- Early taps: low-pass and diffusion; early field: diffusion and density ----
    if (earlyLowpassOn)
    {
        const float c = earlyLowpassCoef;
        for (int n = 0; n < count; ++n)
        {
            earlyLowpassState1[0] += c * (earlyL[n] - earlyLowpassState1[0]);
            earlyLowpassState2[0] += c * (earlyLowpassState1[0] - earlyLowpassState2[0]);
            earlyLowpassState1[1] += c * (earlyR[n] - earlyLowpassState1[1]);
            earlyLowpassState2[1] += c * (earlyLowpassState1[1] - earlyLowpassState2[1]);
            earlyL[n] = earlyLowpassState2[0];
            earlyR[n] = earlyLowpassState2[1];
        }
    }
    {
        // The diffusers run whether or not their output is used, so that their state is ready.
        float diffusedL[kEarlyFieldRefreshPeriod], diffusedR[kEarlyFieldRefreshPeriod];
        diffuseTwoStages (earlyAllpass[0], earlyAllpass[1], earlyL, diffusedL, count);
        diffuseTwoStages (earlyAllpass[2], earlyAllpass[3], earlyR, diffusedR, count);
        if (earlyTimesAbsolute && ! earlyDry)
        {
            for (int n = 0; n < count; ++n)
            {
                earlyL[n] = diffusedL[n];
                earlyR[n] = diffusedR[n];
            }
        }
    }
    for (int n = 0; n < count; ++n)
        tankIn[n] = pre[n];
    if (earlyToTank > 0.0f)
    {
        for (int n = 0; n < count; ++n)
            tankIn[n] += (earlyL[n] + earlyR[n]) * 0.5f * earlyToTank;
    }
    if (earlyFieldDiffusion > 0.0f)
    {
        float diffusedL[kEarlyFieldRefreshPeriod], diffusedR[kEarlyFieldRefreshPeriod];
        diffuseTwoStages (earlyFieldAllpass[0], earlyFieldAllpass[2], fieldL, diffusedL, count);
        diffuseTwoStages (earlyFieldAllpass[1], earlyFieldAllpass[3], fieldR, diffusedR, count);
        for (int n = 0; n < count; ++n)
        {
            fieldL[n] = fieldL[n] + earlyFieldDiffusion * (diffusedL[n] - fieldL[n]);
            fieldR[n] = fieldR[n] + earlyFieldDiffusion * (diffusedR[n] - fieldR[n]);
        }
    }
    if (densityAmount > 0.0f)
    {
        for (int n = 0; n < count; ++n)
        {
            float xL = fieldL[n] + densityFeedback * densityLast[0];
            float xR = fieldR[n] + densityFeedback * densityLast[1];
            for (int j = 0; j < 8; j += 2)
            {
                xL = densityAllpass[j].process (xL, 0.0f);
                xR = densityAllpass[j + 1].process (xR, 0.0f);
            }
            densityLast[0] = xL;
            densityLast[1] = xR;
            fieldL[n] += densityAmount * xL;
            fieldR[n] += densityAmount * xR;
        }
    }

    // ---- Tank input: injection cluster, input gain and shelf, early field feed, input diffusers ----
    if (injectionOn())
    {
        for (int n = 0; n < count; ++n)
            tankIn[n] = tankIn[n] * injectDirectGain + chunkInject[n];
    }
    for (int n = 0; n < count; ++n)
        tankIn[n] *= tankInputGain;
    if (inputShelfOn)
    {
        for (int n = 0; n < count; ++n)
        {
            const float x0 = tankIn[n];
            float y = firstOrder (inputShelfA0, inputShelfA1, inputShelfB1, inputShelfState, x0);
            y = firstOrder (inputShelfA0, inputShelfA1, inputShelfB1, inputShelfState + 2, y);
            if (inputShelfHighPassHz > 0.0f)
            {
                const float c[5] = { inputShelfHpB0, inputShelfHpB1, inputShelfHpB2, inputShelfHpA1, inputShelfHpA2 };
                tankIn[n] = x0 + biquadTdf2 (c, inputShelfHpState, y - x0);
            }
            else
            {
                tankIn[n] = y;
            }
        }
    }
    if (earlyFieldToTankGain > 0.0f)
    {
        for (int n = 0; n < count; ++n)
            tankIn[n] += earlyFieldToTankGain * chunkToTank[n];
    }
    for (auto& diffuser : inputAllpass)
        diffuser.processRun (tankIn, count);
    for (int n = 0; n < count; ++n)
    {
        chunkEarlyOut[0][n] = earlyL[n] + fieldL[n];
        chunkEarlyOut[1][n] = earlyR[n] + fieldR[n];
    }
}

void ReverbTank::processChunkSample (int index, float& outL, float& outR) noexcept
{
    const float msToSamples = static_cast<float> (0.001 * sampleRate);
    const float u = chunkTankIn[index];
    const float eL = chunkEarlyOut[0][index];
    const float eR = chunkEarlyOut[1][index];

    // ---- Slow modulators: delay drift (at most 0.002 samples per sample) and tap modulators ----
    if (driftMs > 0.0f)
    {
        const int c = driftCountdown--;
        if (c < 2)
        {
            const std::uint32_t r1 = xorshiftNext (driftRng);
            const std::uint32_t r2 = xorshiftNext (driftRng);
            driftTarget = driftMs * msToSamples * (2.0f * static_cast<float> (r1 & 0xFFFFu) / 65535.0f - 1.0f);
            driftCountdown = static_cast<int> ((static_cast<double> (r2 & 0xFFFFu) * 0.6 / 65535.0 + 0.4) * sampleRate);
        }
        float delta = driftTarget - driftValue;
        delta = delta < -0.002f ? -0.002f : (delta > 0.002f ? 0.002f : delta);
        driftValue += delta;
    }

    // Per-sample modulator outputs: a modulator whose depth is 0 (or a skipped block) contributes 0.
    float tapMod[kTapMods] = {};
    if (tapWobbleMs > 0.0f || tapJumpMs > 0.0f)
    {
        const float wobbleDepth = tapWobbleMs * msToSamples;
        const float jumpDepth = tapJumpMs * msToSamples;
        for (int i = 0; i < kTapMods; ++i)
        {
            const float depth = i < 14 ? wobbleDepth : jumpDepth;
            if (! (depth > 0.0f))
                continue;
            const int c = tapModCountdown[i]--;
            if (c >= 2)
            {
                tapModValue[i] += tapModStep[i];
            }
            else
            {
                const std::uint32_t r1 = xorshiftNext (tapModRng);
                const std::uint32_t r2 = xorshiftNext (tapModRng);
                const double holdD = (static_cast<double> (r2 & 0xFFFFu) / 65535.0 + 0.5)
                                     * (sampleRate / static_cast<double> (tapWobbleHz));
                // Holds below 17 samples become 16; a zero, negative or NaN rate cannot overflow the int.
                const int hold = holdD < 17.0 ? 16 : (holdD < 1.0e9 ? static_cast<int> (holdD) : 1000000000);
                const float target = depth * static_cast<float> (r1 & 0xFFFFu) / 65535.0f;
                tapModCountdown[i] = hold;
                if (i < 14)
                {
                    tapModStep[i] = (target - tapModValue[i]) / static_cast<float> (hold);
                    tapModValue[i] += tapModStep[i];
                }
                else
                {
                    tapJumpPrev[i - 14] = tapModValue[i];
                    tapJumpFade[i - 14] = 144;
                    tapModStep[i] = 0.0f;
                    tapModValue[i] = target;
                }
            }
            tapMod[i] = tapModValue[i];
        }
    }

    // ---- The two loop halves, each fed by the other's output of the previous sample ----
    const float modDepthSamples = modDepthMs * msToSamples;
    float halfOut[2];
    for (int k = 0; k < 2; ++k)
    {
        float x = u + loopGain * halfOutput[1 - k];

        const float w0 = wander[k].step();
        x = tankModAllpass[k].process (x, w0 * modDepthSamples);

        tankDelayA[k].write (quantise (x, tankQuantum));

        const float wA = wander[2 + k].step();
        {
            const float p = tankDelayACenter[k] + wA * modDepthSamples + driftValue;
            float y = tankDelayA[k].read (p + tapMod[16 + k]);
            int& fade = tapJumpFade[2 + k];
            if (fade > 0)
            {
                const float wf = static_cast<float> (fade) / 144.0f;
                y = y * (1.0f - wf) + tankDelayA[k].read (p + tapJumpPrev[2 + k]) * wf;
                --fade;
            }
            x = y;
        }

        // Damping.
        const float yIn = x;
        dampState[k] += dampCoef * (yIn - dampState[k]);
        float z = dampState[k];
        if (extraDampOn)
        {
            extraDampState[k] += extraDampCoef * (z - extraDampState[k]);
            z = extraDampState[k];
        }
        if (dampingPoles == 2)
        {
            dampState2[k] += dampCoef * (z - dampState2[k]);
            z = dampState2[k];
        }
        if (dampingAmount < 1.0f)
            z = yIn + (z - yIn) * dampingAmount;

        // Bass section: two cascaded first-order stages.
        {
            const float w1 = bassA0 * z + bassA1 * bassStageState[0][k] - bassB1 * bassStageState[1][k];
            bassStageState[0][k] = z;
            bassStageState[1][k] = w1;
            const float w2 = bassA0 * w1 + bassA1 * bassStageState[2][k] - bassB1 * bassStageState[3][k];
            bassStageState[2][k] = w1;
            bassStageState[3][k] = w2;
            z = w2;
        }

        // High section.
        {
            const float h = highA0 * z + highA1 * highInState[k] - highB1 * highOutState[k];
            highInState[k] = z;
            highOutState[k] = h;
            x = h * loopGain * loopTrim;
            // A stable design never comes near this; settings changing every block (the shelves'
            // stored lift released into a loop designed for another gain) could pump it up.
            x = x > kLoopCeiling ? kLoopCeiling : (x < -kLoopCeiling ? -kLoopCeiling : x);
        }

        x = tankAllpassB[k].process (x, 0.0f);
        x = tankAllpassC[k].process (x, 0.0f);
        x = tankAllpassD[k].process (x, 0.0f);

        if (extraDelayMs > 0.0f)
        {
            tankDelayC[k].write (x);
            x = tankDelayC[k].read (tankDelayCSamples[k]);
        }
        if (postAllpassAmount > 0.0f)
        {
            x = postAllpass1[k].process (x, 0.0f);
            x = postAllpass2[k].process (x, 0.0f);
        }

        tankDelayB[k].write (quantise (x, tankQuantum));

        const float wB = wander[4 + k].step();
        {
            const float p = tankDelayBCenter[k] + wB * modDepthSamples + driftValue;
            float y = tankDelayB[k].read (p + tapMod[14 + k]);
            int& fade = tapJumpFade[k];
            if (fade > 0)
            {
                const float wf = static_cast<float> (fade) / 144.0f;
                y = y * (1.0f - wf) + tankDelayB[k].read (p + tapJumpPrev[k]) * wf;
                --fade;
            }
            halfOut[k] = y;
        }
    }
    halfOutput[0] = halfOut[0];
    halfOutput[1] = halfOut[1];

    // ---- Fourteen signed output taps from both halves ----
    float T[kOutputTaps];
    for (int j = 0; j < kOutputTaps; ++j)
        T[j] = outputTapSamples[j] + tapMod[j];
    const DelayLine* a0 = &tankDelayA[0];
    const DelayLine* a1 = &tankDelayA[1];
    const DelayLine* b0 = &tankAllpassB[0].line;
    const DelayLine* b1 = &tankAllpassB[1].line;
    const DelayLine* d0 = &tankDelayB[0];
    const DelayLine* d1 = &tankDelayB[1];
    const DelayLine* const tapLines[kOutputTaps] = { a1, a1, b1, d1, a0, b0, d0, a0, a0, b0, d0, a1, b1, d1 };
    float v[kOutputTaps];
    readCubicBatch (tapLines, T, v, kOutputTaps);
    float L = 0.6f * (v[0] + v[1] - v[2] + v[3] - v[4] - v[5] - v[6]);
    float R = 0.6f * (v[7] + v[8] - v[9] + v[10] - v[11] - v[12] - v[13]);

    // ---- Early sound and direct tap ----
    L += eL;
    R += eR;
    if (directTapGain > 0.0f)
    {
        const float v = directTapGain * chunkDirectTap[index];
        L += v;
        R += v;
    }

    // ---- Output chain: tone, shelf, wall, low cut, biquad, width and side bass ----
    outputToneState[0] += outputToneCoef * (L - outputToneState[0]);
    outputToneState[1] += outputToneCoef * (R - outputToneState[1]);
    L = outputToneState[0] + (L - outputToneState[0]) * outputToneMix;
    R = outputToneState[1] + (R - outputToneState[1]) * outputToneMix;

    if (outputShelfOn)
    {
        L = firstOrder (outputShelfA0, outputShelfA1, outputShelfB1, outputShelfState[0], L);
        R = firstOrder (outputShelfA0, outputShelfA1, outputShelfB1, outputShelfState[1], R);
    }
    if (wallOn)
    {
        if (wallPeakOn)
        {
            L = biquadTdf2 (wallPeak, wallPeakState[0], L);
            R = biquadTdf2 (wallPeak, wallPeakState[1], R);
        }
        for (int s = 0; s < wallStages; ++s)
        {
            const float c[5] = { wallCascade.b0[s], wallCascade.b1[s], wallCascade.b2[s], wallCascade.a1[s], wallCascade.a2[s] };
            L = biquadTdf2 (c, wallCascade.state[s][0], L);
            R = biquadTdf2 (c, wallCascade.state[s][1], R);
        }
    }
    if (lowCutCoef > 0.0f)
    {
        lowCutState[0] += lowCutCoef * (L - lowCutState[0]);
        lowCutState[1] += lowCutCoef * (R - lowCutState[1]);
        L -= lowCutState[0];
        R -= lowCutState[1];
    }
    if (outputBiquadOn > 0.0f)
    {
        L = biquadTdf2 (outputBiquad, outputBiquadState[0], L);
        R = biquadTdf2 (outputBiquad, outputBiquadState[1], R);
    }
    if (width != 1.0f || sideBassGain != 1.0f)
    {
        const float M = (L + R) * 0.5f;
        float S = width * (L - R) * 0.5f;
        if (sideBassGain != 1.0f)
        {
            sideBassState[0] += sideBassCoef * (S - sideBassState[0]);
            sideBassState[1] += sideBassCoef * (sideBassState[0] - sideBassState[1]);
            S += (sideBassGain - 1.0f) * sideBassState[1];
        }
        L = M + S;
        R = M - S;
    }

    // ---- Expander: idle until the level first reaches the threshold ----
    if (gateRatio > 1.0f)
    {
        const float aL = std::fabs (L), aR = std::fabs (R);
        const float peak = aL > aR ? aL : aR;
        const float lvl = 20.0f * std::log10 (peak > 1.0e-9f ? peak : 1.0e-9f);
        bool active = gateEnvelopeValid;
        if (! active && lvl >= gateThresholdDb)
        {
            gateEnvelopeDb = lvl;
            gateEnvelopeValid = true;
            active = true;
        }
        if (active)
        {
            const float prev = gateEnvelopeDb;
            float coef;
            if (gateHoldCountdown > 0)
            {
                --gateHoldCountdown;
                coef = lvl > prev ? 0.0f : gateReleaseCoef;
            }
            else
            {
                coef = lvl > prev ? gateAttackCoef : gateReleaseCoef;
            }
            const float env = prev + coef * (lvl - prev);
            gateEnvelopeDb = env;
            if (env < gateThresholdDb)
            {
                if (prev >= gateThresholdDb)
                    gateHoldCountdown = gateHoldSamples;
                const float gain = std::pow (10.0f, (gateRatio - 1.0f) * (env - gateThresholdDb) / 20.0f);
                L *= gain;
                R *= gain;
            }
        }
    }

    outL = L;
    outR = R;
}
} // namespace orv
