#pragma once

#include "CubicReadBatch.h"
#include "TankPrimitives.h"

namespace orv
{
// Four slow modulators stepped together: out[k][n] is what the n-th of count calls of
// mods[k]->step() gives. Each keeps its own random sequence; between their rare new targets the
// four smoothers run side by side, one lane each, with step()'s arithmetic.
inline void stepWanderFour (WanderMod* const mods[4], float* const out[4], int count) noexcept
{
#if ORV_CUBIC_BATCH_SSE2
    alignas (16) float a[4], b[4], held[4], coef[4];
    int left[4];
    for (int k = 0; k < 4; ++k)
    {
        a[k] = mods[k]->smoothA;
        b[k] = mods[k]->smoothB;
        held[k] = mods[k]->target;
        coef[k] = mods[k]->smoothCoef;
        left[k] = mods[k]->countdown;
    }
    __m128 va = _mm_load_ps (a), vb = _mm_load_ps (b), vheld = _mm_load_ps (held);
    const __m128 vcoef = _mm_load_ps (coef);

    alignas (16) float steps[4][4]; // four steps of the four lanes, transposed in fours
    int buffered = 0;
    auto smooth = [&] () noexcept {
        va = _mm_add_ps (va, _mm_mul_ps (_mm_sub_ps (vheld, va), vcoef));
        vb = _mm_add_ps (vb, _mm_mul_ps (_mm_sub_ps (va, vb), vcoef));
    };
    for (int n = 0; n < count;)
    {
        // Steps in which no lane draws: a lane draws in the step that starts below 1.
        int quiet = count - n;
        for (int k = 0; k < 4; ++k)
            quiet = left[k] < quiet ? (left[k] > 0 ? left[k] : 0) : quiet;
        if (quiet == 0)
        {
            _mm_store_ps (held, vheld);
            for (int k = 0; k < 4; ++k)
            {
                const int now = left[k];
                left[k] = now - 1;
                if (now < 1)
                {
                    left[k] = mods[k]->holdSamples;
                    held[k] = xorshiftBipolar24 (xorshiftNext (mods[k]->rngState));
                }
            }
            vheld = _mm_load_ps (held);
            quiet = 1;
        }
        else
        {
            for (int k = 0; k < 4; ++k)
                left[k] -= quiet;
        }
        for (int s = 0; s < quiet; ++s, ++n)
        {
            smooth();
            _mm_store_ps (steps[buffered], vb);
            if (++buffered == 4)
            {
                __m128 r0 = _mm_load_ps (steps[0]), r1 = _mm_load_ps (steps[1]), r2 = _mm_load_ps (steps[2]),
                       r3 = _mm_load_ps (steps[3]);
                _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
                const int first = n - 3;
                _mm_storeu_ps (out[0] + first, r0);
                _mm_storeu_ps (out[1] + first, r1);
                _mm_storeu_ps (out[2] + first, r2);
                _mm_storeu_ps (out[3] + first, r3);
                buffered = 0;
            }
        }
    }
    for (int j = 0; j < buffered; ++j)
        for (int k = 0; k < 4; ++k)
            out[k][count - buffered + j] = steps[j][k];

    _mm_store_ps (a, va);
    _mm_store_ps (b, vb);
    _mm_store_ps (held, vheld);
    for (int k = 0; k < 4; ++k)
    {
        mods[k]->smoothA = a[k];
        mods[k]->smoothB = b[k];
        mods[k]->target = held[k];
        mods[k]->countdown = left[k];
    }
#else
    for (int k = 0; k < 4; ++k)
        mods[k]->stepRun (out[k], count);
#endif
}
} // namespace orv
