// ReverbTank block processing: blocks cut into chunks around the early field's position
// refresh, the pre-delay line's writes and fixed reads, and the early field's sums per chunk.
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
    loopHasRun = true;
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
            stepDecayGlide();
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
        renderLoop (count, outL, outR);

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
} // namespace orv
