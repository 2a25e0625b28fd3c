// Four wander modulators stepped together give each one's own steps, bit for bit.
#include "dsp/WanderBank.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
orv::WanderMod modulator (std::uint32_t seed, int hold, int countdown, float coef)
{
    orv::WanderMod w;
    w.rngState = seed;
    w.holdSamples = hold;
    w.countdown = countdown;
    w.smoothCoef = coef;
    return w;
}
} // namespace

TEST (WanderBank, FourTogetherStepAsEachAlone)
{
    // Holds from every sample (0, negative) to rare, countdowns due now and later, chunk lengths
    // that end inside and on the four-step groups.
    const orv::WanderMod start[4] = { modulator (11, 5, 0, 0.3f), modulator (12345, 0, 3, 0.05f),
                                      modulator (999, 37, 36, 0.9f), modulator (7, -2, 1, 0.01f) };
    const int chunks[] = { 1, 3, 4, 5, 64, 17, 200, 2 };
    orv::WanderMod alone[4], together[4];
    for (int k = 0; k < 4; ++k)
        alone[k] = together[k] = start[k];
    for (int count : chunks)
    {
        std::vector<float> got[4], want[4];
        for (int k = 0; k < 4; ++k)
        {
            got[k].assign (static_cast<std::size_t> (count), -1.0f);
            for (int n = 0; n < count; ++n)
                want[k].push_back (alone[k].step());
        }
        orv::WanderMod* const mods[4] = { &together[0], &together[1], &together[2], &together[3] };
        float* const out[4] = { got[0].data(), got[1].data(), got[2].data(), got[3].data() };
        orv::stepWanderFour (mods, out, count);
        for (int k = 0; k < 4; ++k)
        {
            SCOPED_TRACE ("modulator " + std::to_string (k) + ", chunk of " + std::to_string (count));
            ASSERT_EQ (std::memcmp (got[k].data(), want[k].data(), got[k].size() * sizeof (float)), 0);
            EXPECT_EQ (together[k].countdown, alone[k].countdown);
            EXPECT_EQ (together[k].rngState, alone[k].rngState);
        }
    }
}
