// ReverbTank per-sample signal flow: predelay, early sound, injection and input diffusion, the two
// cross-coupled loop halves, output taps and the output chain.
#include "ReverbTank.h"

#include <cmath>

namespace orv
{
namespace
{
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
    const float msToSamples = static_cast<float> (0.001 * sampleRate);

    // ---- Predelay, with an optional crossfade to the offset read; early-tap wander ----
    preDelayLine.write (in);
    float pre;
    if (preDelayOffsetMs > 0.0f && preDelayOffsetMix < 1.0f)
    {
        const float mix = preDelayOffsetMix;
        pre = (1.0f - mix) * preDelayLine.read (preDelaySamples) + mix * preDelayLine.read (preDelayOffsetSamples);
    }
    else
    {
        pre = preDelayLine.read (preDelayOffsetSamples);
    }
    const float m6 = wander[6].step() * earlyWanderMs;
    const float m7 = wander[7].step() * earlyWanderMs;
    const float earlyBaseMs = earlyTimesAbsolute ? 0.0f : preDelayMs;

    // ---- Twelve early taps (even taps left, odd right; a tap without positive gain is skipped) ----
    float eL = 0.0f, eR = 0.0f;
    for (int i = 0; i < 12; ++i)
    {
        if (! (earlyTapGain[i] > 0.0f))
            continue;
        float t = earlyBaseMs + earlyTapMs[i] + ((i & 1) == 0 ? m6 : m7);
        t = t > 0.0f ? t : 0.0f;
        const float v = earlyTapLevel * earlyTapGain[i] * preDelayLine.read (t * msToSamples);
        if ((i & 1) == 0)
            eL += v;
        else
            eR += v;
    }

    // ---- Early field: lane sums, smoother and tap burst. The per-tap read positions and gain splits
    // are rebuilt only every 64 samples, so the wander moves the taps at that pace and the costly
    // per-tap arithmetic stays out of most samples ----
    earlyFieldToTankSum = 0.0f;
    const int fieldCount = earlyFieldCount < kEarlyFieldMax ? earlyFieldCount : kEarlyFieldMax;
    {
        const int c = earlyFieldRefresh--;
        if (c < 2)
        {
            earlyFieldRefresh = 64;
            const int lineSize = preDelayLine.size();
            earlyLaneCount[0] = earlyLaneCount[1] = 0;
            earlyLaneHasDirect[0] = earlyLaneHasDirect[1] = earlyLaneHasSoft[0] = earlyLaneHasSoft[1] = false;
            earlyFieldFeedsTank = false;
            for (int k = 0; k < fieldCount; ++k)
            {
                const EarlyTap& tap = earlyField[k];
                float t = tap.delayMs + earlyBaseMs + (tap.side == 0 ? m6 : m7);
                t = t > 0.0f ? t : 0.0f;
                // At least 3 samples back, and reduced modulo the line here, so that each sample's
                // read below wraps with one conditional add.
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
    }
    // Direct (A) and smoothed (B) sums per lane, each in table order; the tank feed over all taps in
    // table order. A sum whose gains are all zero stays zero, so it is skipped.
    float laneA[2] = {}, laneB[2] = {};
    {
        const float* preBuffer = preDelayLine.buffer.data();
        const int lineSize = preDelayLine.size();
        const int writeIndex = preDelayLine.writeIndex;
        for (int lane = 0; lane < 2; ++lane)
        {
            float a = 0.0f, b = 0.0f;
            const int* samples = earlyLaneSamples[lane];
            const float* direct = earlyLaneDirect[lane];
            const float* soft = earlyLaneSoft[lane];
            const int count = earlyLaneCount[lane];
            auto tapValue = [&] (int j) noexcept {
                int index = writeIndex - samples[j];
                index += index < 0 ? lineSize : 0;
                return preBuffer[index];
            };
            if (earlyLaneHasDirect[lane] && earlyLaneHasSoft[lane])
                for (int j = 0; j < count; ++j)
                {
                    const float v = tapValue (j);
                    a += direct[j] * v;
                    b += soft[j] * v;
                }
            else if (earlyLaneHasDirect[lane])
                for (int j = 0; j < count; ++j)
                    a += direct[j] * tapValue (j);
            else if (earlyLaneHasSoft[lane])
                for (int j = 0; j < count; ++j)
                    b += soft[j] * tapValue (j);
            laneA[lane] = a;
            laneB[lane] = b;
        }
        float toTank = 0.0f;
        if (earlyFieldFeedsTank)
            for (int k = 0; k < fieldCount; ++k)
            {
                int index = writeIndex - earlyFieldSamples[k];
                index += index < 0 ? lineSize : 0;
                toTank += preBuffer[index] * earlyFieldToTank[k];
            }
        earlyFieldToTankSum = toTank;
    }
    const float laneA0 = laneA[0], laneA1 = laneA[1], laneB0 = laneB[0], laneB1 = laneB[1];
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

    // ---- Early taps: low-pass and diffusion; early field: diffusion and density ----
    if (earlyLowpassOn)
    {
        const float c = earlyLowpassCoef;
        earlyLowpassState1[0] += c * (eL - earlyLowpassState1[0]);
        earlyLowpassState2[0] += c * (earlyLowpassState1[0] - earlyLowpassState2[0]);
        earlyLowpassState1[1] += c * (eR - earlyLowpassState1[1]);
        earlyLowpassState2[1] += c * (earlyLowpassState1[1] - earlyLowpassState2[1]);
        eL = earlyLowpassState2[0];
        eR = earlyLowpassState2[1];
    }
    {
        const float dL = earlyAllpass[1].process (earlyAllpass[0].process (eL, 0.0f), 0.0f);
        const float dR = earlyAllpass[3].process (earlyAllpass[2].process (eR, 0.0f), 0.0f);
        if (earlyTimesAbsolute && ! earlyDry)
        {
            eL = dL;
            eR = dR;
        }
    }
    float tankIn = pre;
    if (earlyToTank > 0.0f)
        tankIn += (eL + eR) * 0.5f * earlyToTank;
    if (earlyFieldDiffusion > 0.0f)
    {
        const float dL = earlyFieldAllpass[2].process (earlyFieldAllpass[0].process (fL, 0.0f), 0.0f);
        const float dR = earlyFieldAllpass[3].process (earlyFieldAllpass[1].process (fR, 0.0f), 0.0f);
        fL = fL + earlyFieldDiffusion * (dL - fL);
        fR = fR + earlyFieldDiffusion * (dR - fR);
    }
    if (densityAmount > 0.0f)
    {
        float xL = fL + densityFeedback * densityLast[0];
        float xR = fR + densityFeedback * densityLast[1];
        for (int j = 0; j < 8; j += 2)
        {
            xL = densityAllpass[j].process (xL, 0.0f);
            xR = densityAllpass[j + 1].process (xR, 0.0f);
        }
        densityLast[0] = xL;
        densityLast[1] = xR;
        fL += densityAmount * xL;
        fR += densityAmount * xR;
    }

    // ---- Tank input: injection cluster, input gain and shelf, early field feed, input diffusers ----
    if (injectAmount > 8.0f / 255.0f
        && (sizeScalesTimes ? injectSpanMs * sizeScale : injectSpanMs) >= 1.0f)
    {
        float sum = 0.0f;
        for (int i = 0; i < kInjectTaps; ++i)
            sum += injectGain[i] * preDelayLine.read (injectReadSamples[i]);
        tankIn = tankIn * injectDirectGain + sum;
    }
    tankIn *= tankInputGain;
    if (inputShelfOn)
    {
        const float x0 = tankIn;
        float y = firstOrder (inputShelfA0, inputShelfA1, inputShelfB1, inputShelfState, x0);
        y = firstOrder (inputShelfA0, inputShelfA1, inputShelfB1, inputShelfState + 2, y);
        if (inputShelfHighPassHz > 0.0f)
        {
            const float c[5] = { inputShelfHpB0, inputShelfHpB1, inputShelfHpB2, inputShelfHpA1, inputShelfHpA2 };
            tankIn = x0 + biquadTdf2 (c, inputShelfHpState, y - x0);
        }
        else
        {
            tankIn = y;
        }
    }
    if (earlyFieldToTankGain > 0.0f)
        tankIn += earlyFieldToTankGain * earlyFieldToTankSum;
    tankIn = inputAllpass[0].process (tankIn, 0.0f);
    tankIn = inputAllpass[1].process (tankIn, 0.0f);
    tankIn = inputAllpass[2].process (tankIn, 0.0f);
    eL += fL;
    eR += fR;
    const float u = inputAllpass[3].process (tankIn, 0.0f);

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
    const DelayLine& a0 = tankDelayA[0];
    const DelayLine& a1 = tankDelayA[1];
    const DelayLine& b0 = tankAllpassB[0].line;
    const DelayLine& b1 = tankAllpassB[1].line;
    const DelayLine& d0 = tankDelayB[0];
    const DelayLine& d1 = tankDelayB[1];
    float L = 0.6f * (a1.read (T[0]) + a1.read (T[1]) - b1.read (T[2]) + d1.read (T[3]) - a0.read (T[4]) - b0.read (T[5]) - d0.read (T[6]));
    float R = 0.6f * (a0.read (T[7]) + a0.read (T[8]) - b0.read (T[9]) + d0.read (T[10]) - a1.read (T[11]) - b1.read (T[12]) - d1.read (T[13]));

    // ---- Early sound and direct tap ----
    L += eL;
    R += eR;
    if (directTapGain > 0.0f)
    {
        const float v = directTapGain * preDelayLine.read (directTapSamples);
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
