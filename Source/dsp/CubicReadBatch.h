#pragma once

#include "DelayLine.h"

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
    #include <emmintrin.h>
    #define ORV_CUBIC_BATCH_SSE2 1
#endif

namespace orv
{
// count Catmull-Rom reads, exact at whole samples: out[k] = lines[k]->readAtLeast (delays[k], minimum)
// (DelayLine::read has the minimum 3, readFromOne 1). Four at a time with SSE2 where the compiler
// targets it, each lane doing the scalar read's arithmetic in the same order, so the results are
// the same bits.
ORV_FORCE_INLINE void readCubicBatch (const DelayLine* const* lines, const float* delays, float* out, int count,
                                      float minimum = 3.0f) noexcept
{
    int k = 0;
#if ORV_CUBIC_BATCH_SSE2
    const __m128 least = _mm_set1_ps (minimum);
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 half = _mm_set1_ps (0.5f);
    const __m128 twoAndHalf = _mm_set1_ps (2.5f);
    const __m128 two = _mm_set1_ps (2.0f);
    const __m128 oneAndHalf = _mm_set1_ps (1.5f);
    for (; k + 4 <= count; k += 4)
    {
        // max returns its second operand for a NaN, as the scalar d > minimum ? d : minimum does.
        const __m128 d = _mm_max_ps (_mm_loadu_ps (delays + k), least);
        const __m128i whole = _mm_cvttps_epi32 (d);
        const __m128 f = _mm_sub_ps (d, _mm_cvtepi32_ps (whole));
        alignas (16) int i[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (i), whole);

        __m128 ym1 = _mm_loadu_ps (lines[k]->cubicNeighbours (i[0]));
        __m128 y0 = _mm_loadu_ps (lines[k + 1]->cubicNeighbours (i[1]));
        __m128 y1 = _mm_loadu_ps (lines[k + 2]->cubicNeighbours (i[2]));
        __m128 y2 = _mm_loadu_ps (lines[k + 3]->cubicNeighbours (i[3]));
        _MM_TRANSPOSE4_PS (ym1, y0, y1, y2);

        const __m128 t = _mm_sub_ps (one, f);
        const __m128 c1 = _mm_mul_ps (half, _mm_sub_ps (y1, ym1));
        const __m128 c2 = _mm_sub_ps (_mm_add_ps (_mm_sub_ps (ym1, _mm_mul_ps (twoAndHalf, y0)), _mm_mul_ps (two, y1)),
                                      _mm_mul_ps (half, y2));
        const __m128 c3 = _mm_add_ps (_mm_mul_ps (half, _mm_sub_ps (y2, ym1)), _mm_mul_ps (oneAndHalf, _mm_sub_ps (y0, y1)));
        __m128 r = _mm_add_ps (_mm_mul_ps (c3, t), c2);
        r = _mm_add_ps (_mm_mul_ps (r, t), c1);
        r = _mm_add_ps (_mm_mul_ps (r, t), y0);
        // At a whole sample the read is the sample itself (y1), not the kernel's rounding of it.
        const __m128 whole0 = _mm_cmpeq_ps (f, _mm_setzero_ps());
        _mm_storeu_ps (out + k, _mm_or_ps (_mm_and_ps (whole0, y1), _mm_andnot_ps (whole0, r)));
    }
#endif
    for (; k < count; ++k)
        out[k] = lines[k]->readAtLeast (delays[k], minimum);
}
} // namespace orv
