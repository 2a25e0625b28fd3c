// Effects engine: the block path gives the per-frame path's bits, whatever the block sizes and
// whatever settings change between blocks.
#include "TankTestHelpers.h"
#include "dsp/EffectsEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

using tanktest::kRate;
using tanktest::Noise;

namespace
{
constexpr double kLowRate = 1000.0;

struct Settings
{
    const char* name;
    int frames; // rendered with these settings before the next row's
    float lengthMs;
    int voices;
    float wanderMs, spin, slope, preDelayMs, feedbackLevel, feedbackMs, diffusion, monoAmount, highPassHz;
    bool alternateSign;
};

void apply (orv::EffectsEngine& e, const Settings& s)
{
    e.lengthMs = s.lengthMs;
    e.voiceCount = s.voices;
    e.wanderMs = s.wanderMs;
    e.spin = s.spin;
    e.slope = s.slope;
    e.preDelayMs = s.preDelayMs;
    e.feedbackLevel = s.feedbackLevel;
    e.feedbackMs = s.feedbackMs;
    e.diffusion = s.diffusion;
    e.monoAmount = s.monoAmount;
    e.alternateSign = s.alternateSign;
    e.highPassHz[0] = s.highPassHz;
    e.highPassHz[1] = 2.0f * s.highPassHz;
    for (int side = 0; side < 2; ++side)
        e.highPassCoef[side] = orv::EffectsEngine::highPassCoefficient (e.highPassHz[side], e.sampleRate);
    e.updateVoices();
}

std::uint32_t bits (float x)
{
    std::uint32_t b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

// The state that later output depends on, compared bit for bit.
void expectSameState (const orv::EffectsEngine& a, const orv::EffectsEngine& b, const char* name)
{
    EXPECT_EQ (a.rngState, b.rngState) << name;
    EXPECT_EQ (a.writeIndex, b.writeIndex) << name;
    EXPECT_EQ (a.feedbackWrite, b.feedbackWrite) << name;
    for (int side = 0; side < 2; ++side)
    {
        EXPECT_EQ (bits (a.driftOffset[side]), bits (b.driftOffset[side])) << name;
        EXPECT_EQ (a.driftCountdown[side], b.driftCountdown[side]) << name;
        EXPECT_EQ (bits (a.rotor[side]), bits (b.rotor[side])) << name;
    }
    const auto& u = a.voices;
    const auto& v = b.voices;
    for (int i = 0; i < orv::EffectsEngine::kMaxVoices; ++i)
    {
        EXPECT_EQ (u.countdown[i], v.countdown[i]) << name << " voice " << i;
        EXPECT_EQ (u.fadeRemaining[i], v.fadeRemaining[i]) << name << " voice " << i;
        EXPECT_EQ (bits (u.offset[i]), bits (v.offset[i])) << name << " voice " << i;
        EXPECT_EQ (bits (u.nextOffset[i]), bits (v.nextOffset[i])) << name << " voice " << i;
        EXPECT_EQ (bits (u.powerNow[i]), bits (v.powerNow[i])) << name << " voice " << i;
        EXPECT_EQ (bits (u.powerNext[i]), bits (v.powerNext[i])) << name << " voice " << i;
        EXPECT_EQ (bits (u.powerCross[i]), bits (v.powerCross[i])) << name << " voice " << i;
    }
}
} // namespace

TEST (EffectsEngineBlock, GivesThePerFrameBitsAcrossBlockSizesAndSettingChanges)
{
    // Each row runs into the next: voice counts up and down (odd ones too), the rotating mode on and
    // off, jumps from slow long fades to the fastest timing while voices are mid-fade, reads beyond
    // the line (the block path goes frame by frame there), reads at whole samples (the left voices'
    // delay is 480 samples at 48 kHz), the echo, high-pass and blend.
    // clang-format off
    const Settings rows[] = {
        //  name                     frames  length voices wander spin  slope   pre     fb     fbMs   diff   mono  hp    alt
        { "wide spread and wander",   48000, 444.0f, 40, 35.0f, 48.0f, 254.0f, 254.0f, 0.35f,   0.0f, 0.0f,  0.0f,   0.0f, false },
        { "odd voices, fast jumps",   20000, 216.0f,  7, 37.0f, 58.0f, 130.0f,  52.0f, 0.12f,  48.0f, 0.99f, 0.0f,   0.0f, false },
        { "rotating, glide back",     20000,   0.0f,  4,  0.0f, 30.0f, 135.0f,   0.0f, 0.0f,    0.0f, 0.0f,  0.5f,   0.0f, true  },
        { "slow long fades",           3000,  86.0f, 40, 10.0f,  0.0f, 219.0f,  40.0f, 0.0f,    0.0f, 0.52f, 0.0f,   0.0f, false },
        { "fastest during the fades", 20000,  86.0f, 40, 10.0f, 58.0f, 219.0f,  40.0f, 0.0f,    0.0f, 0.52f, 0.0f,   0.0f, false },
        { "one voice",                10000,  80.0f,  1, 35.0f, 17.0f, 187.0f,  80.0f, 0.25f,  44.0f, 0.59f, 0.3f, 200.0f, false },
        { "two voices, signs",        10000,  16.0f,  2, 26.0f, 44.0f, 170.0f,  48.0f, 0.12f,  10.0f, 0.82f, 1.0f, 900.0f, true  },
        { "beyond the line",          10000, 5000.0f, 3, 500.0f, 10.0f, 128.0f, 900.0f, 0.5f, 5000.0f, 0.5f, 0.5f,   0.0f, false },
        { "rotating, all voices",     20000,   0.0f, 40,  0.0f, 58.0f, 154.0f,  20.0f, 0.0f,    0.0f, 0.64f, 0.0f,   0.0f, false },
        { "whole-sample reads",       10000,   0.0f,  6,  0.0f, 20.0f, 128.0f,   7.896f, 0.0f,  0.0f, 0.3f,  0.0f,   0.0f, false },
        { "wander without spread",    30000,   0.0f, 39, 40.0f, 44.0f, 247.0f,  20.0f, 0.0f,    0.0f, 0.64f, 0.0f,  50.0f, true  },
    };
    // clang-format on
    const int blockSizes[] = { 1, 5, 256, 257, 64, 1000, 37, 512, 3, 255, 130 };
    constexpr int kFrameByFrameBlock = 130;

    // Also at a rate where the diffusers are a few samples long and the lines short.
    for (const double rate : { kRate, kLowRate })
    {
        auto frameByFrame = std::make_unique<orv::EffectsEngine>();
        auto inBlocks = std::make_unique<orv::EffectsEngine>();
        for (auto* e : { frameByFrame.get(), inBlocks.get() })
        {
            e->prepare (rate);
            apply (*e, rows[0]);
        }
        Noise noiseL, noiseR { 0x0BADF00Du };
        int nextBlock = 0;
        for (const auto& row : rows)
        {
            apply (*frameByFrame, row);
            apply (*inBlocks, row);
            std::vector<float> inL (static_cast<std::size_t> (row.frames)), inR (inL.size());
            for (std::size_t k = 0; k < inL.size(); ++k)
            {
                inL[k] = noiseL.next();
                inR[k] = noiseR.next();
            }
            std::vector<float> expectedL (inL.size()), expectedR (inL.size()), outL (inL.size()), outR (inL.size());
            for (std::size_t k = 0; k < inL.size(); ++k)
                frameByFrame->process (inL[k], inR[k], expectedL[k], expectedR[k]);
            for (int start = 0; start < row.frames;)
            {
                const int size = blockSizes[nextBlock++ % std::size (blockSizes)];
                const int n = std::min (size, row.frames - start);
                // Now and then frame by frame on the same engine: the block path then takes up lines
                // written by the other.
                if (size == kFrameByFrameBlock)
                {
                    for (int k = start; k < start + n; ++k)
                        inBlocks->process (inL[k], inR[k], outL[k], outR[k]);
                }
                else
                {
                    inBlocks->processBlock (inL.data() + start, inR.data() + start, outL.data() + start,
                                            outR.data() + start, n);
                }
                start += n;
            }
            for (std::size_t k = 0; k < inL.size(); ++k)
            {
                ASSERT_EQ (bits (outL[k]), bits (expectedL[k])) << row.name << " at " << rate << " Hz, frame " << k;
                ASSERT_EQ (bits (outR[k]), bits (expectedR[k])) << row.name << " at " << rate << " Hz, frame " << k;
            }
            expectSameState (*frameByFrame, *inBlocks, row.name);
        }
    }
}

TEST (EffectsEngineBlock, UnpreparedGivesSilence)
{
    orv::EffectsEngine e;
    const float in[3] = { 0.5f, -0.5f, 1.0f };
    float outL[3] = { 1.0f, 1.0f, 1.0f }, outR[3] = { 1.0f, 1.0f, 1.0f };
    e.processBlock (in, in, outL, outR, 3);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ (outL[k], 0.0f);
        EXPECT_EQ (outR[k], 0.0f);
    }
}
