// Delay line, allpass section, wander modulator and xorshift generator.
#include "dsp/CubicReadBatch.h"
#include "dsp/DelayLine.h"
#include "dsp/TankPrimitives.h"
#include "dsp/Xorshift.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// Textbook Catmull-Rom between p1 and p2 at u (0 -> p1, 1 -> p2), written independently of the kernel.
float catmullRom (float p0, float p1, float p2, float p3, float u)
{
    return 0.5f * ((2.0f * p1) + (-p0 + p2) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u * u
                   + (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * u * u * u);
}

// Fills a line with distinct, irregular values and returns the history (history.back() = newest).
std::vector<float> fill (orv::DelayLine& line, int writes)
{
    std::vector<float> history;
    for (int n = 0; n < writes; ++n)
    {
        const float v = std::sin (0.37f * static_cast<float> (n)) + 0.01f * static_cast<float> (n % 7);
        line.write (v);
        history.push_back (v);
    }
    return history;
}

// The sample `back` writes back (1 = newest).
float writesBack (const std::vector<float>& h, int back) { return h[h.size() - static_cast<std::size_t> (back)]; }
} // namespace

TEST (DelayLine, ResizeGivesZerosAndWriteIndexZero)
{
    orv::DelayLine line;
    line.resize (8);
    fill (line, 5);
    line.resize (16);
    EXPECT_EQ (line.size(), 16);
    EXPECT_EQ (line.writeIndex, 0);
    for (float s : line.samples())
        EXPECT_EQ (s, 0.0f);
}

TEST (DelayLine, WriteWrapsAtSize)
{
    orv::DelayLine line;
    line.resize (4);
    for (int n = 0; n < 4; ++n)
        line.write (1.0f);
    EXPECT_EQ (line.writeIndex, 0);
    line.write (2.0f);
    EXPECT_EQ (line.writeIndex, 1);
    EXPECT_EQ (line.sample (0), 2.0f);
}

TEST (DelayLine, DelaysBelowThreeReadAsThree)
{
    orv::DelayLine line;
    line.resize (32);
    fill (line, 45);
    EXPECT_EQ (line.read (2.0f), line.read (3.0f));
    EXPECT_EQ (line.read (0.0f), line.read (3.0f));
    EXPECT_EQ (line.read (-7.25f), line.read (3.0f));
    EXPECT_EQ (line.read (2.5f), line.read (3.0f));
}

TEST (DelayLine, IntegerDelaysAreExact)
{
    orv::DelayLine line;
    line.resize (64);
    const auto h = fill (line, 100);
    for (int d = 3; d <= 64; ++d)
    {
        EXPECT_EQ (line.read (static_cast<float> (d)), writesBack (h, d)) << "delay " << d;
        EXPECT_EQ (line.readInteger (d), writesBack (h, d)) << "delay " << d;
    }
    EXPECT_EQ (line.read (5.0f), writesBack (h, 5));
}

TEST (DelayLine, HalfSampleIsCatmullRom)
{
    orv::DelayLine line;
    line.resize (32);
    const auto h = fill (line, 40);
    // 5.5 lies between 5 writes back (at u = 1) and 6 writes back (at u = 0).
    const float expected = catmullRom (writesBack (h, 7), writesBack (h, 6), writesBack (h, 5), writesBack (h, 4), 0.5f);
    EXPECT_NEAR (line.read (5.5f), expected, 1e-6f);

    // On a ramp the value lies strictly between the two neighbours.
    orv::DelayLine ramp;
    ramp.resize (16);
    for (int n = 0; n < 20; ++n)
        ramp.write (static_cast<float> (n));
    const float v = ramp.read (5.5f);
    EXPECT_GT (v, ramp.read (6.0f));
    EXPECT_LT (v, ramp.read (5.0f));
    EXPECT_FLOAT_EQ (v, 19.0f - 4.5f);
}

TEST (DelayLine, FractionalReadsMatchReferenceAtEveryWritePosition)
{
    // Covers every wrap branch of the four neighbours.
    orv::DelayLine line;
    line.resize (11);
    std::vector<float> h;
    const float delays[] = { 3.25f, 4.5f, 7.75f, 9.1f, 9.9f };
    for (int n = 0; n < 40; ++n)
    {
        const float v = std::cos (1.3f * static_cast<float> (n)) * (1.0f + 0.1f * static_cast<float> (n));
        line.write (v);
        h.push_back (v);
        if (n < 14)
            continue;
        for (float d : delays)
        {
            const int i = static_cast<int> (d);
            const float f = d - static_cast<float> (i);
            const float expected = catmullRom (writesBack (h, i + 2), writesBack (h, i + 1), writesBack (h, i),
                                               writesBack (h, i - 1), 1.0f - f);
            EXPECT_NEAR (line.read (d), expected, 1e-5f) << "n " << n << " d " << d;
        }
    }
}

TEST (DelayLine, TinyRingsReadNeighboursAcrossTheWrap)
{
    // Rings shorter than the four neighbours of a cubic read: every neighbour wraps, some twice.
    for (int size : { 1, 2, 3, 4, 5 })
    {
        orv::DelayLine line;
        line.resize (size);
        std::vector<float> ring (static_cast<std::size_t> (size), 0.0f);
        int w = 0;
        // The sample n writes back in the reference ring (any n >= 0, wrapping as often as needed).
        auto back = [&] (int n) { return ring[static_cast<std::size_t> (((w - n) % size + size) % size)]; };
        for (int k = 0; k < 3 * size + 4; ++k)
        {
            const float v = 1.0f + std::sin (0.9f * static_cast<float> (k)) + 0.1f * static_cast<float> (k);
            line.write (v);
            ring[static_cast<std::size_t> (w)] = v;
            w = (w + 1) % size;
            for (float d : { 1.25f, 1.5f, 2.75f, 3.5f, 4.25f, 6.5f })
            {
                const int i = static_cast<int> (d);
                const float f = d - static_cast<float> (i);
                EXPECT_NEAR (line.readFromOne (d), catmullRom (back (i + 2), back (i + 1), back (i), back (i - 1), 1.0f - f), 1e-5f)
                    << "size " << size << " write " << k << " d " << d;
                EXPECT_NEAR (line.readLinear (d), back (i) + f * (back (i + 1) - back (i)), 1e-6f)
                    << "size " << size << " write " << k << " d " << d;
            }
            for (int n = 1; n <= 2 * size; ++n)
                EXPECT_EQ (line.readInteger (n), back (n)) << "size " << size << " n " << n;
        }
    }
}

// A run written at once leaves the line as one write per sample would: the samples, the copies
// beside the wrap and the write index, from every start, for runs shorter and longer than the ring.
TEST (DelayLine, WriteRunMatchesOneWriteAtATime)
{
    for (int size : { 1, 2, 3, 5, 23 })
        for (int start = 0; start < size; ++start)
            for (int n : { 0, 1, 4, size, 2 * size + 3 })
            {
                orv::DelayLine single;
                single.resize (size);
                fill (single, 2 * size + 1);
                while (single.writeIndex != start)
                    single.write (0.5f * static_cast<float> (single.writeIndex) - 2.0f);
                orv::DelayLine run = single;
                std::vector<float> x;
                for (int k = 0; k < n; ++k)
                    x.push_back (std::cos (1.3f * static_cast<float> (k)) + 0.01f * static_cast<float> (k));
                for (float v : x)
                    single.write (v);
                run.writeRun (x.data(), n);
                ASSERT_EQ (run.writeIndex, single.writeIndex) << "size " << size << " start " << start << " n " << n;
                ASSERT_EQ (std::memcmp (run.padded(), single.padded(), sizeof (float) * static_cast<std::size_t> (size + 3)), 0)
                    << "size " << size << " start " << start << " n " << n;
            }
}

TEST (DelayLine, LongDelaysWrapSilently)
{
    orv::DelayLine line;
    line.resize (10);
    fill (line, 17);
    EXPECT_EQ (line.read (23.0f), line.read (3.0f));
    EXPECT_EQ (line.read (1003.0f), line.read (3.0f));
    EXPECT_EQ (line.read (13.0f), line.read (3.0f));
    EXPECT_EQ (line.readInteger (27), line.readInteger (7));
    EXPECT_FLOAT_EQ (line.read (24.5f), line.read (4.5f));
    EXPECT_FLOAT_EQ (line.read (10004.25f), line.read (4.25f));
}

TEST (DelayLine, ClearKeepsWriteIndex)
{
    orv::DelayLine line;
    line.resize (9);
    fill (line, 13);
    const int w = line.writeIndex;
    line.clear();
    EXPECT_EQ (line.writeIndex, w);
    for (float s : line.samples())
        EXPECT_EQ (s, 0.0f);
}

TEST (TankAllpass, ConstructedDefaults)
{
    orv::TankAllpass ap;
    EXPECT_EQ (ap.delaySamples, 1.0f);
    EXPECT_EQ (ap.gain, 0.5f);
    EXPECT_EQ (ap.quantum, 0.0f);
    EXPECT_EQ (ap.line.size(), 0);
}

TEST (TankAllpass, QuantumTruncatesTowardZero)
{
    orv::TankAllpass ap;
    ap.line.resize (16);
    ap.delaySamples = 8.0f;
    ap.quantum = 0.25f;
    // Empty line: the stored value is the input itself, quantised.
    const float y1 = ap.process (0.9f, 0.0f);
    EXPECT_EQ (ap.line.sample (0), 0.75f);
    EXPECT_FLOAT_EQ (y1, -0.5f * 0.75f);
    ap.process (-0.9f, 0.0f);
    EXPECT_EQ (ap.line.sample (1), -0.75f);
}

TEST (TankAllpass, DelaysByItsLengthWithAllpassResponse)
{
    orv::TankAllpass ap;
    ap.line.resize (32);
    ap.delaySamples = 5.0f;
    ap.gain = 0.5f;
    std::vector<float> y;
    for (int n = 0; n < 12; ++n)
        y.push_back (ap.process (n == 0 ? 1.0f : 0.0f, 0.0f));
    EXPECT_FLOAT_EQ (y[0], -0.5f);
    for (int n = 1; n < 5; ++n)
        EXPECT_EQ (y[n], 0.0f);
    EXPECT_FLOAT_EQ (y[5], 1.0f - 0.25f);
    EXPECT_FLOAT_EQ (y[10], 0.5f * 0.75f);
}

// A run through the section gives the bits of one process() per sample, and leaves the same
// line: delays longer and shorter than the run (reads inside the run's own writes), fractional,
// below the minimum, not a number, as long as the line and beyond it, with and without quantum.
TEST (TankAllpass, RunsGiveTheBitsOfOneSampleAtATime)
{
    constexpr int kLine = 80;
    for (float delay : { 3.0f, 1.0f, 5.0f, 7.5f, 40.0f, 63.0f, 64.0f, 65.0f, 66.0f, 78.0f, 79.0f, 80.0f, 500.0f, std::nanf ("") })
        for (float quantum : { 0.0f, 0.25f })
            for (int count : { 1, 7, 64 })
            {
                orv::TankAllpass single;
                single.line.resize (kLine);
                single.delaySamples = delay;
                single.gain = 0.61f;
                single.quantum = quantum;
                fill (single.line, 93);
                orv::TankAllpass run = single;

                std::vector<float> x, expected;
                for (int n = 0; n < count; ++n)
                {
                    x.push_back (std::sin (0.41f * static_cast<float> (n)) - 0.2f);
                    expected.push_back (single.process (x.back(), 0.0f));
                }
                run.processRun (x.data(), count);
                for (int n = 0; n < count; ++n)
                    ASSERT_EQ (std::memcmp (&x[(std::size_t) n], &expected[(std::size_t) n], sizeof (float)), 0)
                        << "delay " << delay << " quantum " << quantum << " count " << count << " sample " << n;
                ASSERT_EQ (run.line.writeIndex, single.line.writeIndex);
                ASSERT_EQ (std::memcmp (run.line.padded(), single.line.padded(), sizeof (float) * (kLine + 3)), 0)
                    << "delay " << delay << " quantum " << quantum << " count " << count;
            }
}

TEST (Xorshift, MatchesReferenceSequence)
{
    std::uint32_t s = 1;
    EXPECT_EQ (orv::xorshiftNext (s), 270369u); // well-known first value of xorshift32 (13, 17, 5) from seed 1
    EXPECT_EQ (s, 270369u);

    // Draws 1 to 8 and 100 from seed 0xC0FFEE01, computed once in Python with explicit 32-bit masks:
    //   def nxt(s): s ^= (s << 13) & 0xFFFFFFFF; s ^= s >> 17; return s ^ ((s << 5) & 0xFFFFFFFF)
    const std::uint32_t firstDraws[8] = { 0x9AC5C35Eu, 0x776C5329u, 0x5C28B80Du, 0x2E0E8EB9u,
                                          0x04E3FBF5u, 0x0831A15Bu, 0xBF413596u, 0xA784948Fu };
    std::uint32_t s2 = 0xC0FFEE01u;
    for (int n = 0; n < 100; ++n)
    {
        const std::uint32_t drawn = orv::xorshiftNext (s2);
        EXPECT_EQ (drawn, s2) << n; // the drawn value is the new state
        if (n < 8)
        {
            EXPECT_EQ (drawn, firstDraws[n]) << n;
        }
    }
    EXPECT_EQ (s2, 0x25C61BBBu);
}

TEST (Xorshift, DerivedValues)
{
    EXPECT_FLOAT_EQ (orv::xorshiftBipolar24 (0u), -1.0f);
    EXPECT_FLOAT_EQ (orv::xorshiftBipolar24 (0xFF000000u | 8388607u), 0.0f);
    EXPECT_NEAR (orv::xorshiftBipolar24 (0xFFFFFFu), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ (orv::xorshiftUnipolar16 (0xABCD0000u), 0.0f);
    EXPECT_FLOAT_EQ (orv::xorshiftUnipolar16 (0x1234FFFFu), 1.0f);
    EXPECT_FLOAT_EQ (orv::xorshiftUnipolar16 (0x8000u), 32768.0f / 65535.0f);
    EXPECT_FLOAT_EQ (orv::xorshiftUnit10 (0xFFFFFC00u), 0.0f);
    EXPECT_FLOAT_EQ (orv::xorshiftUnit10 (0x3FFu), 1.0f);
}

TEST (WanderMod, DrawsOnFirstStepThenEveryHoldPlusOne)
{
    orv::WanderMod w;
    w.rngState = 0x1234567u;
    w.holdSamples = 9;
    w.countdown = 0;
    w.smoothCoef = 0.2f;
    // State and target of the first five draws from seed 0x1234567, computed once in Python
    // (the generator of MatchesReferenceSequence; target = (state & 0xFFFFFF) / 8388607 - 1 in doubles).
    const struct
    {
        std::uint32_t state;
        double target;
    } draws[5] = { { 0x587DA5A0u, -0.018382909 }, { 0x75F3AB44u, 0.903664339 }, { 0x13FE4A29u, 0.986638425 },
                   { 0x8DDBE9F4u, 0.718077388 }, { 0xEC472146u, -0.444297009 } };
    std::vector<int> drawSteps;
    for (int n = 0; n < 45; ++n)
    {
        const std::uint32_t before = w.rngState;
        const float out = w.step();
        if (w.rngState != before)
        {
            const std::size_t k = drawSteps.size();
            drawSteps.push_back (n);
            ASSERT_LT (k, 5u);
            EXPECT_EQ (w.rngState, draws[k].state) << k;
            EXPECT_NEAR (w.target, draws[k].target, 1e-6) << k;
        }
        EXPECT_EQ (out, w.smoothB);
        EXPECT_GE (out, -1.0f);
        EXPECT_LE (out, 1.0f);
    }
    EXPECT_EQ (drawSteps, (std::vector<int> { 0, 10, 20, 30, 40 }));
}

TEST (WanderMod, TwoOnePoleGlide)
{
    orv::WanderMod w;
    w.holdSamples = 1000;
    w.smoothCoef = 0.5f;
    w.step();
    const float t = w.target;
    // a1 = t/2, b1 = t/4; a2 = 3t/4, b2 = t/2.
    EXPECT_FLOAT_EQ (w.smoothA, 0.5f * t);
    EXPECT_FLOAT_EQ (w.smoothB, 0.25f * t);
    w.step();
    EXPECT_FLOAT_EQ (w.smoothA, 0.75f * t);
    EXPECT_FLOAT_EQ (w.smoothB, 0.5f * t);
}

// Batched reads give the bits of the one-at-a-time read: fractional, whole, below the minimum,
// past the line's length, NaN, and every count including the scalar remainder.
TEST (CubicReadBatch, SameBitsAsReadingOneAtATime)
{
    orv::DelayLine a, b, c;
    a.resize (37);
    b.resize (5);
    c.resize (200);
    fill (a, 61);
    fill (b, 9);
    fill (c, 150);
    const orv::DelayLine* lines[] = { &a, &b, &c, &a, &c, &b, &a, &c, &c, &a, &b };
    const float delays[] = { 3.25f, 4.0f, 199.9f, 36.5f, 1.5f, 7.75f, std::nanf (""), 60.0f, 3.0f, 36.999f, 2.0f };
    constexpr int kReads = 11;
    for (int count = 0; count <= kReads; ++count)
    {
        float batch[kReads];
        orv::readCubicBatch (lines, delays, batch, count);
        for (int k = 0; k < count; ++k)
        {
            const float single = lines[k]->read (delays[k]);
            EXPECT_EQ (std::memcmp (&batch[k], &single, sizeof (float)), 0)
                << "count " << count << " read " << k << ": " << batch[k] << " vs " << single;
        }
    }
}

// A run of reads at one delay over consecutive write positions gives the bits of reading once
// per write: across the line's end, at whole and fractional delays, below the minimum.
TEST (CubicReadBatch, RunsGiveTheBitsOfOneReadPerWrite)
{
    constexpr int kSize = 23;
    constexpr int kRun = 40; // longer than the line: the run passes its end twice
    for (float delay : { 5.0f, 7.25f, 2.5f, 21.75f, 3.0f, 12.5f })
        for (int start = 0; start < kSize; ++start)
        {
            orv::DelayLine line;
            line.resize (kSize);
            fill (line, 31);
            while (line.writeIndex != start)
                line.write (0.3f * static_cast<float> (line.writeIndex) - 1.0f);
            // Write the run's samples first, then read them back as of each write.
            std::vector<float> expected;
            orv::DelayLine copy = line;
            for (int n = 0; n < kRun; ++n)
            {
                copy.write (std::sin (0.7f * static_cast<float> (n)));
                expected.push_back (copy.read (delay));
            }
            // The run reads a line that already holds the samples written up to each read, so it
            // is compared sample by sample over runs that never look ahead of their own write.
            float out[kRun];
            orv::DelayLine ahead = line;
            for (int n = 0; n < kRun; ++n)
            {
                ahead.write (std::sin (0.7f * static_cast<float> (n)));
                orv::readCubicRun (ahead, delay, 3.0f, ahead.writeIndex, 1, out + n);
            }
            for (int n = 0; n < kRun; ++n)
                ASSERT_EQ (std::memcmp (&out[n], &expected[(std::size_t) n], sizeof (float)), 0)
                    << "delay " << delay << " start " << start << " read " << n;

            // A whole run of 4 after writing 4 samples ahead, where the delay allows it: every
            // neighbour (up to delay + 2 back) behind the writes, none overwritten by them.
            if (delay >= 7.0f && delay + 2.0f + 4.0f <= static_cast<float> (kSize))
            {
                orv::DelayLine block = line;
                const int first = block.writeIndex;
                for (int n = 0; n < 4; ++n)
                    block.write (std::sin (0.7f * static_cast<float> (n)));
                float four[4];
                orv::readCubicRun (block, delay, 3.0f, (first + 1) % kSize, 4, four);
                for (int n = 0; n < 4; ++n)
                    EXPECT_EQ (std::memcmp (&four[n], &expected[(std::size_t) n], sizeof (float)), 0)
                        << "delay " << delay << " start " << start << " run read " << n;
            }
        }
}
