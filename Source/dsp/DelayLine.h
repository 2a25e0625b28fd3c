#pragma once

#include <cstddef>
#include <vector>

#if defined(__GNUC__) || defined(__clang__)
    #define ORV_FORCE_INLINE inline __attribute__ ((always_inline))
#elif defined(_MSC_VER)
    #define ORV_FORCE_INLINE __forceinline
#else
    #define ORV_FORCE_INLINE inline
#endif

namespace orv
{
// Circular sample buffer read at fractional positions.
// Its owner sizes it; the line never resizes itself. Storage keeps copies of the samples on
// either side of the wrap (the last before the first, the first two after the last), so that
// an interpolating read finds its four neighbours side by side without wrapping each one.
class DelayLine
{
public:
    // read()'s minimum delay: a cubic read needs a neighbour on either side behind the write.
    static constexpr float kReadMinimum = 3.0f;
    // A delay at least read()'s minimum, as read() takes it (NaN reads at the minimum).
    static float atLeastReadMinimum (float d) noexcept { return d > kReadMinimum ? d : kReadMinimum; }

    int writeIndex = 0;

    // n zero samples, write index 0.
    void resize (int n)
    {
        length = n > 0 ? n : 0;
        storage.assign (static_cast<std::size_t> (length > 0 ? length + kPadding : 0), 0.0f);
        writeIndex = 0;
    }

    int size() const noexcept { return length; }
    bool empty() const noexcept { return length == 0; }

    // Sample i (0 .. size() - 1) of the ring, as written; data() points at sample 0.
    float sample (int i) const noexcept { return storage[static_cast<std::size_t> (i + 1)]; }
    const float* data() const noexcept { return storage.data() + 1; }
    // Every sample of the ring in index order (a copy, for inspection).
    std::vector<float> samples() const
    {
        return length > 0 ? std::vector<float> (storage.begin() + 1, storage.begin() + 1 + length) : std::vector<float>();
    }

    // Multiplies every stored sample by zero and keeps the write index.
    void clear() noexcept
    {
        for (auto& s : storage)
            s *= 0.0f;
    }

    // Sets every sample to v and keeps the write index.
    void fill (float v) noexcept
    {
        for (auto& s : storage)
            s = v;
    }

    ORV_FORCE_INLINE void write (float x) noexcept
    {
        const int w = writeIndex;
        storage[static_cast<std::size_t> (w + 1)] = x;
        if (w < 2 || w == length - 1)
            writeCopies (w, x);
        writeIndex = w + 1 >= length ? 0 : w + 1;
    }

    // write (x[0]), ..., write (x[n - 1]): contiguous copies, then the copies beside the wrap.
    void writeRun (const float* x, int n) noexcept
    {
        if (length == 0)
            return;
        float* const s = storage.data();
        int w = writeIndex;
        for (int done = 0; done < n;)
        {
            const int room = length - w;
            const int part = n - done < room ? n - done : room;
            for (int k = 0; k < part; ++k)
                s[w + 1 + k] = x[done + k];
            done += part;
            w += part;
            if (w == length)
                w = 0;
        }
        s[0] = s[length];
        s[length + 1] = s[1];
        s[length + 2] = s[1 + 1 % length];
        writeIndex = w;
    }

    // Below 0: add the size as often as needed (one division, no loop);
    // at or above the size: subtract it once.
    ORV_FORCE_INLINE int wrap (int index) const noexcept
    {
        const int n = length;
        if (index < 0)
        {
            index += n;
            if (index < 0)
                index += n * ((-index - 1) / n + 1);
        }
        else if (index >= n)
        {
            index -= n;
        }
        return index;
    }

    // The sample n writes back (1 = most recent), no minimum, no interpolation.
    ORV_FORCE_INLINE float readInteger (int n) const noexcept { return sample (wrap (writeIndex - n)); }

    // Catmull-Rom read delaySamples writes back, 3-sample minimum, exact when the fraction is 0.
    ORV_FORCE_INLINE float read (float delaySamples) const noexcept { return readAtLeast (delaySamples, kReadMinimum); }

    // The same kernel with a 1-sample minimum (the effects engine's voices).
    ORV_FORCE_INLINE float readFromOne (float delaySamples) const noexcept { return readAtLeast (delaySamples, 1.0f); }

    // The kernel at delaySamples, or at minimum (1 or more) when delaySamples is below it or NaN.
    ORV_FORCE_INLINE float readAtLeast (float delaySamples, float minimum) const noexcept
    {
        return readCubic (delaySamples > minimum ? delaySamples : minimum);
    }

    // The four samples a cubic read with integer part i (at least 1) interpolates, side by side:
    // i + 2, i + 1, i and i - 1 writes back.
    ORV_FORCE_INLINE const float* cubicNeighbours (int i) const noexcept
    {
        return storage.data() + wrapBack (writeIndex - i - 1);
    }

    // The storage itself: index k + 1 holds sample k, with the copies beside the wrap at 0,
    // size() + 1 and size() + 2 (runs of cubic reads walk it directly).
    const float* padded() const noexcept { return storage.data(); }

    // Catmull-Rom between y0 (t = 0) and y1 (t = 1), with ym1 and y2 the outer neighbours.
    static ORV_FORCE_INLINE float cubicKernel (float ym1, float y0, float y1, float y2, float t) noexcept
    {
        const float c0 = y0;
        const float c1 = 0.5f * (y1 - ym1);
        const float c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
        const float c3 = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);
        return ((c3 * t + c2) * t + c1) * t + c0;
    }

    // Linear interpolation between the samples trunc(d) and trunc(d) + 1 writes back; no minimum.
    ORV_FORCE_INLINE float readLinear (float delaySamples) const noexcept
    {
        const int n = static_cast<int> (delaySamples);
        const float f = delaySamples - static_cast<float> (n);
        const int i = wrap (writeIndex - n);
        // Storage index i + 1 holds sample i, index i the sample before it (wrapped).
        const float* s = storage.data();
        return s[i + 1] + f * (s[i] - s[i + 1]);
    }

private:
    // Storage: [sample size-1] [samples 0 .. size-1] [sample 0] [sample 1 % size].
    static constexpr int kPadding = 3;
    std::vector<float> storage;
    int length = 0;

    // Keeps the copies beside the wrap in step with sample w.
    void writeCopies (int w, float x) noexcept
    {
        float* s = storage.data();
        if (w == length - 1)
            s[0] = x;
        if (w == 0)
            s[length + 1] = x;
        if (w == 1 % length)
            s[length + 2] = x;
    }

    // An index at most writeIndex brought into range: only the step below 0 can happen.
    ORV_FORCE_INLINE int wrapBack (int index) const noexcept
    {
        if (index < 0)
        {
            index += length;
            if (index < 0)
                index += length * ((-index - 1) / length + 1);
        }
        return index;
    }

    // The Catmull-Rom kernel at d >= 1 writes back.
    ORV_FORCE_INLINE float readCubic (float d) const noexcept
    {
        const int i = static_cast<int> (d);
        const float f = d - static_cast<float> (i);
        const float* s = storage.data();

        if (f == 0.0f)
            return s[wrapBack (writeIndex - i) + 1];

        const float* p = cubicNeighbours (i);
        return cubicKernel (p[0], p[1], p[2], p[3], 1.0f - f);
    }
};
} // namespace orv
