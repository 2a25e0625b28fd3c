/*
 * Shared set-ups for ReverbTank tests and benchmarks: a repeatable noise source, a way to make a
 * tank, and two steps that switch on every optional part of its signal flow. The fields are set
 * before prepare; the early-field table and a 25 Hz output high-pass are built after it, the
 * filter from the tank's sampleRate.
 */
#pragma once

// Shared set-ups for the reverb tank tests and the engine benchmark.
#include "dsp/DspConstants.h"
#include "dsp/ReverbTank.h"

#include <cmath>
#include <cstdint>
#include <memory>

namespace tanktest
{
constexpr double kRate = 48000.0;

// Deterministic white noise in [-0.5, 0.5].
struct Noise
{
    // A fixed seed, so every Noise gives the same sequence.
    std::uint32_t state = 0x2545F491u;
    float next()
    {
        // Linear congruential step, wrapping modulo 2^32 through unsigned overflow. The top 24
        // bits divided by 2^24 lie in [0, 1), so the result lies in [-0.5, 0.5).
        state = state * 1664525u + 1013904223u;
        return static_cast<float> (state >> 8) / 16777216.0f - 0.5f;
    }
};

inline std::unique_ptr<orv::ReverbTank> makeTank() { return std::make_unique<orv::ReverbTank>(); }

// Turns on every optional block of the signal flow (call before prepare; the field is built after).
inline void enableEverything (orv::ReverbTank& t)
{
    // Twelve early taps from 8 ms to 107 ms, 9 ms apart (8 + 9 * 11 = 107), all at gain 0.3.
    for (int i = 0; i < 12; ++i)
    {
        t.earlyTapMs[i] = 8.0f + 9.0f * static_cast<float> (i);
        t.earlyTapGain[i] = 0.3f;
    }
    t.earlyToTank = 0.4f;
    t.earlyLowpassHz = 6000.0f;
    t.earlyFieldSmooth = 0.3f;
    t.earlyFieldDiffusion = 0.5f;
    t.earlyFieldToTankGain = 0.2f;
    t.densityAmount = 0.5f;
    t.densityFeedback = 0.5f;
    t.injectAmount = 0.5f;
    t.injectSpanMs = 40.0f;
    t.inputShelfDb = 3.0f;
    t.inputShelfHighPassHz = 20.0f;
    t.driftMs = 0.5f;
    t.tapWobbleMs = 0.3f;
    t.tapJumpMs = 0.2f;
    t.extraDampOn = true;
    t.extraDampCoef = 0.6f;
    t.dampingPoles = 2;
    t.dampingAmount = 0.8f;
    t.extraDelayMs = 20.0f;
    t.postAllpassAmount = 0.5f;
    t.tankQuantum = 1.0e-6f;
    t.directTapMs = 5.0f;
    t.directTapGain = 0.2f;
    t.preDelayOffsetMs = 20.0f;
    t.preDelayOffsetMix = 0.6f;
    t.outputShelfDb = -3.0f;
    t.wallHz = 8300.0f;
    t.wallPeakDb = 6.0f;
    t.wallPeakHz = 8000.0f;
    t.wallOrder = 8;
    t.wallPeakQ = 0.8f;
    t.lowCutHz = 30.0f;
    t.width = 1.2f;
    t.sideBassGain = 0.7f;
    t.gateThresholdDb = -70.0f;
    t.gateRatio = 2.0f;
    t.gateHoldMs = 5.0f;
    t.tapBurstMs = 3.0f;
    t.tapBurstCount = 16;
}

// After prepare: the early-field table and the output biquad.
inline void buildEverythingAfterPrepare (orv::ReverbTank& t)
{
    // Starts the early-field count at zero before the calls that fill the table.
    t.earlyFieldCount = 0;
    t.mirrorInjectionEchoes (0.5f, 1.0f);
    t.generateEarlyField (0.7f, 150.0f, 20, -6.0f);
    // Every third entry (0, 3, 6 and so on) gets a low-pass share of 0.5.
    for (int k = 0; k < t.earlyFieldCount; k += 3)
        t.earlyField[k].lowpassShare = 0.5f;
    // RBJ second-order high-pass at 25 Hz with Q = 1/sqrt 2, so alpha = sin w / (2Q) = sin w /
    // sqrt 2. At 48 kHz w is about 0.00327 rad. Coefficients are divided by a0 = 1 + alpha and
    // stored as b0, b1, b2, a1, a2.
    const double w = orv::kTwoPi * 25.0 / t.sampleRate;
    const double alpha = std::sin (w) / std::sqrt (2.0);
    const double n = 1.0 + alpha;
    t.outputBiquadOn = 25.0f;
    t.outputBiquad[0] = static_cast<float> ((1.0 + std::cos (w)) / 2.0 / n);
    t.outputBiquad[1] = static_cast<float> (-(1.0 + std::cos (w)) / n);
    t.outputBiquad[2] = t.outputBiquad[0];
    t.outputBiquad[3] = static_cast<float> (-2.0 * std::cos (w) / n);
    t.outputBiquad[4] = static_cast<float> ((1.0 - alpha) / n);
}
} // namespace tanktest
