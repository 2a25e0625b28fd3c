// Twin-delay engine: taps, limits, interpolation modes, damping, routings,
// modulation, allocation and robustness.
#include "AllocationCounter.h"
#include "dsp/TwinDelay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr float kGain = 2.9174f; // the make-up gain, written out independently of the engine

// Deterministic white noise in [-0.5, 0.5].
struct Noise
{
    // Fixed seed, so every Noise instance yields the same sequence.
    std::uint32_t state = 0x1234567u;
    float next()
    {
        // A 32-bit linear congruential step; the multiply and add wrap modulo 2^32.
        state = state * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^24 lie in [0, 1), and subtracting 0.5 centres them.
        return static_cast<float> (state >> 8) / 16777216.0f - 0.5f;
    }
};

// The engine is about 3 MB at 48 kHz: keep it off the stack.
std::unique_ptr<orv::TwinDelay> makeDelay() { return std::make_unique<orv::TwinDelay>(); }

// Left and right outputs of one run, each as long as the input.
struct Stereo
{
    std::vector<float> l, r;
};

// Feeds the engine one sample pair at a time; inR must be at least as long as inL.
Stereo run (orv::TwinDelay& t, const std::vector<float>& inL, const std::vector<float>& inR)
{
    Stereo out { std::vector<float> (inL.size()), std::vector<float> (inL.size()) };
    for (std::size_t n = 0; n < inL.size(); ++n)
        t.process (inL[n], inR[n], out.l[n], out.r[n]);
    return out;
}

// Modulators as the voicing seeds them: distinct seeds, hold and smoothing from a rate.
void seedModulators (orv::TwinDelay& t, double rateHz, float depthSamples)
{
    const std::uint32_t seeds[4] = { 1000, 8919, 16838, 24757 };
    for (int k = 0; k < 4; ++k)
    {
        auto& w = t.wander[k];
        w.rngState = seeds[k];
        // The hold is one modulator period in samples, for example 48000 / 3 Hz = 16000.
        w.holdSamples = static_cast<int> (t.sampleRate / rateHz);
        w.countdown = 0;
        w.smoothA = w.smoothB = w.target = 0.0f;
        // A one-pole with time constant 0.35/rate seconds. At 3 Hz that is 0.1167 s, or 5600
        // samples, so the coefficient is 1 − e^(−1/5600) ≈ 1.79e-4.
        w.smoothCoef = static_cast<float> (1.0 - std::exp (-1.0 / ((0.35 / rateHz) * t.sampleRate)));
    }
    // A depth of 0 leaves every tap unmodulated.
    t.modDepthSamples = depthSamples;
}

// Independent model of the unmodulated engine at integer delays (>= 3, so both read modes are
// exact): lines as write histories, a tap of D samples is the value written D samples ago.
struct Settings
{
    // Integer delays in samples, taps 0..3.
    int delay[4];
    float level[4];
    float fb[4];
    float damp[2]; // one-pole coefficients, 1 = off
    // Pan of taps 0 and 1: 0 sends everything left, 1 everything right.
    float pan[2];
    float dry[2];
    // 1 selects cross routing; any other value selects normal routing.
    int routing;
    float cross;
};

// Each line's history is indexed by absolute sample time, so a tap D samples long reads hist[i −
// D] and is 0 before the line has D samples. All taps are read before any line is written, as in
// the engine.
Stereo reference (const Settings& s, const std::vector<float>& inL, const std::vector<float>& inR)
{
    const std::size_t n = inL.size();
    std::vector<float> hist[4];
    for (auto& h : hist)
        h.assign (n, 0.0f);
    float state[2] = { 0.0f, 0.0f };
    Stereo out { std::vector<float> (n), std::vector<float> (n) };
    for (std::size_t i = 0; i < n; ++i)
    {
        float t[4];
        for (int k = 0; k < 4; ++k)
            t[k] = i >= static_cast<std::size_t> (s.delay[k]) ? hist[k][i - static_cast<std::size_t> (s.delay[k])] : 0.0f;
        for (int k = 0; k < 2; ++k)
            if (s.damp[k] < 1.0f)
                t[k] = state[k] = state[k] + s.damp[k] * (t[k] - state[k]);
        if (s.routing == 1)
        {
            hist[0][i] = inL[i] + s.fb[0] * t[0];
            hist[1][i] = inR[i] + s.fb[1] * t[1];
            // Cross routing: each second line feeds back the other second line's tap, and main tap
            // 1 is split 0.32 / 0.68 between them.
            hist[2][i] = inL[i] + s.fb[3] * t[3] + 0.32f * s.cross * t[1];
            hist[3][i] = inR[i] + s.fb[2] * t[2] + 0.68f * s.cross * t[1];
        }
        else
        {
            hist[0][i] = inL[i] + s.fb[0] * t[0] + s.fb[3] * t[3];
            hist[1][i] = inR[i] + s.fb[1] * t[1] + s.fb[2] * t[2];
            hist[2][i] = inL[i] + s.fb[3] * t[3];
            hist[3][i] = inR[i] + s.fb[2] * t[2];
        }
        const float a = s.level[0] * t[0], b = s.level[1] * t[1];
        // Tap 2 reaches only the left output and tap 3 only the right, while taps 0 and 1 are
        // split by pan, with the left share being 1 − pan.
        out.l[i] = kGain * (s.level[2] * t[2] + (1.0f - s.pan[0]) * a + (1.0f - s.pan[1]) * b) + s.dry[0] * inL[i];
        out.r[i] = kGain * (s.level[3] * t[3] + s.pan[0] * a + s.pan[1] * b) + s.dry[1] * inR[i];
    }
    return out;
}

// Writes delaySamples directly instead of delayMs, so it must come after prepare, which derives
// delaySamples and would overwrite them.
void apply (orv::TwinDelay& t, const Settings& s)
{
    for (int k = 0; k < 4; ++k)
    {
        t.delaySamples[k] = static_cast<float> (s.delay[k]);
        t.tapLevel[k] = s.level[k];
        t.feedback[k] = s.fb[k];
    }
    for (int k = 0; k < 2; ++k)
    {
        t.dampCoef[k] = s.damp[k];
        t.pan[k] = s.pan[k];
        t.dryLevel[k] = s.dry[k];
    }
    t.routing = s.routing;
    t.crossAmount = s.cross;
}

// The tolerance is 1e-5 relative, with a floor of 1e-5 near zero; an ASSERT leaves this helper at
// the first mismatch.
void expectMatches (const Stereo& got, const Stereo& want)
{
    for (std::size_t i = 0; i < want.l.size(); ++i)
    {
        ASSERT_NEAR (got.l[i], want.l[i], 1e-5f * (1.0f + std::abs (want.l[i]))) << "sample " << i;
        ASSERT_NEAR (got.r[i], want.r[i], 1e-5f * (1.0f + std::abs (want.r[i]))) << "sample " << i;
    }
}
} // namespace

TEST (TwinDelay, ConstructedDefaults)
{
    auto t = makeDelay();
    EXPECT_EQ (t->sampleRate, 48000.0);
    EXPECT_FALSE (t->linearInterpolation);
    // Before prepare every line holds only 8 samples.
    EXPECT_EQ (t->lineLength, 8);
    for (const auto& line : t->lines)
        EXPECT_EQ (line.size(), 8);
    EXPECT_EQ (t->delayMs[3], 400.0f);
    // 100 ms at the default 48 kHz is 4800 samples, and 400 ms is 19200.
    EXPECT_EQ (t->delaySamples[0], 4800.0f);
    EXPECT_EQ (t->delaySamples[3], 19200.0f);
    EXPECT_EQ (t->dampCoef[0], 1.0f);
    EXPECT_EQ (t->pan[0], 0.0f);
    EXPECT_EQ (t->pan[1], 1.0f);
    EXPECT_EQ (t->timeScale, 1.0f);
    EXPECT_EQ (t->modDepthSamples, 0.0f);
    for (const auto& w : t->wander)
    {
        EXPECT_EQ (w.rngState, 1u);
        EXPECT_EQ (w.holdSamples, 4800);
        EXPECT_EQ (w.smoothCoef, 0.01f);
    }
}

// Unprepared, the lines are 8 samples long while the delays are thousands, so this checks that
// reads are confined to the line and feedback of 0.9 stays finite.
TEST (TwinDelay, ProcessBeforePrepareStaysFinite)
{
    for (bool linear : { false, true })
    {
        auto t = makeDelay();
        t->linearInterpolation = linear;
        t->feedback[0] = t->feedback[1] = 0.9f;
        seedModulators (*t, 2.0, 3.0f);
        Noise noise;
        for (int i = 0; i < 1000; ++i)
        {
            float l, r;
            t->process (noise.next(), noise.next(), l, r);
            ASSERT_TRUE (std::isfinite (l) && std::isfinite (r));
        }
        // The write index wraps at the 8-sample line: 1000 mod 8 = 0.
        EXPECT_EQ (t->writeIndex, 1000 % 8);
    }
}

TEST (TwinDelay, PrepareSizesLinesAndDerivesDelays)
{
    auto t = makeDelay();
    t->delayMs[0] = 10.0f;
    t->delayMs[1] = 20.0f;
    t->delayMs[2] = 5000.0f; // over four seconds
    t->delayMs[3] = 0.0f;
    t->timeScale = 1.5f;
    t->fineSamples[0] = 2.0f;
    t->fineSamples[1] = -3.0f;
    t->prepare (kRate);
    // The length follows the four-second limit: 4 × 48000 + 64 = 192064, even with a 5000 ms
    // request.
    EXPECT_EQ (t->lineLength, 192064);
    for (const auto& line : t->lines)
    {
        EXPECT_EQ (line.size(), 192064);
        EXPECT_EQ (line.writeIndex, 0);
    }
    EXPECT_FLOAT_EQ (t->delaySamples[0], 1.5f * 480.0f + 2.0f);
    EXPECT_FLOAT_EQ (t->delaySamples[1], 1.5f * 960.0f - 3.0f);
    // 5000 ms × 1.5 would be 360000 samples, which is capped at lineLength − 2.
    EXPECT_EQ (t->delaySamples[2], 192062.0f); // lineLength - 2
    EXPECT_EQ (t->delaySamples[3], 1.0f);      // -3 raised to 1

    // deriveDelaySamples recomputes exactly what prepare did.
    t->timeScale = 0.0f;
    t->fineSamples[0] = 2000.0f;
    t->fineSamples[1] = -2000.0f;
    // With timeScale 0 only the fine offsets remain: +2000 is kept and −2000 is raised to 1.
    t->deriveDelaySamples();
    EXPECT_EQ (t->delaySamples[0], 2000.0f);
    EXPECT_EQ (t->delaySamples[1], 1.0f);
    EXPECT_EQ (t->delaySamples[2], 2000.0f);
    EXPECT_EQ (t->delaySamples[3], 1.0f);
    t->fineSamples[1] = 1.5f; // at least 1, not rounded
    t->deriveDelaySamples();
    EXPECT_EQ (t->delaySamples[1], 1.5f);

    // A new rate resizes the lines (4 × 44100 + 64) and derives the delays again from the same
    // settings.
    t->prepare (44100.0);
    EXPECT_EQ (t->lineLength, 176464);
    EXPECT_EQ (t->delaySamples[0], 2000.0f);
}

// Taps only: out = dry·in + 2.9174 × (levelled, panned taps), checked on an impulse by hand.
TEST (TwinDelay, TapsOnlyImpulse)
{
    for (bool linear : { false, true })
    {
        SCOPED_TRACE (linear ? "linear" : "cubic");
        auto t = makeDelay();
        t->linearInterpolation = linear;
        t->delayMs[0] = 1.0f; // 48 samples
        t->delayMs[1] = 2.0f; // 96
        t->delayMs[2] = 3.0f; // 144
        t->delayMs[3] = 4.0f; // 192
        t->tapLevel[0] = 0.9f;
        t->tapLevel[1] = 0.7f;
        t->tapLevel[2] = 0.5f;
        t->tapLevel[3] = 0.3f;
        t->pan[0] = 0.25f;
        t->pan[1] = 0.6f;
        t->dryLevel[0] = 0.5f;
        t->dryLevel[1] = 0.125f;
        t->prepare (kRate);
        ASSERT_EQ (t->delaySamples[0], 48.0f);
        ASSERT_EQ (t->delaySamples[3], 192.0f);

        // Unequal impulses on the two inputs show which input reaches which tap.
        const float impL = 1.0f, impR = -0.8f;
        std::vector<float> inL (300, 0.0f), inR (300, 0.0f);
        inL[0] = impL;
        inR[0] = impR;
        const auto out = run (*t, inL, inR);

        std::vector<float> wantL (300, 0.0f), wantR (300, 0.0f);
        wantL[0] = 0.5f * impL;
        wantR[0] = 0.125f * impR;
        // Pan 0.25 puts 75 % of tap 0 on the left and 25 % on the right.
        wantL[48] = kGain * 0.75f * 0.9f * impL; // tap 0 (left input), 75 % left
        wantR[48] = kGain * 0.25f * 0.9f * impL;
        wantL[96] = kGain * 0.4f * 0.7f * impR; // tap 1 (right input), 40 % left
        wantR[96] = kGain * 0.6f * 0.7f * impR;
        wantL[144] = kGain * 0.5f * impL; // tap 2: left only
        wantR[192] = kGain * 0.3f * impR; // tap 3: right only
        for (std::size_t n = 0; n < 300; ++n)
        {
            ASSERT_NEAR (out.l[n], wantL[n], 1e-6f) << "sample " << n;
            ASSERT_NEAR (out.r[n], wantR[n], 1e-6f) << "sample " << n;
        }
    }
}

TEST (TwinDelay, DelayOverFourSecondsIsLimitedToLineLengthMinusTwo)
{
    auto t = makeDelay();
    t->delayMs[0] = 4500.0f;
    t->tapLevel[1] = t->tapLevel[2] = t->tapLevel[3] = 0.0f;
    t->prepare (kRate);
    // 192062 for 48 kHz.
    const int limit = t->lineLength - 2;
    ASSERT_EQ (t->delaySamples[0], static_cast<float> (limit));

    float l = 0.0f, r = 0.0f;
    // Running two samples past the limit shows that the impulse appears only once and exactly at
    // the limit.
    for (int n = 0; n <= limit + 2; ++n)
    {
        t->process (n == 0 ? 1.0f : 0.0f, 0.0f, l, r);
        if (n == limit)
            EXPECT_NEAR (l, kGain, 1e-6f);
        else
            ASSERT_EQ (l, 0.0f) << "sample " << n;
    }
}

// Cubic mode reads a 2.2-sample delay as exactly 3 back; linear mode goes 20 % from 2 to 3 back.
TEST (TwinDelay, ShortDelayReadsPerInterpolationMode)
{
    auto t = makeDelay();
    t->prepare (kRate);
    std::vector<float> written;
    for (int n = 0; n < 20; ++n)
    {
        // A sine plus a ramp gives each history sample a distinct value, so a read from the wrong
        // position cannot match.
        const float x = std::sin (0.7f * static_cast<float> (n)) + 0.1f * static_cast<float> (n);
        written.push_back (x);
        float l, r;
        t->process (x, -x, l, r);
    }
    const auto back = [&] (int d) { return written[written.size() - static_cast<std::size_t> (d)]; };

    t->linearInterpolation = false;
    EXPECT_EQ (t->readLine (0, 2.2f), back (3));
    EXPECT_EQ (t->readLine (2, 2.2f), back (3));
    EXPECT_EQ (t->readLine (1, 2.2f), -back (3));
    // Cubic mode raises short delays to 3 samples: both 0.5 and 2.2 read exactly 3 back.
    EXPECT_EQ (t->readLine (0, 0.5f), back (3));
    EXPECT_EQ (t->readLine (0, 7.0f), back (7));

    t->linearInterpolation = true;
    // Linear mode interpolates 20 % of the way from 2 back to 3 back.
    EXPECT_NEAR (t->readLine (0, 2.2f), back (2) + 0.2f * (back (3) - back (2)), 1e-6f);
    EXPECT_NEAR (t->readLine (3, 2.2f), -(back (2) + 0.2f * (back (3) - back (2))), 1e-6f);
    EXPECT_EQ (t->readLine (0, 1.0f), back (1)); // no minimum in linear mode
    EXPECT_EQ (t->readLine (0, 7.0f), back (7));

    // process reads through the same rule: only tap 0, panned left.
    for (bool linear : { false, true })
    {
        auto u = makeDelay();
        u->linearInterpolation = linear;
        u->prepare (kRate);
        u->tapLevel[1] = u->tapLevel[2] = u->tapLevel[3] = 0.0f;
        // Set after prepare so that the derivation in prepare does not replace it.
        u->delaySamples[0] = 2.2f;
        float l = 0.0f, r = 0.0f;
        for (float x : written)
            u->process (x, 0.0f, l, r);
        // The last output read before the last write: the history without its newest sample.
        const float want = linear ? back (3) + 0.2f * (back (4) - back (3)) : back (4);
        EXPECT_NEAR (l, kGain * want, 1e-5f) << (linear ? "linear" : "cubic");
    }
}

TEST (TwinDelay, DampingOffAtZeroAndAtOrAboveTwentyKilohertz)
{
    // A cutoff of zero or below, or of 20 kHz and above, returns 1, meaning no damping.
    EXPECT_EQ (orv::TwinDelay::dampCoefficient (0.0f, kRate), 1.0f);
    EXPECT_EQ (orv::TwinDelay::dampCoefficient (-10.0f, kRate), 1.0f);
    EXPECT_EQ (orv::TwinDelay::dampCoefficient (20000.0f, kRate), 1.0f);
    EXPECT_EQ (orv::TwinDelay::dampCoefficient (30000.0f, kRate), 1.0f);
    const double pi = 3.14159265358979323846;
    // 2π·1000/48000 ≈ 0.1309, so the coefficient is 1 − e^−0.1309 ≈ 0.1227.
    EXPECT_NEAR (orv::TwinDelay::dampCoefficient (1000.0f, kRate), 1.0 - std::exp (-2.0 * pi * 1000.0 / kRate), 1e-7);
    EXPECT_NEAR (orv::TwinDelay::dampCoefficient (19999.0f, kRate), 1.0 - std::exp (-2.0 * pi * 19999.0 / kRate), 1e-7);

    for (float hz : { 0.0f, 20000.0f, 25000.0f, 1000.0f })
    {
        SCOPED_TRACE (hz);
        auto t = makeDelay();
        t->dampHz[0] = hz;
        t->dampHz[1] = hz;
        t->delayMs[0] = 1.0f;
        t->delayMs[1] = 1.0f;
        // Taps 2 and 3 are silenced, so only the damped main taps are heard.
        t->tapLevel[2] = t->tapLevel[3] = 0.0f;
        t->prepare (kRate);
        const float coef = hz > 0.0f && hz < 20000.0f ? static_cast<float> (1.0 - std::exp (-2.0 * pi * hz / kRate)) : 1.0f;
        EXPECT_FLOAT_EQ (t->dampCoef[0], coef);
        EXPECT_FLOAT_EQ (t->dampCoef[1], coef);
        float l = 0.0f, r = 0.0f;
        for (int n = 0; n <= 49; ++n)
        {
            t->process (n == 0 ? 1.0f : 0.0f, n == 0 ? 1.0f : 0.0f, l, r);
            if (n == 48)
            {
                // Starting from zero state, a unit impulse gives coef on its first step.
                EXPECT_NEAR (l, kGain * coef, 1e-6f); // the one-pole's first step
                EXPECT_NEAR (r, kGain * coef, 1e-6f);
            }
        }
        // Undamped, the impulse is gone one sample later; damped, the low-pass rings on.
        if (coef == 1.0f)
            EXPECT_EQ (l, 0.0f);
        else
            EXPECT_NEAR (l, kGain * coef * (1.0f - coef), 1e-6f);
    }
}

// Cross routing: t1 reaches line 2 with 0.32·crossAmount and line 3 with 0.68·crossAmount.
TEST (TwinDelay, CrossRoutingFeedsTheRightMainTapIntoBothSecondLines)
{
    for (int routing : { 1, 0 })
    {
        SCOPED_TRACE (routing);
        auto t = makeDelay();
        t->prepare (kRate);
        t->routing = routing;
        t->crossAmount = 0.5f;
        t->delaySamples[0] = 40.0f;
        t->delaySamples[1] = 50.0f;
        t->delaySamples[2] = 70.0f;
        t->delaySamples[3] = 90.0f;
        // Main taps are muted, but their lines still run and feed the cross paths.
        t->tapLevel[0] = t->tapLevel[1] = 0.0f; // observe the second taps only
        std::vector<float> inL (200, 0.0f), inR (200, 0.0f);
        inR[0] = 1.0f;
        const auto out = run (*t, inL, inR);
        for (std::size_t n = 0; n < 200; ++n)
        {
            float wantL = 0.0f, wantR = 0.0f;
            if (n == 90)
                wantR = kGain; // the input through tap 3
            if (routing == 1 && n == 50 + 70)
                wantL = kGain * 0.32f * 0.5f;
            if (routing == 1 && n == 50 + 90)
                wantR = kGain * 0.68f * 0.5f;
            ASSERT_NEAR (out.l[n], wantL, 1e-6f) << "sample " << n;
            ASSERT_NEAR (out.r[n], wantR, 1e-6f) << "sample " << n;
        }
    }
}

// Normal routing: line 0 ← inL + fb0·t0 + fb3·t3, line 1 ← inR + fb1·t1 + fb2·t2,
// line 2 ← inL + fb3·t3, line 3 ← inR + fb2·t2; checked on an impulse by hand.
TEST (TwinDelay, NormalRoutingCrossCouplesTheSecondTapsIntoTheMainLines)
{
    auto t = makeDelay();
    t->prepare (kRate);
    t->delaySamples[0] = 11.0f;
    t->delaySamples[1] = 13.0f;
    t->delaySamples[2] = 17.0f;
    t->delaySamples[3] = 19.0f;
    t->feedback[2] = 0.5f;  // t2 -> lines 1 and 3
    t->feedback[3] = -0.25f; // t3 -> lines 0 and 2
    t->pan[0] = 0.0f;       // tap 0 left
    t->pan[1] = 1.0f;       // tap 1 right
    // Left impulse: t2 = 1 at 17, then 0.5 into line 1 (t1 at 30) and line 3 (t3 at 36),
    // then t3 feeds -0.125 into line 0 (t0 at 47) and line 2 (t2 at 53).
    std::vector<float> inL (60, 0.0f), inR (60, 0.0f);
    inL[0] = 1.0f;
    // The right input stays silent, so every arrival traces back to the left impulse.
    const auto out = run (*t, inL, inR);
    std::vector<float> wantL (60, 0.0f), wantR (60, 0.0f);
    wantL[11] = kGain;          // t0: the input
    wantL[17] = kGain;          // t2: the input
    wantR[30] = kGain * 0.5f;   // t1 = fb2·t2
    wantR[36] = kGain * 0.5f;   // t3 = fb2·t2
    wantL[47] = kGain * -0.125f; // t0 = fb3·t3
    wantL[53] = kGain * -0.125f; // t2 = fb3·t3
    for (std::size_t n = 0; n < 60; ++n)
    {
        ASSERT_NEAR (out.l[n], wantL[n], 1e-6f) << "sample " << n;
        ASSERT_NEAR (out.r[n], wantR[n], 1e-6f) << "sample " << n;
    }
}

// Every setting at once against the independent model, both routings and both read modes.
TEST (TwinDelay, MatchesIndependentModelOnNoise)
{
    // About 0.279 for 2500 Hz, used on tap 0 only, while tap 1 stays undamped.
    const float coef = static_cast<float> (1.0 - std::exp (-2.0 * 3.14159265358979323846 * 2500.0 / kRate));
    for (int routing : { 0, 1 })
        for (bool linear : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "routing " << routing << (linear ? " linear" : " cubic"));
            // The delays of 37 samples and more are integers, so both read modes are exact and the
            // model needs no interpolation.
            const Settings s { { 37, 53, 71, 89 },   { 0.9f, 0.6f, 0.8f, 0.4f }, { 0.7f, -0.6f, 0.5f, -0.8f },
                               { coef, 1.0f },        { 0.3f, 0.85f },            { 0.5f, 0.25f },
                               routing,               0.75f };
            auto t = makeDelay();
            t->linearInterpolation = linear;
            t->prepare (kRate);
            apply (*t, s);
            Noise noise;
            std::vector<float> inL (20000), inR (20000);
            for (std::size_t i = 0; i < inL.size(); ++i)
            {
                inL[i] = noise.next();
                inR[i] = noise.next();
            }
            // 20000 samples of noise through every level, feedback, pan, dry and damping at once.
            expectMatches (run (*t, inL, inR), reference (s, inL, inR));
        }
}

TEST (TwinDelay, ModulationMovesTheTapsAndStaysFinite)
{
    for (bool linear : { false, true })
    {
        SCOPED_TRACE (linear ? "linear" : "cubic");
        Noise noise;
        std::vector<float> inL (48000), inR (48000);
        for (std::size_t i = 0; i < inL.size(); ++i)
        {
            inL[i] = noise.next();
            inR[i] = noise.next();
        }
        // Both renders use the same input and settings, so any difference comes from the
        // modulation depth alone.
        const auto render = [&] (float depth) {
            auto t = makeDelay();
            t->linearInterpolation = linear;
            t->feedback[0] = t->feedback[1] = 0.5f;
            t->prepare (kRate);
            seedModulators (*t, 3.0, depth);
            return run (*t, inL, inR);
        };
        const auto still = render (0.0f);
        const auto moving = render (24.0f);
        float diff = 0.0f;
        for (std::size_t i = 0; i < still.l.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (moving.l[i]) && std::isfinite (moving.r[i]));
            diff = std::max ({ diff, std::abs (moving.l[i] - still.l[i]), std::abs (moving.r[i] - still.r[i]) });
        }
        // A peak difference above 0.05 shows that the taps move, not just that output is produced.
        EXPECT_GT (diff, 0.05f);
    }

    // Modulation around the shortest and the longest delay stays inside the line.
    auto t = makeDelay();
    t->prepare (kRate);
    // A depth of 500 samples around delays of 1 and lineLength − 2 pushes reads past both ends
    // unless the delay is clamped.
    seedModulators (*t, 10.0, 500.0f);
    t->delaySamples[0] = t->delaySamples[1] = 1.0f;
    t->delaySamples[2] = t->delaySamples[3] = static_cast<float> (t->lineLength - 2);
    t->feedback[0] = t->feedback[1] = 0.9f;
    Noise noise;
    for (int i = 0; i < 100000; ++i)
    {
        float l, r;
        t->process (noise.next(), noise.next(), l, r);
        ASSERT_TRUE (std::isfinite (l) && std::isfinite (r));
    }
}

// Each modulator steps once per sample; the moved delay is limited to [1, lineLength - 2].
TEST (TwinDelay, ModulatedDelayIsLimitedToTheLine)
{
    for (bool linear : { false, true })
    {
        SCOPED_TRACE (linear ? "linear" : "cubic");
        auto t = makeDelay();
        t->linearInterpolation = linear;
        t->tapLevel[0] = t->tapLevel[1] = t->tapLevel[3] = 0.0f; // tap 2 alone, on the left
        t->prepare (kRate);
        Noise noise;
        float l = 0.0f, r = 0.0f;
        // One full line of noise first, so every read position holds written data.
        for (int i = 0; i < t->lineLength; ++i)
            t->process (noise.next(), noise.next(), l, r);

        const float maxDelay = static_cast<float> (t->lineLength - 2);
        for (int k = 0; k < 4; ++k)
        {
            t->wander[k].rngState = 77u + 1000u * static_cast<std::uint32_t> (k);
            t->wander[k].holdSamples = 10;
            t->wander[k].smoothCoef = 1.0f; // the output jumps to each new target
            // Delays start mid-line, so the swing can reach both limits.
            t->delaySamples[k] = 0.5f * maxDelay;
        }
        // A depth as large as the line drives the moved delay past both ends often, which the two
        // counters confirm.
        t->modDepthSamples = static_cast<float> (t->lineLength);
        int atMin = 0, atMax = 0;
        for (int i = 0; i < 2000; ++i)
        {
            // Stepping a copy predicts the value process will draw this sample without advancing
            // the real modulator.
            orv::WanderMod probe = t->wander[2];
            float d = t->delaySamples[2] + probe.step() * t->modDepthSamples;
            d = std::min (d, maxDelay);
            d = std::max (d, 1.0f);
            atMin += d == 1.0f;
            atMax += d == maxDelay;
            // Read before process, because process reads its taps before writing; equality must
            // then be exact, bit for bit.
            const float want = kGain * t->readLine (2, d);
            t->process (noise.next(), noise.next(), l, r);
            ASSERT_EQ (l, want) << "sample " << i;
        }
        EXPECT_GT (atMin, 0);
        EXPECT_GT (atMax, 0);
    }
}

TEST (TwinDelay, ProcessAndDerivingDoNotAllocateAfterPrepare)
{
    auto t = makeDelay();
    t->dampHz[0] = 3000.0f;
    t->prepare (kRate);
    // Modulators running at 40 samples depth, so the modulated read paths are also covered.
    seedModulators (*t, 1.5, 40.0f);
    Noise noise;
    float sink = 0.0f;
    const long long before = testsupport::allocationsOnThisThread();
    for (int i = 0; i < 96000; ++i)
    {
        float l, r;
        t->process (noise.next(), noise.next(), l, r);
        sink += l + r;
        // Halfway through, routing, read mode, delays and damping change mid-stream; none of these
        // may allocate.
        if (i == 48000)
        {
            t->routing = 1;
            t->crossAmount = 0.8f;
            t->linearInterpolation = true;
            t->delayMs[2] = 700.0f;
            t->timeScale = 2.0f;
            t->deriveDelaySamples();
            t->dampCoef[1] = orv::TwinDelay::dampCoefficient (500.0f, t->sampleRate);
        }
    }
    const long long after = testsupport::allocationsOnThisThread();
    EXPECT_EQ (after - before, 0);
    // Summing the outputs keeps them used and also checks they stayed finite.
    EXPECT_TRUE (std::isfinite (sink));
}

// Extreme settings over ten seconds of noise: finite, and within the bound of the feedback
// matrix for exact reads (taps of the self-looped lines at most 0.5 / 0.05 = 10, the lines they
// feed at most (0.5 + 0.95 · 10) / 0.05 = 200, so |out| ≤ 2.9174 · 410 + 0.5 < 1200); the
// interpolated, modulated reads stay far inside it (peaks below 200 here).
TEST (TwinDelay, ExtremeSettingsStayFiniteAndBounded)
{
    struct Case
    {
        const char* name;
        float fb;
        float timeScale;
        float fine;
        float delayMs;
        int routing;
        float depth;
        float dampHz;
    };
    const Case cases[] = {
        { "fb +0.95, short", 0.95f, 1.0f, 0.0f, 0.0f, 0, 0.0f, 0.0f },
        { "fb -0.95, short", -0.95f, 1.0f, 0.0f, 0.0f, 0, 0.0f, 0.0f },
        { "fb +0.95, cross", 0.95f, 1.0f, 0.0f, 5.0f, 1, 0.0f, 0.0f },
        { "fb -0.95, cross, modulated", -0.95f, 1.0f, 0.0f, 3.0f, 1, 30.0f, 0.0f },
        { "scale 20", 0.95f, 20.0f, 0.0f, 4000.0f, 0, 50.0f, 0.0f },
        { "scale 0, fine +2000", 0.95f, 0.0f, 2000.0f, 1000.0f, 0, 10.0f, 800.0f },
        { "scale 0, fine -2000", -0.95f, 0.0f, -2000.0f, 1000.0f, 1, 10.0f, 800.0f },
        { "minimum, modulated", 0.95f, 1.0f, -2000.0f, 0.0f, 0, 200.0f, 19000.0f },
    };
    for (const auto& c : cases)
        for (bool linear : { false, true })
        {
            SCOPED_TRACE (testing::Message() << c.name << (linear ? " linear" : " cubic"));
            auto t = makeDelay();
            t->linearInterpolation = linear;
            for (int k = 0; k < 4; ++k)
            {
                t->feedback[k] = c.fb;
                // Lines get 1.0, 1.1, 1.2 and 1.3 times the base delay, so no two are equal.
                t->delayMs[k] = c.delayMs * (1.0f + 0.1f * static_cast<float> (k));
            }
            t->timeScale = c.timeScale;
            t->fineSamples[0] = c.fine;
            t->fineSamples[1] = -c.fine;
            t->dampHz[0] = t->dampHz[1] = c.dampHz;
            t->routing = c.routing;
            t->crossAmount = 1.0f;
            t->dryLevel[0] = t->dryLevel[1] = 1.0f;
            t->pan[0] = 0.5f;
            t->prepare (kRate);
            seedModulators (*t, 5.0, c.depth);
            Noise noise;
            float peak = 0.0f;
            // 480000 samples is ten seconds at 48 kHz.
            for (int i = 0; i < 480000; ++i)
            {
                float l, r;
                t->process (noise.next(), noise.next(), l, r);
                // FAIL ends the case at the first non-finite sample instead of reporting
                // thousands.
                if (! (std::isfinite (l) && std::isfinite (r)))
                    FAIL() << "non-finite at sample " << i;
                peak = std::max ({ peak, std::abs (l), std::abs (r) });
            }
            EXPECT_LT (peak, 1200.0f);
            // A peak above zero shows that signal actually passed through.
            EXPECT_GT (peak, 0.0f);
        }
}

// Blocks of any size give the bits of one sample after another: runs read every tap before the
// run's writes, so a run reaching its own writes (short or swinging delays) would differ here.
TEST (TwinDelay, BlocksGiveTheBitsOfSampleBySample)
{
    struct Case
    {
        const char* name;
        bool linear;
        int routing;
        float delays[4];
        // Zero depth leaves all four modulators still.
        float depth;      // modulation in samples, 0 = none
        float damp;       // both main taps' coefficient, 1 = off
        bool silentSecond; // second lines' levels and feedbacks 0 (not read)
    };
    const Case cases[] = {
        { "long, still", false, 0, { 4800.0f, 7200.5f, 3000.25f, 9000.0f }, 0.0f, 1.0f, false },
        { "long, moving", false, 0, { 4800.0f, 7200.5f, 3000.25f, 9000.0f }, 40.0f, 0.3f, false },
        { "cross, moving", false, 1, { 2400.0f, 1200.0f, 600.0f, 300.0f }, 12.0f, 0.7f, false },
        { "linear, moving", true, 0, { 2000.0f, 2100.0f, 90.0f, 95.5f }, 30.0f, 1.0f, false },
        { "short delays", false, 0, { 1.0f, 2.5f, 3.0f, 7.75f }, 0.0f, 1.0f, false },
        { "short, linear, moving", true, 1, { 1.0f, 4.0f, 20.0f, 66.0f }, 5.0f, 0.5f, false },
        { "swing past the run", false, 0, { 70.0f, 80.0f, 90.0f, 100.0f }, 60.0f, 1.0f, false },
        { "unheard second lines", false, 0, { 4800.0f, 4900.0f, 1.0f, 1.0f }, 8.0f, 1.0f, true },
    };
    // Block sizes of 1, odd, powers of two and one past, so runs split at many positions. 24000 is
    // not a multiple of 7, 64 and others, so the last block is short; for 7 it holds 4 samples.
    const int blockSizes[] = { 1, 2, 7, 64, 65, 300, 1024 };
    constexpr int kSamples = 24000;
    Noise noise;
    std::vector<float> inL (kSamples), inR (kSamples);
    for (int i = 0; i < kSamples; ++i)
    {
        inL[static_cast<std::size_t> (i)] = noise.next();
        inR[static_cast<std::size_t> (i)] = noise.next();
    }
    for (const auto& c : cases)
    {
        // Builds identical engines, so the only difference between the reference and each blocked
        // run is how samples are grouped.
        const auto make = [&c] {
            auto t = makeDelay();
            t->linearInterpolation = c.linear;
            t->prepare (kRate);
            seedModulators (*t, 4.0, c.depth);
            for (int k = 0; k < 4; ++k)
            {
                t->delaySamples[k] = c.delays[k];
                // Levels 0.5, 0.6, 0.7 and 0.8, unless the second lines are silenced.
                t->tapLevel[k] = c.silentSecond && k >= 2 ? 0.0f : 0.5f + 0.1f * static_cast<float> (k);
                t->feedback[k] = c.silentSecond && k >= 2 ? 0.0f : 0.3f;
            }
            t->dampCoef[0] = t->dampCoef[1] = c.damp;
            t->routing = c.routing;
            t->crossAmount = 0.4f;
            t->dryLevel[0] = t->dryLevel[1] = 0.25f;
            t->pan[0] = 0.2f;
            t->pan[1] = 0.9f;
            return t;
        };
        auto reference = make();
        const Stereo want = run (*reference, inL, inR);
        for (int block : blockSizes)
        {
            SCOPED_TRACE (std::string (c.name) + ", block " + std::to_string (block));
            auto t = make();
            Stereo got { std::vector<float> (kSamples), std::vector<float> (kSamples) };
            for (int start = 0; start < kSamples; start += block)
            {
                // The final block takes whatever samples remain.
                const int n = std::min (block, kSamples - start);
                t->processBlock (inL.data() + start, inR.data() + start, got.l.data() + start, got.r.data() + start, n);
            }
            for (int i = 0; i < kSamples; ++i)
            {
                const auto k = static_cast<std::size_t> (i);
                // memcmp compares the bits, so even +0 against −0 counts as a difference.
                ASSERT_EQ (std::memcmp (&got.l[k], &want.l[k], sizeof (float)), 0) << "left sample " << i;
                ASSERT_EQ (std::memcmp (&got.r[k], &want.r[k], sizeof (float)), 0) << "right sample " << i;
            }
            // After all blocks the write position must match the sample-by-sample run.
            EXPECT_EQ (t->writeIndex, reference->writeIndex);
        }
    }
}
