#pragma once

#include "CubicReadBatch.h"
#include "DelayLine.h"

#include <vector>

namespace orv
{
// The Catmull-Rom coefficients of a DelayLine's four-sample windows, for a line that many reads
// share: window s is the line's storage s .. s + 3 (what cubicNeighbours returns), and
// DelayLine::cubicKernel over it at t is ((c3[s] t + c2[s]) t + c1[s]) t + storage[s + 1], the same
// bits. The owner calls update() with the number of samples written since the last update.
class CubicWindows
{
public:
    // Windows of a line of size zeros.
    void resize (int size)
    {
        for (auto* c : { &c1, &c2, &c3 })
            c->assign (static_cast<std::size_t> (size > 0 ? size : 0), 0.0f);
    }

    // The windows of a line filled with zeros.
    void clear() noexcept
    {
        for (auto* c : { &c1, &c2, &c3 })
            for (float& x : *c)
                x = 0.0f;
    }

    // Takes in the written samples of the line, the most recent written back: each window whose
    // newest sample is one of them is taken again. A window is read only while its samples are the
    // line's latest (reads reach at most size samples back), so one taken when its newest sample
    // was written stays right; with nearly a whole line written, every window is taken.
    void update (const DelayLine& line, int written) noexcept
    {
        const int size = line.size();
        if (written <= 0 || size != static_cast<int> (c1.size()))
            return;
        if (written > size - kWindow)
        {
            take (line.padded(), 0, size);
            return;
        }
        // Window s has its newest sample, line sample s + 2, at storage s + 3.
        const int first = line.wrap (line.writeIndex - written - 2);
        const int beforeEnd = size - first < written ? size - first : written;
        take (line.padded(), first, beforeEnd);
        take (line.padded(), 0, written - beforeEnd);
    }

    const float* linear() const noexcept { return c1.data(); }
    const float* quadratic() const noexcept { return c2.data(); }
    const float* cubic() const noexcept { return c3.data(); }

private:
    static constexpr int kWindow = 4;
    std::vector<float> c1, c2, c3;

    // Windows first .. first + count - 1 from the storage, with DelayLine::cubicKernel's operations.
    void take (const float* storage, int first, int count) noexcept
    {
        int s = first;
        const int end = first + count;
#if ORV_CUBIC_BATCH_SSE2
        const __m128 half = _mm_set1_ps (0.5f);
        for (; s + 4 <= end; s += 4)
        {
            const __m128 ym1 = _mm_loadu_ps (storage + s), y0 = _mm_loadu_ps (storage + s + 1);
            const __m128 y1 = _mm_loadu_ps (storage + s + 2), y2 = _mm_loadu_ps (storage + s + 3);
            _mm_storeu_ps (c1.data() + s, _mm_mul_ps (half, _mm_sub_ps (y1, ym1)));
            _mm_storeu_ps (c2.data() + s, _mm_sub_ps (_mm_add_ps (_mm_sub_ps (ym1, _mm_mul_ps (_mm_set1_ps (2.5f), y0)),
                                                                  _mm_mul_ps (_mm_set1_ps (2.0f), y1)),
                                                      _mm_mul_ps (half, y2)));
            _mm_storeu_ps (c3.data() + s, _mm_add_ps (_mm_mul_ps (half, _mm_sub_ps (y2, ym1)),
                                                      _mm_mul_ps (_mm_set1_ps (1.5f), _mm_sub_ps (y0, y1))));
        }
#endif
        for (; s < end; ++s)
        {
            const float ym1 = storage[s], y0 = storage[s + 1], y1 = storage[s + 2], y2 = storage[s + 3];
            c1[static_cast<std::size_t> (s)] = 0.5f * (y1 - ym1);
            c2[static_cast<std::size_t> (s)] = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
            c3[static_cast<std::size_t> (s)] = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);
        }
    }
};
} // namespace orv
