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
// Its owner sizes it; the line never resizes itself.
class DelayLine
{
public:
    // Sized only through resize, which keeps length in step with it.
    std::vector<float> buffer;
    int writeIndex = 0;

    // n zero samples, write index 0.
    void resize (int n)
    {
        buffer.assign (static_cast<std::size_t> (n > 0 ? n : 0), 0.0f);
        length = static_cast<int> (buffer.size());
        writeIndex = 0;
    }

    int size() const noexcept { return length; }

    // Multiplies every stored sample by zero and keeps the write index.
    void clear() noexcept
    {
        for (auto& s : buffer)
            s *= 0.0f;
    }

    ORV_FORCE_INLINE void write (float x) noexcept
    {
        buffer[static_cast<std::size_t> (writeIndex)] = x;
        if (++writeIndex >= length)
            writeIndex = 0;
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
    ORV_FORCE_INLINE float readInteger (int n) const noexcept
    {
        return buffer[static_cast<std::size_t> (wrap (writeIndex - n))];
    }

    // Catmull-Rom read delaySamples writes back, 3-sample minimum, exact when the fraction is 0.
    ORV_FORCE_INLINE float read (float delaySamples) const noexcept
    {
        return readCubic (delaySamples > 3.0f ? delaySamples : 3.0f);
    }

    // The same kernel with a 1-sample minimum (the effects engine's voices).
    ORV_FORCE_INLINE float readFromOne (float delaySamples) const noexcept
    {
        return readCubic (delaySamples > 1.0f ? delaySamples : 1.0f);
    }

    // Linear interpolation between the samples trunc(d) and trunc(d) + 1 writes back; no minimum.
    ORV_FORCE_INLINE float readLinear (float delaySamples) const noexcept
    {
        const int n = static_cast<int> (delaySamples);
        const float f = delaySamples - static_cast<float> (n);
        const int i = wrap (writeIndex - n);
        const int j = i == 0 ? size() - 1 : i - 1;
        const float* b = buffer.data();
        return b[i] + f * (b[j] - b[i]);
    }

private:
    int length = 0;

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
        const float* b = buffer.data();

        if (f == 0.0f)
            return b[wrapBack (writeIndex - i)];

        const int n = length;
        const int base = wrapBack (writeIndex - i - 1);
        const int im1 = base == 0 ? n - 1 : base - 1;
        int i1 = base + 1;
        if (i1 >= n)
            i1 -= n;
        int i2 = base + 2;
        if (i2 >= n)
            i2 -= n;

        const float ym1 = b[im1];
        const float y0 = b[base];
        const float y1 = b[i1];
        const float y2 = b[i2];
        const float t = 1.0f - f;

        const float c0 = y0;
        const float c1 = 0.5f * (y1 - ym1);
        const float c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
        const float c3 = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);
        return ((c3 * t + c2) * t + c1) * t + c0;
    }
};
} // namespace orv
