// ReverbTank early field, tap bursts, modulation rates and the output wall.
#include "DspConstants.h"
#include "ReverbTank.h"

#include <algorithm>
#include <cmath>

namespace orv
{
namespace
{
// Clamp to 0..1200 ms and snap to whole samples when the rate is known.
float snapTapMs (double ms, double sr)
{
    // Example at 48 kHz: 10.01 ms is 480.48 samples, rounds to 480, and returns as exactly 10 ms.
    ms = std::clamp (ms, 0.0, 1200.0);
    // With no known rate (0 or less), the clamped milliseconds pass through unsnapped.
    if (sr > 0.0)
        ms = std::round (ms * 0.001 * sr) / sr * 1000.0;
    return static_cast<float> (ms);
}

void setWander (WanderMod& w, double f, double sr, std::uint32_t seed)
{
    // The hold is one period of f, truncated to samples; for example, 0.5 Hz at 48 kHz holds
    // 96000. The smoother's time constant is 0.35 of that period. The callers keep f positive.
    w.holdSamples = static_cast<int> (sr / f);
    w.smoothCoef = static_cast<float> (1.0 - std::exp (-1.0 / ((0.35 / f) * sr)));
    // Reseeding and zeroing the countdown and smoothing state restart the wander from the same
    // point on every rebuild.
    w.rngState = seed;
    w.countdown = 0;
    w.smoothA = 0.0f;
    w.smoothB = 0.0f;
    w.target = 0.0f;
}
} // namespace

void ReverbTank::generateEarlyField (float level, float spanMs, int count, float slopeDb)
{
    // A span of 6 ms or less leaves no room past the 6 ms floor. Taps are appended after any
    // already in the table.
    if (spanMs <= 6.0f || level <= 0.0f || count < 1)
        return;
    // The count is clamped before appending, so the write index starts inside the table.
    earlyFieldCount = std::clamp (earlyFieldCount, 0, kEarlyFieldMax);
    const double base = (earlyTimesAbsolute ? static_cast<double> (preDelayMs) : 0.0) + preDelayOffsetMs;
    // Count taps of level/sqrt(count) sum to a power of level^2 per lane before the slope.
    const double amp = level / std::sqrt (static_cast<double> (count));
    const double usable = spanMs - 6.0;
    static constexpr std::uint32_t kSeeds[2] = { 0x1BADB002u, 0x7E57ED5Au };

    for (int lane = 0; lane < 2; ++lane)
    {
        std::uint32_t rng = kSeeds[lane];
        for (int j = 0; j < count; ++j)
        {
            const std::uint32_t r1 = xorshiftNext (rng);
            const std::uint32_t r2 = xorshiftNext (rng);
            if (earlyFieldCount >= kEarlyFieldMax)
                continue; // a full table still takes both draws of every tap
            // Tap j lands at a jittered point in [(j+0.1)/count, (j+0.9)/count]. For example,
            // count 4, j 2 and jitter 0 give x = 0.525.
            const double x = (static_cast<double> (r1 & 0xFFFFu) / 65535.0 * 0.8 + j + 0.1) / count;
            EarlyTap& tap = earlyField[earlyFieldCount++];
            // The dB slope grows with x across the span, and the low bit of r2 picks the sign.
            tap.gain = static_cast<float> (std::pow (10.0, x * slopeDb / 20.0) * ((r2 & 1u) != 0 ? amp : -amp));
            // x maps onto 6 ms..spanMs, shifted by base.
            tap.delayMs = snapTapMs (x * usable + 6.0 + base, sampleRate);
            tap.side = lane;
            tap.lowpassShare = 0.0f;
            tap.feedsTank = false;
        }
    }
}

void ReverbTank::mirrorInjectionEchoes (float level, float spread)
{
    const float span = sizeScalesTimes ? injectSpanMs * sizeScale : injectSpanMs;
    // An injection amount of 8/255 or less counts as off.
    if (level <= 0.0f || injectAmount <= 8.0f / 255.0f || span <= 0.0f)
        return;
    earlyFieldCount = std::clamp (earlyFieldCount, 0, kEarlyFieldMax);
    const double base = (earlyTimesAbsolute ? static_cast<double> (preDelayMs) : 0.0) + preDelayOffsetMs;
    double sumSq = 0.0;
    for (float g : injectGain)
        sumSq += static_cast<double> (g) * g;
    const double rms = std::sqrt (sumSq / kInjectTaps);

    for (int j = 0; j < kInjectTaps && earlyFieldCount < kEarlyFieldMax; ++j)
    {
        const double gj = injectGain[j];
        EarlyTap& tap = earlyField[earlyFieldCount++];
        tap.delayMs = snapTapMs (static_cast<double> (injectOffsetMs[j]) * spread + base, sampleRate);
        // echoFlatten pulls each gain toward the RMS of all taps. For example, gj 0.2, rms 0.5 and
        // flatten 0.5 give 0.35 before level; flatten 1 makes all taps equal.
        tap.gain = static_cast<float> ((gj + (rms - gj) * echoFlatten) * level);
        // Even taps go to side 0 and odd taps to side 1.
        tap.side = j & 1;
        tap.lowpassShare = 0.0f;
        tap.feedsTank = true;
    }
}

void ReverbTank::setTapBurst (float ms, int count)
{
    ms = ms > 0.0f ? std::min (ms, 20.0f) : 0.0f; // 0..20 ms (NaN reads as 0)
    count = std::clamp (count, 1, kTapBurstMax);
    // The cache compares the clamped values, so repeat calls with the same inputs and rate do
    // nothing.
    if (tapBurstCacheValid && count == tapBurstCount && ms == tapBurstMs && sampleRate == tapBurstCacheSampleRate)
        return;
    tapBurstCount = count;
    tapBurstMs = ms;
    tapBurstCacheSampleRate = sampleRate;
    tapBurstCacheValid = true;

    if (ms <= 0.0f)
    {
        tapBurstOn = false;
        return;
    }
    // Without a known rate the burst stays off, but the cache records it; a later rate change
    // rebuilds.
    tapBurstOn = sampleRate > 0.0;
    if (! tapBurstOn)
        return;

    // Tap 0 undelayed at gain 1; tap k jittered inside slot k of the span, exp(-3k/count), unit power.
    // Delays stay below the ring length (kTapBurstRing) at every rate up to 204.8 kHz.
    const int span = static_cast<int> (ms * 0.001 * sampleRate);
    auto build = [&] (std::uint32_t seed, int* delays, float* gains) {
        std::uint32_t rng = seed;
        delays[0] = 0;
        gains[0] = 1.0f;
        double power = 1.0;
        for (int k = 1; k < count; ++k)
        {
            const std::uint32_t r = xorshiftNext (rng);
            // pos lies in [k/count, (k+1)/count] of the span. For example, count 4, span 480, k 2
            // and jitter 0 give 240; the min caps the top at span.
            const double pos = (static_cast<double> (r & 0x3FFu) / 1023.0 / count + static_cast<double> (k) / count) * span;
            delays[k] = std::min (static_cast<int> (pos), span);
            // For example, count 4 and k 2 give exp(-1.5) ≈ 0.223.
            const double g = std::exp (-3.0 * k / count);
            gains[k] = static_cast<float> (g);
            power += g * g;
        }
        // Scaling by 1/sqrt(power) makes the squared gains sum to 1.
        const double norm = 1.0 / std::sqrt (power);
        for (int k = 0; k < count; ++k)
            gains[k] = static_cast<float> (gains[k] * norm);
    };
    // The two lanes differ only in delay jitter; their gains are identical.
    build (0xC0FFEE01u, tapBurstDelayL, tapBurstGainL);
    build (0xB00B1E55u, tapBurstDelayR, tapBurstGainR);
}

void ReverbTank::setSpin (float spin)
{
    const float rate = spin > 0.0f ? spin / 43.0f : 0.0f; // negative (or NaN) spin holds the slowest rates
    if (spinCacheValid && rate == spinCacheRate && sampleRate == spinCacheSampleRate)
        return;
    spinCacheRate = rate;
    spinCacheValid = true;
    spinCacheSampleRate = sampleRate;

    const double sr = sampleRate;
    static constexpr std::uint32_t kSeeds[8] = { 0x1234567u, 0x89ABCDEu, 0x5A5A5Au, 0xC3C3C3u,
                                                 0x7F7F7Fu, 0x246813u, 0xBEEF01u, 0xBEEF02u };
    // The floors (0.01 Hz for the tank, 0.15 Hz for early) keep setWander's division positive.
    const double fTank = std::max (static_cast<double> (rate), 0.01);
    const double fEarly = std::max (rate * 0.6, 0.15);
    // The first six wanders run at the tank rate, and the last two at the early rate.
    for (int i = 0; i < 8; ++i)
        setWander (wander[i], i < 6 ? fTank : fEarly, sr, kSeeds[i]);
}

void ReverbTank::setBandwidthWallHz (float newWallHz, float peakDb, float peakHz, int order, float peakQ)
{
    if (wallCacheValid && newWallHz == wallHz && peakDb == wallPeakDb && peakHz == wallPeakHz
        && order == wallOrder && peakQ == wallPeakQ && sampleRate == wallCacheSampleRate)
        return;
    wallHz = newWallHz;
    wallPeakDb = peakDb;
    wallPeakHz = peakHz;
    wallOrder = order;
    wallPeakQ = peakQ;
    wallCacheSampleRate = sampleRate;
    wallCacheValid = true;

    const double sr = sampleRate;
    // At or above 0.47 of the rate the wall switches off.
    if (wallHz <= 0.0f || sr <= 0.0 || wallHz >= 0.47 * sr)
    {
        wallOn = false;
        return;
    }
    wallOn = true;
    // Each stage is second order. Order 8 gives 4 stages, order 5 gives 2 (integer division), and
    // 1 or less gives 1.
    wallStages = order >= 32 ? kWallMaxStages : (order <= 1 ? 1 : order / 2);

    const double w = 2.0 * kPi * wallHz / sr;
    const double cw = std::cos (w), sw = std::sin (w);
    for (int i = 0; i < wallStages; ++i)
    {
        // Butterworth angles: for 2 stages, theta is pi/8 and 3pi/8, giving Q ≈ 1.307 and 0.541.
        const double theta = (2.0 * i + 1.0) * kPi / (4.0 * wallStages);
        const double q = 1.0 / (2.0 * std::sin (theta));
        const double alpha = sw / (2.0 * q);
        const double a0 = 1.0 + alpha;
        // A biquad low-pass with every coefficient divided by a0, so the stored a0 is 1.
        wallCascade.b0[i] = static_cast<float> ((1.0 - cw) / 2.0 / a0);
        wallCascade.b1[i] = static_cast<float> ((1.0 - cw) / a0);
        wallCascade.b2[i] = wallCascade.b0[i];
        wallCascade.a1[i] = static_cast<float> (-2.0 * cw / a0);
        wallCascade.a2[i] = static_cast<float> ((1.0 - alpha) / a0);
    }

    if (peakDb == 0.0f || peakHz <= 0.0f || ! (peakQ > 0.0f)) // a Q of 0 or less has no peaking section
    {
        wallPeakOn = false;
        return;
    }
    // A peak frequency at or above 0.47 of the rate drops only the peak; the wall stays on.
    wallPeakOn = peakHz < 0.47 * sr;
    if (wallPeakOn)
    {
        // A is the square root of the peak's linear gain. For example, 6 dB gives A ≈ 1.413 and a
        // gain of about 2 at peakHz.
        const double A = std::pow (10.0, peakDb / 40.0);
        const double wp = 2.0 * kPi * peakHz / sr;
        const double alpha = std::sin (wp) / (2.0 * peakQ);
        const double a0 = 1.0 + alpha / A;
        // Layout: b0, b1, b2, a1, a2, all normalised by a0. b1 and a1 are equal in this form.
        wallPeak[0] = static_cast<float> ((1.0 + alpha * A) / a0);
        wallPeak[1] = static_cast<float> (-2.0 * std::cos (wp) / a0);
        wallPeak[2] = static_cast<float> ((1.0 - alpha * A) / a0);
        wallPeak[3] = wallPeak[1];
        wallPeak[4] = static_cast<float> ((1.0 - alpha / A) / a0);
    }
}
} // namespace orv
