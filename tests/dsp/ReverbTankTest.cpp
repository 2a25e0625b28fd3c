// Tank structure, preparation, copying, clearing and signal flow.
#include "TankTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using tanktest::kRate;
using tanktest::makeTank;
using tanktest::Noise;

namespace
{
struct Stereo
{
    std::vector<float> l, r;
};

// Renders n samples; input(n) gives the input sample.
template <typename Input>
Stereo render (orv::ReverbTank& t, int n, Input input)
{
    Stereo s;
    s.l.resize (static_cast<std::size_t> (n));
    s.r.resize (static_cast<std::size_t> (n));
    for (int i = 0; i < n; ++i)
        t.process (input (i), s.l[static_cast<std::size_t> (i)], s.r[static_cast<std::size_t> (i)]);
    return s;
}

Stereo renderSilence (orv::ReverbTank& t, int n)
{
    return render (t, n, [] (int) { return 0.0f; });
}

Stereo renderImpulse (orv::ReverbTank& t, int n)
{
    return render (t, n, [] (int i) { return i == 0 ? 1.0f : 0.0f; });
}

double energy (const Stereo& s, std::size_t from, std::size_t to)
{
    double e = 0.0;
    for (std::size_t i = from; i < to && i < s.l.size(); ++i)
        e += static_cast<double> (s.l[i]) * s.l[i] + static_cast<double> (s.r[i]) * s.r[i];
    return e;
}

bool identical (const Stereo& a, const Stereo& b)
{
    return a.l == b.l && a.r == b.r;
}

// A tank whose only output is the loop: no early section, dry output tone.
std::unique_ptr<orv::ReverbTank> loopOnlyTank()
{
    auto t = makeTank();
    t->outputToneMix = 1.0f;
    t->prepare (kRate);
    return t;
}
} // namespace

TEST (ReverbTank, ConstructorDefaults)
{
    auto t = makeTank();
    EXPECT_EQ (t->sampleRate, 0.0);
    EXPECT_EQ (t->decaySeconds, 2.4f);
    EXPECT_EQ (t->sizeScale, 1.0f);
    EXPECT_EQ (t->loopGain, 0.5f);
    EXPECT_EQ (t->loopSeconds, 0.725f);
    EXPECT_EQ (t->driftRng, 0x51ED2701u);
    EXPECT_EQ (t->tapModRng, 0x1234ABCDu);
    EXPECT_EQ (t->tapBurstCount, 24);
    EXPECT_EQ (t->gateThresholdDb, -1000.0f);
    EXPECT_EQ (t->wallStages, 4);
    EXPECT_EQ (t->wallOrder, 8);
    EXPECT_EQ (t->wallPeak[0], 1.0f);
    EXPECT_EQ (t->outputBiquad[0], 1.0f);
    EXPECT_TRUE (t->earlyField[0].feedsTank);
    EXPECT_TRUE (t->earlyField[511].feedsTank);
    EXPECT_EQ (t->earlyField[7].gain, 0.0f);
    EXPECT_EQ (t->wander[3].rngState, 1u);
    EXPECT_EQ (t->wander[3].holdSamples, 4800);
    EXPECT_EQ (t->wander[3].smoothCoef, 0.01f);
    EXPECT_EQ (t->preDelayLine.size(), 0);
    EXPECT_EQ (t->tankDelayA[0].size(), 0);
}

TEST (ReverbTank, PrepareSizesEveryBufferAt48k)
{
    auto t = makeTank();
    t->prepare (kRate);
    // Sizes worked out by hand from the buffer table at 48 kHz.
    // 1.3 s, with room for a chunk of input written ahead of its reads.
    EXPECT_EQ (t->preDelayLine.size(), 62400 + 12 + 64);
    EXPECT_EQ (t->inputAllpass[0].line.size(), 392 + 12);   // ceil(391.44)
    EXPECT_EQ (t->inputAllpass[1].line.size(), 308 + 12);   // ceil(307.2)
    EXPECT_EQ (t->inputAllpass[2].line.size(), 965 + 12);   // ceil(964.56)
    EXPECT_EQ (t->inputAllpass[3].line.size(), 719 + 12);   // ceil(718.32)
    EXPECT_EQ (t->earlyAllpass[0].line.size(), 159 + 12);   // ceil(158.88)
    EXPECT_EQ (t->earlyAllpass[3].line.size(), 256 + 12);   // ceil(255.84)
    EXPECT_EQ (t->earlyFieldAllpass[2].line.size(), 240 + 12);
    EXPECT_EQ (t->densityAllpass[5].line.size(), 1488 + 12);
    EXPECT_EQ (t->tankModAllpass[0].line.size(), 5226 + 12); // ceil(5225.76)
    EXPECT_EQ (t->tankModAllpass[1].line.size(), 5797 + 12); // ceil(5796.72)
    EXPECT_EQ (t->tankAllpassB[0].line.size(), 9044 + 12);   // ceil(9043.2)
    EXPECT_EQ (t->tankAllpassB[1].line.size(), 11632 + 12);  // ceil(11631.6)
    EXPECT_EQ (t->tankAllpassC[0].line.size(), 4740 + 12);   // ceil(4739.76)
    EXPECT_EQ (t->tankAllpassD[1].line.size(), 4409 + 12);   // ceil(4408.56)
    EXPECT_EQ (t->postAllpass1[0].line.size(), 3898 + 12);   // ceil(3897.36)
    EXPECT_EQ (t->postAllpass2[1].line.size(), 6025 + 12);   // ceil(6024.24)
    EXPECT_EQ (t->tankDelayA[0].size(), 3600 + 10772 + 4);
    EXPECT_EQ (t->tankDelayA[1].size(), 3600 + 10201 + 4);
    EXPECT_EQ (t->tankDelayB[0].size(), 3600 + 9000 + 4);
    EXPECT_EQ (t->tankDelayB[1].size(), 3600 + 7652 + 4);
    EXPECT_EQ (t->tankDelayC[0].size(), 10800 + 68);
    EXPECT_EQ (t->tankDelayC[1].size(), 12279 + 68);
    EXPECT_EQ (t->preDelayLine.writeIndex, 0);
    EXPECT_EQ (t->tankDelayB[1].writeIndex, 0);
}

TEST (ReverbTank, PreparedTankIsSilent)
{
    auto t = makeTank();
    t->prepare (kRate);
    const auto out = renderSilence (*t, 5000);
    EXPECT_EQ (energy (out, 0, out.l.size()), 0.0);
}

TEST (ReverbTank, ImpulseGivesDecayingTail)
{
    auto t = makeTank();
    t->prepare (kRate);
    const int sr = static_cast<int> (kRate);
    const auto out = renderImpulse (*t, 4 * sr);
    const double e0 = energy (out, 0, sr / 2);
    const double e1 = energy (out, static_cast<std::size_t> (sr), static_cast<std::size_t> (sr) * 3 / 2);
    const double e2 = energy (out, static_cast<std::size_t> (sr) * 3, static_cast<std::size_t> (sr) * 7 / 2);
    EXPECT_GT (e0, 0.0);
    EXPECT_GT (e1, 0.0);
    EXPECT_LT (e1, e0 * 0.1);
    EXPECT_LT (e2, e1 * 0.01);
}

TEST (ReverbTank, EveryOptionalBlockTogetherStaysStable)
{
    auto t = makeTank();
    tanktest::enableEverything (*t);
    t->prepare (kRate);
    tanktest::buildEverythingAfterPrepare (*t);
    EXPECT_TRUE (t->tapBurstOn);
    EXPECT_TRUE (t->wallOn);
    EXPECT_TRUE (t->inputShelfOn);
    EXPECT_TRUE (t->outputShelfOn);
    EXPECT_TRUE (t->earlyLowpassOn);
    EXPECT_GT (t->earlyFieldCount, 0);
    Noise noise;
    const int n = static_cast<int> (kRate) * 3;
    const auto out = render (*t, n, [&] (int i) { return i < n / 3 ? noise.next() : 0.0f; });
    float peak = 0.0f;
    for (std::size_t i = 0; i < out.l.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (out.l[i]) && std::isfinite (out.r[i])) << "sample " << i;
        peak = std::max (peak, std::max (std::fabs (out.l[i]), std::fabs (out.r[i])));
    }
    EXPECT_GT (peak, 0.0f);
    EXPECT_LT (peak, 20.0f);
    EXPECT_LT (energy (out, static_cast<std::size_t> (n) - 4800, static_cast<std::size_t> (n)),
               energy (out, static_cast<std::size_t> (n / 3), static_cast<std::size_t> (n / 3) + 4800));
}

// Blocks are cut into chunks around the early field's 64-sample position refresh; whatever the
// block sizes (and a refresh forced mid-stream, as a new field does), the output is the same bit
// for bit as one sample at a time.
TEST (ReverbTank, BlocksOfAnySizeGiveTheSamplesOfSampleBySample)
{
    auto bySample = makeTank();
    tanktest::enableEverything (*bySample);
    bySample->prepare (kRate);
    tanktest::buildEverythingAfterPrepare (*bySample);
    auto byBlock = makeTank();
    *byBlock = *bySample;

    constexpr int kTotal = 30000;
    constexpr int kFieldRebuildAt = 12345; // not on a chunk boundary of any size below
    Noise noise;
    std::vector<float> in (kTotal);
    for (auto& x : in)
        x = noise.next();

    std::vector<float> refL (kTotal), refR (kTotal), outL (kTotal), outR (kTotal);
    for (int i = 0; i < kTotal; ++i)
    {
        if (i == kFieldRebuildAt)
            bySample->earlyFieldRefresh = 0;
        bySample->process (in[(std::size_t) i], refL[(std::size_t) i], refR[(std::size_t) i]);
    }

    const int sizes[] = { 1, 7, 63, 64, 65, 500, 4096, 2 };
    int done = 0;
    for (int k = 0; done < kTotal; ++k)
    {
        int n = std::min (sizes[k % 8], kTotal - done);
        if (done < kFieldRebuildAt && done + n > kFieldRebuildAt)
            n = kFieldRebuildAt - done; // the rebuild lands between blocks, as the voicing makes it
        if (done == kFieldRebuildAt)
            byBlock->earlyFieldRefresh = 0;
        byBlock->processBlock (in.data() + done, outL.data() + done, outR.data() + done, n);
        done += n;
    }
    for (int i = 0; i < kTotal; ++i)
    {
        ASSERT_EQ (std::memcmp (&refL[(std::size_t) i], &outL[(std::size_t) i], sizeof (float)), 0) << "left, sample " << i;
        ASSERT_EQ (std::memcmp (&refR[(std::size_t) i], &outR[(std::size_t) i], sizeof (float)), 0) << "right, sample " << i;
    }
}

// The loop takes runs of samples where its delays allow it; a run of one is the loop made sample
// by sample. Whatever limits the runs (the short delays of the smallest room, deep modulation,
// an output tap at the end of its line, quantised allpasses), the output is the same bit for bit.
TEST (ReverbTank, LoopRunsGiveTheSamplesOfTheLoopSampleBySample)
{
    struct Case
    {
        const char* name;
        float size, modDepthMs;
        bool quantisedAllpasses, tapAtLineEnd;
        bool stillTaps = false; // tap modulators off (jump fades left running stop mid-way)
    };
    const Case cases[] = {
        // name                      size    mod    quantised tap at end
        { "everything on",           1.0f,   2.0f,  false,    false },
        { "smallest room",           0.026f, 2.0f,  false,    false },
        { "small room, deep mod",    0.1f,   12.0f, false,    false },
        { "quantised allpasses",     0.5f,   2.0f,  true,     false },
        { "tap at its line's end",   1.0f,   2.0f,  false,    true },
        { "still taps",              1.0f,   2.0f,  false,    false,  true },
        { "still taps, small room",  0.026f, 12.0f, false,    false,  true },
        { "still taps at the end",   1.0f,   2.0f,  false,    true,   true },
    };
    for (const auto& c : cases)
    {
        auto runs = makeTank();
        tanktest::enableEverything (*runs);
        runs->prepare (kRate);
        tanktest::buildEverythingAfterPrepare (*runs);
        runs->sizeScale = c.size;
        runs->modDepthMs = c.modDepthMs;
        runs->applyGeometry();
        if (c.quantisedAllpasses)
            for (auto& section : runs->tankModAllpass)
                section.quantum = 1.0e-5f;
        if (c.tapAtLineEnd)
            runs->outputTapSamples[3] = static_cast<float> (runs->tankDelayB[1].size() - 4);
        auto bySample = makeTank();
        *bySample = *runs;
        bySample->longestLoopRun = 1;

        constexpr int kTotal = 20000;
        constexpr int kBlock = 500;
        Noise noise;
        std::vector<float> in (kTotal), refL (kTotal), refR (kTotal), outL (kTotal), outR (kTotal);
        for (auto& x : in)
            x = noise.next();
        for (int done = 0; done < kTotal; done += kBlock)
        {
            if (c.stillTaps && done == kTotal / 2)
                for (orv::ReverbTank* t : { runs.get(), bySample.get() })
                    t->tapWobbleMs = t->tapJumpMs = 0.0f;
            bySample->processBlock (in.data() + done, refL.data() + done, refR.data() + done, kBlock);
            runs->processBlock (in.data() + done, outL.data() + done, outR.data() + done, kBlock);
        }
        for (int i = 0; i < kTotal; ++i)
        {
            ASSERT_EQ (std::memcmp (&refL[(std::size_t) i], &outL[(std::size_t) i], sizeof (float)), 0) << c.name << ", left, sample " << i;
            ASSERT_EQ (std::memcmp (&refR[(std::size_t) i], &outR[(std::size_t) i], sizeof (float)), 0) << c.name << ", right, sample " << i;
        }
    }
}

TEST (ReverbTank, CopyAssignmentGivesIdenticalOutput)
{
    auto a = makeTank();
    tanktest::enableEverything (*a);
    a->prepare (kRate);
    tanktest::buildEverythingAfterPrepare (*a);
    Noise noise;
    render (*a, 30000, [&] (int) { return noise.next(); });

    // One target never prepared, one prepared at another rate (smaller buffers), one at the same rate.
    auto fresh = makeTank();
    auto other = makeTank();
    other->prepare (22050.0);
    auto same = makeTank();
    same->prepare (kRate);
    *fresh = *a;
    *other = *a;
    *same = *a;

    Noise n1 = noise;
    const auto ref = render (*a, 20000, [&] (int) { return n1.next(); });
    for (orv::ReverbTank* b : { fresh.get(), other.get(), same.get() })
    {
        Noise n2 = noise;
        const auto out = render (*b, 20000, [&] (int) { return n2.next(); });
        EXPECT_TRUE (identical (ref, out));
    }
}

TEST (ReverbTank, ClearRecirculatingStateSilencesLoopAtOnce)
{
    auto t = loopOnlyTank();
    Noise noise;
    render (*t, 24000, [&] (int) { return noise.next(); });

    const int wA0 = t->tankDelayA[0].writeIndex, wB1 = t->tankDelayB[1].writeIndex;
    const int wMod1 = t->tankModAllpass[1].line.writeIndex, wPre = t->preDelayLine.writeIndex;
    const float damp0 = t->dampState[0], loopGain = t->loopGain, apB = t->tankAllpassB[1].delaySamples;
    const std::vector<float> pre = t->preDelayLine.samples();
    const std::vector<float> inputAp = t->inputAllpass[2].line.samples();

    auto control = makeTank();
    *control = *t;
    t->clearRecirculatingState();

    EXPECT_EQ (t->tankDelayA[0].writeIndex, wA0);
    EXPECT_EQ (t->tankDelayB[1].writeIndex, wB1);
    EXPECT_EQ (t->tankModAllpass[1].line.writeIndex, wMod1);
    EXPECT_EQ (t->preDelayLine.writeIndex, wPre);
    EXPECT_EQ (t->dampState[0], damp0);
    EXPECT_EQ (t->loopGain, loopGain);
    EXPECT_EQ (t->tankAllpassB[1].delaySamples, apB);
    EXPECT_EQ (t->preDelayLine.samples(), pre);
    EXPECT_EQ (t->inputAllpass[2].line.samples(), inputAp);
    EXPECT_EQ (t->halfOutput[0], 0.0f);
    EXPECT_EQ (t->halfOutput[1], 0.0f);
    for (const orv::DelayLine* line : { &t->tankDelayA[0], &t->tankDelayA[1], &t->tankDelayB[0], &t->tankDelayB[1],
                                        &t->tankDelayC[0], &t->tankDelayC[1], &t->tankModAllpass[0].line,
                                        &t->tankAllpassB[1].line, &t->tankAllpassC[0].line, &t->tankAllpassD[1].line,
                                        &t->postAllpass1[0].line, &t->postAllpass2[1].line })
        for (float s : line->samples())
            ASSERT_EQ (s, 0.0f);

    // Make both tanks input-free (nothing left in the predelay or the input diffusers).
    for (orv::ReverbTank* x : { t.get(), control.get() })
    {
        x->preDelayLine.clear();
        for (auto& ap : x->inputAllpass)
            ap.line.clear();
    }
    // The clear leaves the loop filter states alone, so their small residue still circulates:
    // the cleared tank is at least 30 dB below the uncleared one ...
    auto filtersZeroed = makeTank();
    *filtersZeroed = *t;
    const auto cleared = renderSilence (*t, 20000);
    const auto ringing = renderSilence (*control, 20000);
    EXPECT_GT (energy (ringing, 0, 100), 0.0);
    EXPECT_LT (energy (cleared, 0, 20000), 1e-3 * energy (ringing, 0, 20000));
    // ... and with those states zeroed too (test-side), the loop is silent at once.
    auto& z = *filtersZeroed;
    std::memset (z.dampState, 0, sizeof (z.dampState));
    std::memset (z.dampState2, 0, sizeof (z.dampState2));
    std::memset (z.extraDampState, 0, sizeof (z.extraDampState));
    std::memset (z.bassStageState, 0, sizeof (z.bassStageState));
    std::memset (z.highInState, 0, sizeof (z.highInState));
    std::memset (z.highOutState, 0, sizeof (z.highOutState));
    const auto silent = renderSilence (z, 20000);
    EXPECT_EQ (energy (silent, 0, silent.l.size()), 0.0);
}

TEST (ReverbTank, DensitySettingsAreClampedByPrepare)
{
    auto t = makeTank();
    t->densityFeedback = 0.95f;
    t->densityAmount = 1.5f;
    t->prepare (kRate);
    EXPECT_FLOAT_EQ (t->densityFeedback, 0.85f);
    EXPECT_FLOAT_EQ (t->densityAmount, 1.0f);
    EXPECT_FLOAT_EQ (t->densityAllpass[0].gain, 0.62f);
    EXPECT_EQ (t->densityAllpass[0].delaySamples, 38.0f);  // round(37.92)
    EXPECT_EQ (t->densityAllpass[7].delaySamples, 175.0f); // round(175.1952)

    auto u = makeTank();
    u->densityFeedback = -0.2f;
    u->prepare (kRate);
    EXPECT_EQ (u->densityFeedback, 0.0f);
}

TEST (ReverbTank, CrossFeedUsesPreviousOutputOfTheOtherHalf)
{
    for (int k = 0; k < 2; ++k)
    {
        auto t = makeTank();
        t->prepare (kRate);
        const int other = 1 - k;
        // Half `other` will output 1 this sample (its last delay holds only ones);
        // its previous output, the one half k must see, is 0.
        t->tankDelayB[other].fill (1.0f);
        t->halfOutput[k] = 0.7f;
        t->halfOutput[other] = 0.0f;
        float l, r;
        t->process (0.0f, l, r);
        // Half k saw halfOutput[other] == 0: nothing entered its loop.
        EXPECT_EQ (t->tankDelayA[k].sample (0), 0.0f) << "half " << k;
        // Half `other` saw 0.7 from half k: the empty modulated allpass returns -gain * x.
        const float x = t->loopGain * 0.7f;
        EXPECT_EQ (t->tankDelayA[other].sample (0), -(t->tankModAllpass[other].gain * x)) << "half " << k;
        EXPECT_EQ (t->halfOutput[other], 1.0f);
    }
}

TEST (ReverbTank, EarlyTapsWithoutPositiveGainAreSkipped)
{
    auto reference = makeTank();
    reference->prepare (kRate);
    auto muted = makeTank();
    muted->earlyTapLevel = 1000.0f;
    for (int i = 0; i < 12; ++i)
    {
        muted->earlyTapMs[i] = 5.0f + 3.0f * static_cast<float> (i);
        muted->earlyTapGain[i] = (i % 2 == 0) ? 0.0f : -1.0f;
    }
    muted->prepare (kRate);
    auto heard = makeTank();
    heard->earlyTapMs[4] = 5.0f;
    heard->earlyTapGain[4] = 0.5f;
    heard->prepare (kRate);

    const auto ref = renderImpulse (*reference, 12000);
    EXPECT_TRUE (identical (ref, renderImpulse (*muted, 12000)));
    EXPECT_FALSE (identical (ref, renderImpulse (*heard, 12000)));
}

namespace
{
// A tank whose output is only the early field (one left tap at 10 ms), heard dry.
std::unique_ptr<orv::ReverbTank> fieldOnlyTank (float burstMs, int burstCount)
{
    auto t = makeTank();
    t->tankInputGain = 0.0f;
    t->outputToneMix = 1.0f;
    t->tapBurstMs = burstMs;
    t->tapBurstCount = burstCount;
    t->prepare (kRate);
    t->earlyFieldCount = 1;
    t->earlyField[0].delayMs = 10.0f;
    t->earlyField[0].gain = 1.0f;
    t->earlyField[0].side = 0;
    t->earlyField[0].feedsTank = false;
    return t;
}

std::vector<std::pair<int, float>> nonZero (const std::vector<float>& x)
{
    std::vector<std::pair<int, float>> nz;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (x[i] != 0.0f)
            nz.emplace_back (static_cast<int> (i), x[i]);
    return nz;
}
} // namespace

TEST (ReverbTank, TapBurstReplacesTheEarlyField)
{
    // Without a burst: the field itself, one sample of gain 1 (480 samples written back = 479 samples later).
    auto plain = fieldOnlyTank (0.0f, 24);
    const auto p = renderImpulse (*plain, 2000);
    const auto pl = nonZero (p.l);
    ASSERT_EQ (pl.size(), 1u);
    EXPECT_EQ (pl[0].first, 479);
    EXPECT_FLOAT_EQ (pl[0].second, 1.0f);
    EXPECT_TRUE (nonZero (p.r).empty());

    // With a 4-tap burst: only the burst is heard, gains exp(-3k/4) normalised to unit power, delay 0 first.
    auto burst = fieldOnlyTank (5.0f, 4);
    ASSERT_TRUE (burst->tapBurstOn);
    const auto b = renderImpulse (*burst, 2000);
    const auto bl = nonZero (b.l);
    ASSERT_EQ (bl.size(), 4u);
    double norm = 0.0;
    for (int k = 0; k < 4; ++k)
        norm += std::exp (-6.0 * k / 4.0);
    norm = std::sqrt (norm);
    EXPECT_EQ (bl[0].first, 479);
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_NEAR (bl[static_cast<std::size_t> (k)].second, std::exp (-3.0 * k / 4.0) / norm, 1e-6) << k;
        EXPECT_LE (bl[static_cast<std::size_t> (k)].first, 479 + 240);
    }
    EXPECT_TRUE (nonZero (b.r).empty());

    // A single-tap burst (delay 0, gain 1) equals the field.
    auto single = fieldOnlyTank (5.0f, 1);
    EXPECT_TRUE (identical (p, renderImpulse (*single, 2000)));
}

TEST (ReverbTank, InjectionThresholdIsExclusive)
{
    auto renderWith = [] (float amount, float spanMs, float size) {
        auto t = makeTank();
        t->injectAmount = amount;
        t->injectSpanMs = spanMs;
        t->sizeScale = size;
        t->prepare (kRate);
        return renderImpulse (*t, 15000);
    };
    const auto off = renderWith (0.0f, 50.0f, 1.0f);
    EXPECT_TRUE (identical (off, renderWith (8.0f / 255.0f, 50.0f, 1.0f)));
    EXPECT_FALSE (identical (off, renderWith (std::nextafter (8.0f / 255.0f, 1.0f), 50.0f, 1.0f)));
    EXPECT_FALSE (identical (off, renderWith (0.5f, 50.0f, 1.0f)));

    // A span below 1 ms after size scaling disables the cluster too.
    const auto offHalf = renderWith (0.0f, 1.5f, 0.5f);
    EXPECT_TRUE (identical (offHalf, renderWith (0.5f, 1.5f, 0.5f)));
    EXPECT_FALSE (identical (offHalf, renderWith (0.5f, 2.5f, 0.5f)));
}

namespace
{
// Output = the direct predelay tap of the input, heard dry; the loop receives nothing.
std::unique_ptr<orv::ReverbTank> directOnlyTank (float thresholdDb, float ratio)
{
    auto t = makeTank();
    t->tankInputGain = 0.0f;
    t->outputToneMix = 1.0f;
    t->directTapGain = 1.0f;
    t->gateThresholdDb = thresholdDb;
    t->gateRatio = ratio;
    t->prepare (kRate);
    return t;
}

// 0.2 s at 0 dB, then 0.5 s at -60 dB (DC).
Stereo stepDown (orv::ReverbTank& t)
{
    return render (t, 33600, [] (int i) { return i < 9600 ? 1.0f : 0.001f; });
}
} // namespace

TEST (ReverbTank, ExpanderRatioOneDoesNothing)
{
    auto plain = directOnlyTank (-1000.0f, 1.0f);
    auto ratioOne = directOnlyTank (-40.0f, 1.0f);
    EXPECT_TRUE (identical (stepDown (*plain), stepDown (*ratioOne)));
}

TEST (ReverbTank, ExpanderRatioTwoAttenuatesBelowThreshold)
{
    auto plain = directOnlyTank (-1000.0f, 1.0f);
    auto gated = directOnlyTank (-40.0f, 2.0f);
    const auto p = stepDown (*plain);
    const auto g = stepDown (*gated);
    // Above the threshold nothing changes.
    EXPECT_EQ (g.l[5000], p.l[5000]);
    const std::size_t last = p.l.size() - 1;
    EXPECT_FLOAT_EQ (p.l[last], 0.001f);
    // (ratio - 1) * (-60 - -40) = -20 dB more.
    EXPECT_NEAR (20.0 * std::log10 (g.l[last] / p.l[last]), -20.0, 0.01);
    EXPECT_NEAR (20.0 * std::log10 (g.r[last] / p.r[last]), -20.0, 0.01);
}

TEST (ReverbTank, ExpanderIsIdleUntilTheThresholdIsFirstReached)
{
    auto plain = directOnlyTank (-1000.0f, 1.0f);
    auto gated = directOnlyTank (-40.0f, 4.0f);
    auto quiet = [] (int) { return 0.001f; };
    EXPECT_TRUE (identical (render (*plain, 5000, quiet), render (*gated, 5000, quiet)));
    EXPECT_FALSE (gated->gateEnvelopeValid);
}

TEST (ReverbTank, TankQuantumZeroIsExactAndPositiveTruncatesTowardZero)
{
    // The value written into tankDelayA[0] is -(gMod * loopGain * h) for a cross-feed h into an empty loop.
    auto written = [] (float quantum, float h) {
        auto t = makeTank();
        t->tankQuantum = quantum;
        t->prepare (kRate);
        t->halfOutput[1] = h;
        float l, r;
        t->process (0.0f, l, r);
        const float unquantised = -(t->tankModAllpass[0].gain * (t->loopGain * h));
        return std::make_pair (t->tankDelayA[0].sample (0), unquantised);
    };
    for (float h : { 0.3f, -0.123456f, 2.7182817f })
    {
        const auto [stored, raw] = written (0.0f, h);
        EXPECT_EQ (stored, raw) << h;
    }
    for (float h : { 3.0f, -3.0f, 1.3f })
    {
        const auto [stored, raw] = written (0.25f, h);
        ASSERT_GT (std::fabs (raw), 0.25f);
        // Together: the whole number of quanta nearest zero within one quantum of raw, with its sign.
        EXPECT_EQ (std::fmod (stored, 0.25f), 0.0f) << h;
        EXPECT_LE (std::fabs (stored), std::fabs (raw));
        EXPECT_LT (std::fabs (raw) - std::fabs (stored), 0.25f);
        EXPECT_EQ (std::signbit (stored), std::signbit (raw));
    }
}

TEST (ReverbTank, DriftKeepsItsValueWhenDepthGoesToZero)
{
    auto t = makeTank();
    t->driftMs = 1.0f;
    t->prepare (kRate);
    Noise noise;
    render (*t, 30000, [&] (int) { return noise.next(); });
    const float drift = t->driftValue;
    ASSERT_NE (drift, 0.0f);
    EXPECT_LE (std::fabs (drift), 30000 * 0.002f + 1e-3f);

    t->driftMs = 0.0f;
    auto without = makeTank();
    *without = *t;
    without->driftValue = 0.0f;
    Noise n1 = noise, n2 = noise;
    const auto kept = render (*t, 20000, [&] (int) { return n1.next(); });
    EXPECT_EQ (t->driftValue, drift);
    // Still added to both tank delay reads.
    EXPECT_FALSE (identical (kept, render (*without, 20000, [&] (int) { return n2.next(); })));

    t->prepare (kRate);
    EXPECT_EQ (t->driftValue, 0.0f);
}

TEST (ReverbTank, DriftMovesAtMostTwoThousandthsPerSample)
{
    auto t = makeTank();
    t->driftMs = 5.0f;
    t->prepare (kRate);
    float prev = t->driftValue;
    for (int i = 0; i < 20000; ++i)
    {
        float l, r;
        t->process (0.0f, l, r);
        ASSERT_LE (std::fabs (t->driftValue - prev), 0.002f + 1e-6f);
        prev = t->driftValue;
    }
    EXPECT_NE (prev, 0.0f);
}

TEST (ReverbTank, TapModulatorWithZeroDepthContributesNothingAtOnce)
{
    auto t = makeTank();
    t->tapWobbleMs = 1.0f;
    t->tapJumpMs = 1.0f;
    t->prepare (kRate);
    Noise noise;
    render (*t, 30000, [&] (int) { return noise.next(); });
    ASSERT_NE (t->tapModValue[3], 0.0f);

    t->tapWobbleMs = 0.0f;
    t->tapJumpMs = 0.0f;
    auto zeroed = makeTank();
    *zeroed = *t;
    std::memset (zeroed->tapModValue, 0, sizeof (zeroed->tapModValue));
    const float kept = t->tapModValue[3];
    Noise n1 = noise, n2 = noise;
    const auto a = render (*t, 10000, [&] (int) { return n1.next(); });
    const auto b = render (*zeroed, 10000, [&] (int) { return n2.next(); });
    EXPECT_TRUE (identical (a, b));
    EXPECT_EQ (t->tapModValue[3], kept);
}

TEST (ReverbTank, TapJumpsCrossfadeOver144Samples)
{
    auto t = makeTank();
    t->tapJumpMs = 2.0f;
    t->prepare (kRate);
    float l, r;
    t->process (0.1f, l, r);
    // The first sample draws a jump for modulators 14..17, each starting a 144-sample fade read at 143/144 next time.
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ (t->tapJumpFade[j], 143);
    for (int i = 0; i < 143; ++i)
        t->process (0.0f, l, r);
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ (t->tapJumpFade[j], 0);
}
