// ReverbTank input side per chunk: predelay, early taps, early field smoothing, burst, diffusion
// and density, injection, input gain and shelf, and the input diffusers.
#include "ReverbTank.h"

#include "CubicReadBatch.h"

namespace orv
{
namespace
{
// out = second (first (in)) over count samples, in runs.
inline void diffuseTwoStages (TankAllpass& first, TankAllpass& second, const float* in, float* out, int count) noexcept
{
    for (int n = 0; n < count; ++n)
        out[n] = in[n];
    first.processRun (out, count);
    second.processRun (out, count);
}
} // namespace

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
    // A tap at a time over the chunk, each sample reading the pre-delay line as of its own write
    // and adding to its side's sum in tap order, as one sample after another would.
    const float earlyBaseMs = earlyTimesAbsolute ? 0.0f : preDelayMs;
    const int firstRead = firstWrite + 1 >= lineSize ? firstWrite + 1 - lineSize : firstWrite + 1;
    for (int n = 0; n < count; ++n)
        earlyL[n] = earlyR[n] = 0.0f;
    for (int i = 0; i < 12; ++i)
    {
        if (! (earlyTapGain[i] > 0.0f))
            continue;
        const float* wanderMs = chunkEarlyWander[i & 1];
        float d[kEarlyFieldRefreshPeriod], read[kEarlyFieldRefreshPeriod];
        bool steady = true;
        for (int n = 0; n < count; ++n)
        {
            float t = earlyBaseMs + earlyTapMs[i] + wanderMs[n];
            t = t > 0.0f ? t : 0.0f;
            d[n] = DelayLine::atLeastReadMinimum (t * msToSamples);
            steady = steady && d[n] == d[0];
        }
        if (steady)
            readCubicRun (preDelayLine, d[0], DelayLine::kReadMinimum, firstRead, count, read);
        else
            readCubicShifted (preDelayLine, firstRead, d, read, count);
        const float g = earlyTapLevel * earlyTapGain[i];
        float* sum = (i & 1) == 0 ? earlyL : earlyR;
        for (int n = 0; n < count; ++n)
            sum[n] += g * read[n];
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
} // namespace orv
