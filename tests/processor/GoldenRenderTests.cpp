// Pins what the plug-in sounds like: a fixed signal rendered through a few programs and both
// other engines must give exactly these samples (a 64-bit hash of their bit patterns). A speed-up
// that keeps the arithmetic keeps the hashes; one that changes the sound fails here. When a
// change only reorders a sum (vectorising), replace the hash by a reference render compared
// within -120 dB of full scale, and say so here.
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

// An impulse, a burst of noise and a low tone, different on the two sides.
juce::AudioBuffer<float> fixedSignal()
{
    const int n = (int) (1.5 * kRate);
    juce::AudioBuffer<float> b (2, n);
    b.clear();
    std::uint32_t state = 0x12345678u;
    for (int i = 0; i < n; ++i)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const float noise = i >= 4800 && i < 9600 ? (float) (state & 0xFFFF) / 65535.0f - 0.5f : 0.0f;
        const float tone = i >= 24000 ? 0.2f * (float) std::sin (2.0 * 3.141592653589793 * 220.0 * i / kRate) : 0.0f;
        b.setSample (0, i, (i == 0 ? 0.9f : 0.0f) + noise + tone);
        b.setSample (1, i, (i == 100 ? -0.7f : 0.0f) + 0.5f * noise + tone);
    }
    return b;
}

std::uint64_t fnv1a (const juce::AudioBuffer<float>& b)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            std::uint32_t bits;
            const float x = b.getSample (c, i);
            std::memcpy (&bits, &x, sizeof bits);
            for (int k = 0; k < 4; ++k)
            {
                h ^= (bits >> (8 * k)) & 0xFFu;
                h *= 0x100000001b3ull;
            }
        }
    return h;
}

// Program, and an algorithm forced over it (-1 none; 3 the twin delay).
struct Case
{
    int program, algorithm;
    std::uint64_t hash;
};

std::uint64_t renderHash (const Case& c)
{
    HalcyraProcessor p;
    harness::prepare (p, kRate, kBlock);
    p.setCurrentProgram (c.program);
    if (c.algorithm >= 0)
        p.setAlgorithm (c.algorithm);
    return fnv1a (harness::render (p, fixedSignal(), kBlock));
}
} // namespace

TEST (GoldenRender, ProgramsSoundExactlyAsPinned)
{
    // Halls, rooms, body taps, a plate, two effects programs and the twin delay.
    const Case cases[] = {
        { 0, -1, 0x659131f3cbcb928cull },  { 12, -1, 0x32c547c2347cc3d8ull }, { 20, -1, 0x43a4868db5a8ce02ull },
        { 33, -1, 0x308029a8fe7c5f8aull }, { 40, -1, 0xaa81b67f4e69308bull }, { 49, -1, 0x81d364f04f13e72dull },
        { 0, 3, 0xfcf6253b7118fb4bull },
    };
    for (const auto& c : cases)
    {
        const auto hash = renderHash (c);
        EXPECT_EQ (hash, c.hash) << "program " << c.program << " algorithm " << c.algorithm << std::hex << " hash 0x" << hash;
    }
}
