#pragma once

#include "DelayLine.h"

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
    #include <emmintrin.h>
    #define ORV_CUBIC_BATCH_SSE2 1
#endif

namespace orv
{
#if ORV_CUBIC_BATCH_SSE2
// DelayLine::cubicKernel on four lanes, with the scalar kernel's operations in the same order.
ORV_FORCE_INLINE __m128 cubicKernel4 (__m128 ym1, __m128 y0, __m128 y1, __m128 y2, __m128 t) noexcept
{
    const __m128 half = _mm_set1_ps (0.5f);
    const __m128 c1 = _mm_mul_ps (half, _mm_sub_ps (y1, ym1));
    const __m128 c2 = _mm_sub_ps (_mm_add_ps (_mm_sub_ps (ym1, _mm_mul_ps (_mm_set1_ps (2.5f), y0)), _mm_mul_ps (_mm_set1_ps (2.0f), y1)),
                                  _mm_mul_ps (half, y2));
    const __m128 c3 = _mm_add_ps (_mm_mul_ps (half, _mm_sub_ps (y2, ym1)), _mm_mul_ps (_mm_set1_ps (1.5f), _mm_sub_ps (y0, y1)));
    __m128 r = _mm_add_ps (_mm_mul_ps (c3, t), c2);
    r = _mm_add_ps (_mm_mul_ps (r, t), c1);
    return _mm_add_ps (_mm_mul_ps (r, t), y0);
}
#endif

// count Catmull-Rom reads, exact at whole samples: out[k] = lineAt (k).readAtLeast (delays[k], minimum)
// (DelayLine::read has the minimum 3, readFromOne 1), lineAt (k) giving read k's line. Four at a
// time with SSE2 where the compiler targets it, each lane doing the scalar read's arithmetic in
// the same order, so the results are the same bits.
template <typename LineAt>
ORV_FORCE_INLINE void readCubicBatchOf (LineAt lineAt, const float* delays, float* out, int count, float minimum = 3.0f) noexcept
{
    int k = 0;
#if ORV_CUBIC_BATCH_SSE2
    const __m128 least = _mm_set1_ps (minimum);
    const __m128 one = _mm_set1_ps (1.0f);
    for (; k + 4 <= count; k += 4)
    {
        // max returns its second operand for a NaN, as the scalar d > minimum ? d : minimum does.
        const __m128 d = _mm_max_ps (_mm_loadu_ps (delays + k), least);
        const __m128i whole = _mm_cvttps_epi32 (d);
        const __m128 f = _mm_sub_ps (d, _mm_cvtepi32_ps (whole));
        alignas (16) int i[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (i), whole);

        __m128 ym1 = _mm_loadu_ps (lineAt (k).cubicNeighbours (i[0]));
        __m128 y0 = _mm_loadu_ps (lineAt (k + 1).cubicNeighbours (i[1]));
        __m128 y1 = _mm_loadu_ps (lineAt (k + 2).cubicNeighbours (i[2]));
        __m128 y2 = _mm_loadu_ps (lineAt (k + 3).cubicNeighbours (i[3]));
        _MM_TRANSPOSE4_PS (ym1, y0, y1, y2);

        const __m128 r = cubicKernel4 (ym1, y0, y1, y2, _mm_sub_ps (one, f));
        // At a whole sample the read is the sample itself (y1), not the kernel's rounding of it.
        const __m128 whole0 = _mm_cmpeq_ps (f, _mm_setzero_ps());
        _mm_storeu_ps (out + k, _mm_or_ps (_mm_and_ps (whole0, y1), _mm_andnot_ps (whole0, r)));
    }
#endif
    for (; k < count; ++k)
        out[k] = lineAt (k).readAtLeast (delays[k], minimum);
}

// The same, with read k's line given as lines[k].
ORV_FORCE_INLINE void readCubicBatch (const DelayLine* const* lines, const float* delays, float* out, int count,
                                      float minimum = 3.0f) noexcept
{
    readCubicBatchOf ([lines] (int k) -> const DelayLine& { return *lines[k]; }, delays, out, count, minimum);
}

// Reads of one delay over count consecutive samples: out[n] = line.readAtLeast (delaySamples,
// minimum) as read when the line's write index is firstWriteIndex + n (wrapped), for a line
// already holding those samples. Consecutive reads have consecutive neighbours, so four go at a
// time from plain loads; the bits are those of the single reads.
ORV_FORCE_INLINE void readCubicRun (const DelayLine& line, float delaySamples, float minimum, int firstWriteIndex,
                                    int count, float* out) noexcept
{
    const float d = delaySamples > minimum ? delaySamples : minimum;
    const int whole = static_cast<int> (d);
    const float f = d - static_cast<float> (whole);
    const int size = line.size();
    // Whole samples read the sample itself; otherwise base is the storage index of the first
    // read's four neighbours.
    const bool exact = f == 0.0f;
    int index = line.wrap (exact ? firstWriteIndex - whole : firstWriteIndex - whole - 1);
    const float* storage = line.padded();
    const float t = 1.0f - f;
    for (int n = 0; n < count;)
    {
        const int run = count - n < size - index ? count - n : size - index;
        const float* q = storage + index; // q[k] .. q[k + 3]: the neighbours of read n + k
        float* o = out + n;
        int k = 0;
        if (exact)
        {
            for (; k < run; ++k)
                o[k] = q[k + 1];
        }
        else
        {
#if ORV_CUBIC_BATCH_SSE2
            const __m128 tt = _mm_set1_ps (t);
            for (; k + 4 <= run; k += 4)
                _mm_storeu_ps (o + k, cubicKernel4 (_mm_loadu_ps (q + k), _mm_loadu_ps (q + k + 1), _mm_loadu_ps (q + k + 2),
                                                    _mm_loadu_ps (q + k + 3), tt));
#endif
            for (; k < run; ++k)
                o[k] = DelayLine::cubicKernel (q[k], q[k + 1], q[k + 2], q[k + 3], t);
        }
        n += run;
        index = 0;
    }
}

// Reads of a run of samples made together: at most this many at once.
constexpr int kMaxShiftedReads = 64;

// count reads of one line, read m at d[m] back from the write index of sample m, where sample 0's
// is firstIndex and each later sample's one more; one read after another.
inline void readEachSample (DelayLine& line, int firstIndex, const float* d, float* out, int count) noexcept
{
    const int size = line.size();
    for (int m = 0; m < count; ++m)
    {
        const int w = firstIndex + m;
        line.writeIndex = w >= size ? w - size : w;
        out[m] = line.read (d[m]);
    }
}

// The same reads (count at most kMaxShiftedReads, d[m] already at least the reads' minimum of 3),
// made together: read m is made d[m] - m back from firstIndex. The subtraction is exact (whole
// samples from a position below 2^24), so every read finds the same samples with the same
// fraction. A read that would land less than a sample back of firstIndex (a short delay late in
// the run) makes the run read one sample after another instead. The line's write index is kept.
ORV_FORCE_INLINE void readCubicShifted (DelayLine& line, int firstIndex, const float* d, float* out, int count) noexcept
{
    float shifted[kMaxShiftedReads];
    int ahead = 0;
    for (int m = 0; m < count; ++m)
    {
        shifted[m] = d[m] - static_cast<float> (m);
        ahead |= shifted[m] < 1.0f ? 1 : 0;
    }
    const int kept = line.writeIndex;
    if (ahead == 0)
    {
        line.writeIndex = firstIndex;
        // Already at least the minimum, so never clamped again.
        constexpr float kNoMinimum = -3.0e38f;
        readCubicBatchOf ([&line] (int) -> const DelayLine& { return line; }, shifted, out, count, kNoMinimum);
    }
    else
    {
        readEachSample (line, firstIndex, d, out, count);
    }
    line.writeIndex = kept;
}
} // namespace orv
