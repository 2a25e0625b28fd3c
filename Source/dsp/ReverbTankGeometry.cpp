// ReverbTank injection, diffusion and geometry.
#include "ReverbTank.h"

#include <algorithm>
#include <cmath>

namespace orv
{
namespace
{
// ms at size 1 -> whole samples, rounded half away from zero.
float roundedSamples (double ms, double sr) { return static_cast<float> (std::round (ms * 0.001 * sr)); }
} // namespace

void ReverbTank::applyGeometry()
{
    if (sampleRate <= 0.0)
        return;

    // Unchanged inputs return at once, without the dependent updates at the end either.
    if (! geometryCache.changed (static_cast<float> (sampleRate), sizeScale, decayDiffusion, modDiffusion,
                                 innerDiffusion, allpassSkew, modAllpassScale, innerAllpassScale, decayAllpassScale,
                                 postAllpassAmount, extraDelayMs))
        return;

    const double sr = sampleRate;
    const double s = sizeScale;
    const double m = allpassSkew;

    // Allpass gains: a separate modulated or inner diffusion replaces the decay diffusion when set.
    const float gMod = modDiffusion > 0.0f ? std::min (modDiffusion, 0.9f) : std::min (decayDiffusion + 0.05f, 0.9f);
    const float gB = decayDiffusion;
    const float gInner = innerDiffusion > 0.0f ? std::min (innerDiffusion, 0.9f) : decayDiffusion;
    const float gPost = decayDiffusion * postAllpassAmount;

    // Tank allpass delays: (base + slope * skew) * size * scale ms.
    struct Row
    {
        TankAllpass* ap;
        double base, slope;
        float scale, gain;
    };
    const Row rows[8] = {
        { &tankModAllpass[0], 22.58, -0.91, modAllpassScale, gMod },
        { &tankModAllpass[1], 30.51, -1.82, modAllpassScale, gMod },
        { &tankAllpassB[0], 60.48, -3.48, decayAllpassScale, gB },
        { &tankAllpassB[1], 89.24, -4.14, decayAllpassScale, gB },
        { &tankAllpassC[0], 15.83, 1.08, innerAllpassScale, gInner },
        { &tankAllpassC[1], 19.47, -1.28, innerAllpassScale, gInner },
        { &tankAllpassD[0], 8.71, 0.31, innerAllpassScale, gInner },
        { &tankAllpassD[1], 11.23, -0.21, innerAllpassScale, gInner },
    };
    for (const auto& r : rows)
    {
        r.ap->delaySamples = roundedSamples ((r.base + r.slope * m) * s * r.scale, sr);
        r.ap->gain = r.gain;
    }
    postAllpass1[0].delaySamples = roundedSamples (4.13 * s, sr);
    postAllpass1[1].delaySamples = roundedSamples (6.37 * s, sr);
    postAllpass2[0].delaySamples = roundedSamples (27.91 * s, sr);
    postAllpass2[1].delaySamples = roundedSamples (33.67 * s, sr);
    for (int k = 0; k < 2; ++k)
    {
        postAllpass1[k].gain = gPost;
        postAllpass2[k].gain = gPost;
    }

    // Tank delay centres and the third delay (the second half's 1.137 times longer).
    tankDelayACenter[0] = static_cast<float> (std::round (s * sr * 0.14962));
    tankDelayACenter[1] = static_cast<float> (std::round (s * sr * 0.14169));
    tankDelayBCenter[0] = static_cast<float> (std::round (s * sr * 0.125));
    tankDelayBCenter[1] = static_cast<float> (std::round (s * sr * 0.10628));
    tankDelayCSamples[0] = static_cast<float> (std::round (sr * extraDelayMs * 0.001 * s));
    tankDelayCSamples[1] = static_cast<float> (std::round (sr * extraDelayMs * 0.001 * s * 1.137));

    // Loop length for the decay design: the tank allpasses and delays at size 1, skew 0 sum to 780.64 ms,
    // the post allpasses to 72.08 ms, the two third delays to 2.137 times the extra delay.
    double loop = s * 780.64 * 0.001;
    if (postAllpassAmount > 0.0f)
        loop += s * 72.08 * 0.001;
    if (extraDelayMs > 0.0f)
        loop += s * extraDelayMs * 2.137 * 0.001;
    loopSeconds = static_cast<float> (loop);

    // Output taps, not rounded.
    static constexpr double kTapMs[kOutputTaps] = { 8.94, 99.93, 64.28, 67.07, 66.87, 6.28, 35.82,
                                                    11.86, 121.87, 41.26, 89.82, 70.93, 11.26, 4.07 };
    for (int j = 0; j < kOutputTaps; ++j)
        outputTapSamples[j] = static_cast<float> (s * kTapMs[j] * 0.001 * sr);

    // The loop length and the size feed the decay design, the injection span and the read positions.
    updateCoefficients();
    updateInjection();
    refreshInjectRead();
}

void ReverbTank::updateDiffusion()
{
    if (sampleRate <= 0.0)
        return;
    if (! diffusionCache.changed (static_cast<float> (sampleRate), diffusion, sizeScale, inputDiffusionScale))
        return;

    const double sr = sampleRate;
    const float d = diffusion;
    const double s = sizeScale;

    static constexpr double kInputMs[4] = { 4.77, 3.60, 12.73, 9.31 };
    static constexpr float kInputGain[4] = { 0.75f, 0.75f, 0.625f, 0.625f };
    const float gi = (0.48f * d + 0.085f) * inputDiffusionScale;
    for (int i = 0; i < 4; ++i)
    {
        inputAllpass[i].delaySamples = roundedSamples (kInputMs[i] * s, sr);
        inputAllpass[i].gain = gi * kInputGain[i];
    }

    static constexpr double kEarlyMs[4] = { 2.31, 4.87, 2.69, 4.33 };
    static constexpr double kFieldMs[4] = { 1.93, 2.17, 3.41, 3.79 };
    for (int i = 0; i < 4; ++i)
    {
        earlyAllpass[i].delaySamples = roundedSamples (kEarlyMs[i], sr);
        earlyAllpass[i].gain = 0.62f * d;
        earlyFieldAllpass[i].delaySamples = roundedSamples (kFieldMs[i], sr);
        earlyFieldAllpass[i].gain = 0.62f * d;
    }
}

void ReverbTank::updateInjection()
{
    const float a = injectAmount;
    float span = 0.0f;
    if (a > 8.0f / 255.0f)
        span = sizeScalesTimes ? injectSpanMs * sizeScale : injectSpanMs;
    if (! injectCache.changed (a, span))
        return;

    // Direct level by linear interpolation over the dB table (-30 dB above an amount of 1).
    static constexpr float kA[5] = { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f };
    static constexpr float kDb[5] = { 0.0f, -3.0f, -20.0f, -24.0f, -30.0f };
    float db = -30.0f;
    for (int k = 1; k < 5; ++k)
    {
        if (a <= kA[k])
        {
            db = kDb[k - 1] + (kDb[k] - kDb[k - 1]) * (a - kA[k - 1]) / (kA[k] - kA[k - 1]);
            break;
        }
    }
    const double dGain = std::pow (10.0, db / 20.0);
    injectDirectGain = static_cast<float> (dGain);

    // Shape x^k e^(-(k / r) x) over jittered tap positions x; it peaks at x = r.
    static constexpr double kJitter[kInjectTaps] = { 0.11, -0.31, 0.42, -0.07, 0.27, -0.44, 0.03, -0.19,
                                                     0.36, -0.12, 0.23, -0.40, 0.08, -0.27, 0.45, -0.02,
                                                     -0.35, 0.17, -0.09, 0.31, -0.22, 0.39, -0.15, 0.05 };
    const double k = 12.0 * std::pow (static_cast<double> (std::max (a, 0.0f)), 1.5);
    const double r = 0.6 * a + 0.2;
    double g[kInjectTaps];
    for (int i = 0; i < kInjectTaps; ++i)
    {
        const double x = (i + 0.5 + kJitter[i]) / 24.0;
        injectOffsetMs[i] = static_cast<float> (span * x);
        g[i] = std::pow (x, k) * std::exp (-(k / r) * x);
    }

    // Power normalisation: the cluster carries the power the direct part gives up.
    double p = 0.0;
    for (double v : g)
        p += v * v;
    const double norm = p > 0.0 ? std::sqrt (std::max (0.0, 1.0 - dGain * dGain)) / std::sqrt (p) : 0.0;
    for (double& v : g)
        v *= norm;

    // Sum balancing: set A scaled by alpha, set B by -beta, so that direct plus cluster sum to 1 at DC
    // and keep unit power; without a solution the normalised gains stand.
    static constexpr bool kInSetA[kInjectTaps] = { true, true, true, true, false, false, false, true,
                                                   false, false, false, true, true, true, true, true,
                                                   true, true, false, true, false, false, false, true };
    double sA = 0.0, sB = 0.0, qA = 0.0, qB = 0.0;
    for (int i = 0; i < kInjectTaps; ++i)
    {
        if (kInSetA[i])
        {
            sA += g[i];
            qA += g[i] * g[i];
        }
        else
        {
            sB += g[i];
            qB += g[i] * g[i];
        }
    }
    const double t = 1.0 - dGain * dGain;
    const double s = 1.0 - dGain;
    if (sA > 1e-12 && sB > 1e-12 && qA > 1e-12 && qB > 1e-12 && t > 0.0)
    {
        const double ratio = sB / sA;
        const double E = qA * ratio * ratio + qB;
        if (E > 1e-20)
        {
            const double F = 2.0 * qA * s * ratio / sA;
            const double disc = F * F - 4.0 * E * (qA * (s / sA) * (s / sA) - t);
            if (disc >= 0.0)
            {
                const double beta = (std::sqrt (disc) - F) / (2.0 * E);
                const double alpha = (beta * sB + s) / sA;
                if (std::isfinite (alpha) && std::isfinite (beta) && alpha > 0.0 && beta > 0.0)
                {
                    for (int i = 0; i < kInjectTaps; ++i)
                        g[i] *= kInSetA[i] ? alpha : -beta;
                }
            }
        }
    }
    for (int i = 0; i < kInjectTaps; ++i)
        injectGain[i] = static_cast<float> (g[i]);

    // New offsets: the read positions must be recomputed even if the predelay is unchanged.
    injectReadCache.invalidate();
    refreshInjectRead();
}

void ReverbTank::refreshInjectRead()
{
    if (sampleRate <= 0.0)
        return;
    if (! injectReadCache.changed (static_cast<float> (sampleRate), preDelayMs, preDelayOffsetMs, directTapMs, sizeScale))
        return;

    const double sr = sampleRate;
    const double base = static_cast<double> (preDelayMs) + preDelayOffsetMs;
    for (int i = 0; i < kInjectTaps; ++i)
        injectReadSamples[i] = roundedSamples (injectOffsetMs[i] + base, sr);
    preDelaySamples = static_cast<float> (std::max (1.0, preDelayMs * 0.001 * sr));
    preDelayOffsetSamples = static_cast<float> (std::max (1.0, base * 0.001 * sr));
    directTapSamples = roundedSamples (static_cast<double> (directTapMs) * sizeScale + preDelayMs, sr);
}
} // namespace orv
