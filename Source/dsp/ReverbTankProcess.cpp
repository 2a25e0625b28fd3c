// ReverbTank block processing: blocks cut into chunks around the early field's position
// refresh, the pre-delay line's writes and fixed reads, and the early field's sums per chunk.
#include "ReverbTank.h"

#include "CubicReadBatch.h"
#include "DspConstants.h"
#include "WanderBank.h"

#include <cmath>

namespace orv
{
namespace
{
// Taps summed together by sumTaps: their runs of samples are added in one pass.
constexpr int kTapsPerPass = 4;

// acc[i] += g * src[i] for n samples: one tap's share of a run of samples.
inline void accumulate (float* __restrict acc, const float* __restrict src, float g, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        acc[i] += g * src[i];
}

// The same for four taps in a row, added in their order: each sum gets the bits four single
// passes would give it, with one load and store of the sum instead of four.
inline void accumulateFour (float* __restrict acc, const float* __restrict s0, const float* __restrict s1,
                            const float* __restrict s2, const float* __restrict s3, const float* g, int n) noexcept
{
    const float g0 = g[0], g1 = g[1], g2 = g[2], g3 = g[3];
    for (int i = 0; i < n; ++i)
        acc[i] = acc[i] + g0 * s0[i] + g1 * s1[i] + g2 * s2[i] + g3 * s3[i];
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

        // All eight wander modulators step over the chunk, four at a time.
        for (int bank = 0; bank < 8; bank += 4)
        {
            WanderMod* const mods[4] = { &wander[bank], &wander[bank + 1], &wander[bank + 2], &wander[bank + 3] };
            float* const out[4] = { chunkWander[bank], chunkWander[bank + 1], chunkWander[bank + 2], chunkWander[bank + 3] };
            stepWanderFour (mods, out, count);
        }
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < count; ++i)
                chunkEarlyWander[side][i] = chunkWander[6 + side][i] * earlyWanderMs;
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
    for (int lane = 0; lane < 2; ++lane)
        earlyDirectTaps[lane].count = earlySoftTaps[lane].count = 0;
    earlyTankTaps.count = 0;
    for (int k = 0; k < fieldCount; ++k)
    {
        const EarlyTap& tap = earlyField[k];
        float t = tap.delayMs + earlyBaseMs + (tap.side == 0 ? wanderEven : wanderOdd);
        t = t > 0.0f ? t : 0.0f;
        // At least 3 samples back, and reduced modulo the line, so that a read needs one wrap.
        const int n = roundToInt (t * msToSamples);
        const int samples = lineSize > 0 ? (n > 3 ? n : 3) % lineSize : 0;
        const int lane = tap.side & 1;
        earlyDirectTaps[lane].add (samples, (1.0f - tap.lowpassShare) * tap.gain);
        earlySoftTaps[lane].add (samples, tap.lowpassShare * tap.gain);
        if (tap.feedsTank)
            earlyTankTaps.add (samples, tap.gain);
    }
}

void ReverbTank::sumEarlyField (int firstWrite, int count) noexcept
{
    for (int lane = 0; lane < 2; ++lane)
    {
        sumTaps (earlyDirectTaps[lane], firstWrite, count, chunkLaneA[lane]);
        sumTaps (earlySoftTaps[lane], firstWrite, count, chunkLaneB[lane]);
    }
    sumTaps (earlyTankTaps, firstWrite, count, chunkToTank);
}

void ReverbTank::sumTaps (const EarlySumTaps& taps, int firstWrite, int count, float* sum) const noexcept
{
    const float* line = preDelayLine.data();
    const int lineSize = preDelayLine.size();
    for (int i = 0; i < count; ++i)
        sum[i] = 0.0f;

    // Sample i of the chunk reads the line offset samples before its own write, at index
    // firstWrite + 1 + i - offset: one contiguous run, or two where it passes the line's end.
    auto runStart = [&] (int offset) noexcept {
        int start = firstWrite + 1 - offset;
        start += start < 0 ? lineSize : 0;
        start -= start >= lineSize ? lineSize : 0;
        return start;
    };
    // Each sample's sum runs over the taps in table order, as a per-sample loop would add them:
    // four taps at a time where none of them passes the line's end, else one.
    const int last = count - 1;
    for (int j = 0; j < taps.count;)
    {
        if (j + kTapsPerPass <= taps.count)
        {
            int start[kTapsPerPass];
            bool whole = true;
            for (int q = 0; q < kTapsPerPass; ++q)
            {
                start[q] = runStart (taps.samples[j + q]);
                whole = whole && start[q] + last < lineSize;
            }
            if (whole)
            {
                accumulateFour (sum, line + start[0], line + start[1], line + start[2], line + start[3], taps.gain + j, count);
                j += kTapsPerPass;
                continue;
            }
        }
        const int start = runStart (taps.samples[j]);
        const int first = count < lineSize - start ? count : lineSize - start;
        accumulate (sum, line + start, taps.gain[j], first);
        if (first < count)
            accumulate (sum + first, line, taps.gain[j], count - first);
        ++j;
    }
}

bool ReverbTank::injectionOn() const noexcept
{
    return injectAmount > 8.0f / 255.0f && (sizeScalesTimes ? injectSpanMs * sizeScale : injectSpanMs) >= 1.0f;
}

void ReverbTank::readFixedTaps (int firstWrite, int count) noexcept
{
    constexpr float kMinimum = DelayLine::kReadMinimum;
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
