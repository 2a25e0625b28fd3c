// ReverbTank loop per chunk: the loop's modulators, runs of the two cross-coupled halves, the
// output taps and the output chain.
#include "ReverbTank.h"

#include "CubicReadBatch.h"

#include <cmath>

namespace orv
{
static_assert (ReverbTank::kEarlyFieldRefreshPeriod <= kMaxShiftedReads, "a chunk's reads go together");

namespace
{
constexpr float kReadMinimum = DelayLine::kReadMinimum;

inline float atLeastMinimum (float d) noexcept
{
    return DelayLine::atLeastReadMinimum (d);
}

// The write index one past index on a line of size samples.
inline int nextIndex (int index, int size) noexcept
{
    return index + 1 >= size ? index + 1 - size : index + 1;
}

// The smallest and largest of atLeastMinimum (offset + x[m]) over n values, four at a time:
// max and min are exact, so the order they go in changes nothing.
inline void extremesAtLeastMinimum (const float* x, float offset, int n, float& lo, float& hi) noexcept
{
    lo = 1.0e30f;
    hi = kReadMinimum;
    int m = 0;
#if ORV_CUBIC_BATCH_SSE2
    if (n >= 4)
    {
        const __m128 least = _mm_set1_ps (kReadMinimum), shift = _mm_set1_ps (offset);
        __m128 vlo = _mm_set1_ps (lo), vhi = least;
        for (; m + 4 <= n; m += 4)
        {
            // max returns its second operand for a NaN, as atLeastMinimum does.
            const __m128 d = _mm_max_ps (_mm_add_ps (shift, _mm_loadu_ps (x + m)), least);
            vlo = _mm_min_ps (d, vlo);
            vhi = _mm_max_ps (d, vhi);
        }
        alignas (16) float l[4], h[4];
        _mm_store_ps (l, vlo);
        _mm_store_ps (h, vhi);
        for (int k = 0; k < 4; ++k)
        {
            lo = l[k] < lo ? l[k] : lo;
            hi = h[k] > hi ? h[k] : hi;
        }
    }
#endif
    for (; m < n; ++m)
    {
        const float d = atLeastMinimum (offset + x[m]);
        lo = d < lo ? d : lo;
        hi = d > hi ? d : hi;
    }
}

inline float quantise (float x, float q) noexcept
{
    return q > 0.0f ? q * std::trunc (x / q) : x;
}
} // namespace

void ReverbTank::stepLoopModulators (int count) noexcept
{
    const float msToSamples = static_cast<float> (0.001 * sampleRate);

    // ---- Delay drift (at most 0.002 samples per sample) ----
    float drift[kEarlyFieldRefreshPeriod];
    for (int n = 0; n < count; ++n)
    {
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
        drift[n] = driftValue;
    }

    // ---- Tap modulators and the jump fades, sample by sample (one random sequence) ----
    tapModsOn = tapWobbleMs > 0.0f || tapJumpMs > 0.0f;
    if (tapModsOn)
    {
        for (int n = 0; n < count; ++n)
            stepTapModulators (n, msToSamples);
    }
    else
    {
        // Still: no modulation, and any jump fade left from before runs out.
        for (auto& mod : chunkTapMod)
            for (int n = 0; n < count; ++n)
                mod[n] = 0.0f;
        jumpFadesOn = false;
        for (int j = 0; j < 4; ++j)
        {
            int fade = tapJumpFade[j];
            jumpFadesOn = jumpFadesOn || fade > 0;
            for (int n = 0; n < count; ++n)
            {
                chunkJumpFade[j][n] = fade;
                chunkJumpPrev[j][n] = tapJumpPrev[j];
                fade -= fade > 0 ? 1 : 0;
            }
            tapJumpFade[j] = fade;
        }
    }

    // ---- The loop's modulated positions before the tap modulators: the allpasses' modulation,
    // the first and last delays' centres with their wander and the drift ----
    const float modDepthSamples = modDepthMs * msToSamples;
    for (int k = 0; k < 2; ++k)
    {
        for (int n = 0; n < count; ++n)
            chunkAllpassMod[k][n] = chunkWander[k][n] * modDepthSamples;
        for (int n = 0; n < count; ++n)
            chunkCentreA[k][n] = tankDelayACenter[k] + chunkWander[2 + k][n] * modDepthSamples + drift[n];
        for (int n = 0; n < count; ++n)
            chunkCentreB[k][n] = tankDelayBCenter[k] + chunkWander[4 + k][n] * modDepthSamples + drift[n];
    }
}

void ReverbTank::stepTapModulators (int index, float msToSamples) noexcept
{
    float tapMod[kTapMods] = {};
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
                tapJumpFade[i - 14] = kJumpFadeSamples;
                tapModStep[i] = 0.0f;
                tapModValue[i] = target;
            }
        }
        tapMod[i] = tapModValue[i];
    }
    for (int i = 0; i < kTapMods; ++i)
        chunkTapMod[i][index] = tapMod[i];

    // The four jump-faded reads: the fade as this sample's read uses it, then one step on.
    for (int j = 0; j < 4; ++j)
    {
        chunkJumpFade[j][index] = tapJumpFade[j];
        chunkJumpPrev[j][index] = tapJumpPrev[j];
        if (tapJumpFade[j] > 0)
            --tapJumpFade[j];
    }
}

void ReverbTank::renderLoop (int count, float* outL, float* outR) noexcept
{
    stepLoopModulators (count);

    // The loop runs in runs of samples: within a run, each half's reads of its last delay come
    // from samples written before the run, so the halves' outputs for the whole run are known
    // first, and every stage can then take the run at once, in its own sample order.
    for (int start = 0; start < count;)
    {
        const int run = loopRunLength (start, count - start);
        renderLoopRun (start, run);

        // Output taps a tap at a time over the run, each read as of its own sample's writes;
        // then the output chain sample by sample.
        float taps[kOutputTaps][kEarlyFieldRefreshPeriod];
        for (int j = 0; j < kOutputTaps; ++j)
        {
            DelayLine& line = outputTapLine (j);
            const int first = line.writeIndex - (run - 1);
            const int firstIndex = first < 0 ? first + line.size() : first;
            if (! tapModsOn)
            {
                readCubicRun (line, outputTapSamples[j], kReadMinimum, firstIndex, run, taps[j]);
                continue;
            }
            float d[kEarlyFieldRefreshPeriod];
            for (int m = 0; m < run; ++m)
                d[m] = atLeastMinimum (outputTapSamples[j] + chunkTapMod[j][start + m]);
            readCubicShifted (line, firstIndex, d, taps[j], run);
        }
        for (int m = 0; m < run; ++m)
        {
            float v[kOutputTaps];
            for (int j = 0; j < kOutputTaps; ++j)
                v[j] = taps[j][m];
            renderOutputSample (start + m, v, outL[start + m], outR[start + m]);
        }
        start += run;
    }
}

int ReverbTank::loopRunLength (int start, int available) const noexcept
{
    available = available < longestLoopRun ? available : longestLoopRun;
    if (available < 2)
        return 1;
    const LoopReach reach = tapModsOn || jumpFadesOn ? movingLoopReach (start, available) : stillLoopReach (start, available);
    return runLengthFor (reach, available);
}

ReverbTank::LoopReach ReverbTank::movingLoopReach (int start, int available) const noexcept
{
    LoopReach r;
    for (int k = 0; k < 2; ++k)
    {
        for (int m = 0; m < available; ++m)
        {
            const int n = start + m;
            const float p = chunkCentreB[k][n];
            const float d = atLeastMinimum (p + chunkTapMod[14 + k][n]);
            r.nearestEnd[k] = d < r.nearestEnd[k] ? d : r.nearestEnd[k];
            r.farthestEnd[k] = d > r.farthestEnd[k] ? d : r.farthestEnd[k];
            if (chunkJumpFade[k][n] > 0)
            {
                const float e = atLeastMinimum (p + chunkJumpPrev[k][n]);
                r.nearestEnd[k] = e < r.nearestEnd[k] ? e : r.nearestEnd[k];
                r.farthestEnd[k] = e > r.farthestEnd[k] ? e : r.farthestEnd[k];
            }
        }
        for (int m = 0; m < available; ++m)
        {
            const int n = start + m;
            const float d = atLeastMinimum (tankModAllpass[k].delaySamples + chunkAllpassMod[k][n]);
            r.nearestAllpass[k] = d < r.nearestAllpass[k] ? d : r.nearestAllpass[k];
            r.farthestAllpass[k] = d > r.farthestAllpass[k] ? d : r.farthestAllpass[k];
            const float p = chunkCentreA[k][n];
            const float a = atLeastMinimum (p + chunkTapMod[16 + k][n]);
            r.farthestFirst[k] = a > r.farthestFirst[k] ? a : r.farthestFirst[k];
            if (chunkJumpFade[2 + k][n] > 0)
            {
                const float e = atLeastMinimum (p + chunkJumpPrev[2 + k][n]);
                r.farthestFirst[k] = e > r.farthestFirst[k] ? e : r.farthestFirst[k];
            }
        }
    }
    // The tap modulators add at most their largest value over these samples.
    if (tapModsOn)
        for (int j = 0; j < kOutputTaps; ++j)
            for (int m = 0; m < available; ++m)
            {
                const float v = chunkTapMod[j][start + m];
                r.tapModPeak = v > r.tapModPeak ? v : r.tapModPeak;
            }
    return r;
}

ReverbTank::LoopReach ReverbTank::stillLoopReach (int start, int available) const noexcept
{
    // Every tap modulator and jump fade at 0: the extremes of the centres themselves.
    LoopReach r;
    for (int k = 0; k < 2; ++k)
    {
        extremesAtLeastMinimum (chunkCentreB[k] + start, 0.0f, available, r.nearestEnd[k], r.farthestEnd[k]);
        extremesAtLeastMinimum (chunkAllpassMod[k] + start, tankModAllpass[k].delaySamples, available,
                                r.nearestAllpass[k], r.farthestAllpass[k]);
        float nearestFirst;
        extremesAtLeastMinimum (chunkCentreA[k] + start, 0.0f, available, nearestFirst, r.farthestFirst[k]);
    }
    return r;
}

int ReverbTank::runLengthFor (const LoopReach& r, int available) const noexcept
{
    // A run may not read its own writes (too recent) or the places it overwrites (too old). A
    // read d samples back (at least the reads' minimum) has its neighbours from floor (d) - 1 to
    // floor (d) + 2 back.
    constexpr float kNeighbours = 3.0f;
    float room = static_cast<float> (available);
    const auto limit = [&room] (float bound) noexcept { room = bound < room ? bound : room; };
    for (int k = 0; k < 2; ++k)
    {
        // The halves' ends and the modulated allpasses are read before the run's writes: newest
        // neighbour behind the run, oldest not yet overwritten; the first delays after them.
        limit (r.nearestEnd[k] - kNeighbours);
        limit (static_cast<float> (tankDelayB[k].size()) - r.farthestEnd[k] - kNeighbours);
        limit (r.nearestAllpass[k] - kNeighbours);
        limit (static_cast<float> (tankModAllpass[k].line.size()) - r.farthestAllpass[k] - kNeighbours);
        limit (static_cast<float> (tankDelayA[k].size()) - r.farthestFirst[k] - kNeighbours);
    }
    // The output taps are read after the run's writes: oldest neighbour not overwritten (one
    // sample more than needed, for the rounding of the bound's own sum).
    for (int j = 0; j < kOutputTaps; ++j)
        limit (static_cast<float> (outputTapLine (j).size()) - atLeastMinimum (outputTapSamples[j] + r.tapModPeak) - kNeighbours);
    // Not a number, or below 2: one sample, made as the loop makes it without runs.
    return room >= 2.0f ? static_cast<int> (room) : 1;
}

void ReverbTank::readJumpFaded (DelayLine& line, int firstIndex, int j, const float* centre, const float* tapMod,
                                int start, int count, float* out) noexcept
{
    float d[kEarlyFieldRefreshPeriod] = {}, faded[kEarlyFieldRefreshPeriod] = {};
    bool anyFade = false;
    for (int m = 0; m < count; ++m)
    {
        const int n = start + m;
        d[m] = atLeastMinimum (centre[n] + tapMod[n]);
        faded[m] = atLeastMinimum (centre[n] + chunkJumpPrev[j][n]);
        anyFade = anyFade || chunkJumpFade[j][n] > 0;
    }
    readCubicShifted (line, firstIndex, d, out, count);
    if (anyFade)
    {
        float second[kEarlyFieldRefreshPeriod];
        readCubicShifted (line, firstIndex, faded, second, count);
        for (int m = 0; m < count; ++m)
        {
            const int fade = chunkJumpFade[j][start + m];
            if (fade > 0)
            {
                const float wf = static_cast<float> (fade) / static_cast<float> (kJumpFadeSamples);
                out[m] = out[m] * (1.0f - wf) + second[m] * wf;
            }
        }
    }
}

void ReverbTank::readLoopEnds (int k, int start, int count, int firstIndex) noexcept
{
    readJumpFaded (tankDelayB[k], firstIndex, k, chunkCentreB[k], chunkTapMod[14 + k], start, count, chunkHalfOut[k] + start);
}

void ReverbTank::renderLoopRun (int start, int run) noexcept
{
    // A run of one reads the halves' ends after writing, as the samples are made; a longer run
    // (whose reads all lie before it) reads them first, each as of its own sample's write.
    const bool readFirst = run > 1;
    if (readFirst)
    {
        for (int k = 0; k < 2; ++k)
            readLoopEnds (k, start, run, nextIndex (tankDelayB[k].writeIndex, tankDelayB[k].size()));
    }

    for (int k = 0; k < 2; ++k)
    {
        // Each half is fed by the other's output of the previous sample.
        float x[kEarlyFieldRefreshPeriod];
        for (int m = 0; m < run; ++m)
        {
            const float other = m == 0 ? halfOutput[1 - k] : chunkHalfOut[1 - k][start + m - 1];
            x[m] = chunkTankIn[start + m] + loopGain * other;
        }

        // Modulated allpass: the run's reads (all behind it) together, then its writes.
        TankAllpass& modulated = tankModAllpass[k];
        if (modulated.quantum > 0.0f)
        {
            for (int m = 0; m < run; ++m)
                x[m] = modulated.process (x[m], chunkAllpassMod[k][start + m]);
        }
        else
        {
            float d[kEarlyFieldRefreshPeriod], read[kEarlyFieldRefreshPeriod], stored[kEarlyFieldRefreshPeriod];
            for (int m = 0; m < run; ++m)
                d[m] = atLeastMinimum (modulated.delaySamples + chunkAllpassMod[k][start + m]);
            readCubicShifted (modulated.line, modulated.line.writeIndex, d, read, run);
            for (int m = 0; m < run; ++m)
            {
                const float v = x[m] + modulated.gain * read[m];
                stored[m] = v;
                x[m] = read[m] - modulated.gain * v;
            }
            modulated.line.writeRun (stored, run);
        }

        // First delay: the run's writes, then its reads, each as of its own sample's write.
        {
            DelayLine& line = tankDelayA[k];
            const int firstIndex = nextIndex (line.writeIndex, line.size());
            for (int m = 0; m < run; ++m)
                x[m] = quantise (x[m], tankQuantum);
            line.writeRun (x, run);
            readJumpFaded (line, firstIndex, 2 + k, chunkCentreA[k], chunkTapMod[16 + k], start, run, x);
        }

        // Damping, bass and high sections, sample by sample.
        for (int m = 0; m < run; ++m)
        {
            float v = x[m];

            // Damping.
            const float yIn = v;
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
                v = h * loopGain * loopTrim;
                // A stable design never comes near this; settings changing every block (the shelves'
                // stored lift released into a loop designed for another gain) could pump it up.
                x[m] = v > kLoopCeiling ? kLoopCeiling : (v < -kLoopCeiling ? -kLoopCeiling : v);
            }
        }

        tankAllpassB[k].processRun (x, run);
        tankAllpassC[k].processRun (x, run);
        tankAllpassD[k].processRun (x, run);

        if (extraDelayMs > 0.0f)
        {
            for (int m = 0; m < run; ++m)
            {
                tankDelayC[k].write (x[m]);
                x[m] = tankDelayC[k].read (tankDelayCSamples[k]);
            }
        }
        if (postAllpassAmount > 0.0f)
        {
            postAllpass1[k].processRun (x, run);
            postAllpass2[k].processRun (x, run);
        }

        for (int m = 0; m < run; ++m)
            x[m] = quantise (x[m], tankQuantum);
        tankDelayB[k].writeRun (x, run);
    }

    if (! readFirst)
    {
        for (int k = 0; k < 2; ++k)
            readLoopEnds (k, start, 1, tankDelayB[k].writeIndex);
    }
    halfOutput[0] = chunkHalfOut[0][start + run - 1];
    halfOutput[1] = chunkHalfOut[1][start + run - 1];
}



void ReverbTank::renderOutputSample (int index, const float* v, float& outL, float& outR) noexcept
{
    const float eL = chunkEarlyOut[0][index];
    const float eR = chunkEarlyOut[1][index];

    // ---- Fourteen signed output taps from both halves ----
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
