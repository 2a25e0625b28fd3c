#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>

namespace orv
{
// The inputs an update operation last ran with, so that a call with the same inputs can return at once.
// Inputs are floats (the caller converts rates and flags, so the rounding is visible at the call) and
// compare with ==: a NaN input never matches, so an operation fed a NaN runs on every call.
class InputCache
{
public:
    static constexpr std::size_t kCapacity = 12; // the longest input list, the decay design's

    // True, with the inputs stored, when the cache is invalid or any input differs from the stored one.
    template <typename... Floats>
    bool changed (Floats... inputs) noexcept
    {
        static_assert ((std::is_same_v<Floats, float> && ...), "convert each input to float at the call");
        static_assert (sizeof...(Floats) > 0 && sizeof...(Floats) <= kCapacity, "input count out of range");
        constexpr std::size_t count = sizeof...(Floats);
        const float next[count] = { inputs... };
        if (valid && storedCount == count && std::equal (next, next + count, stored))
            return false;
        std::copy (next, next + count, stored);
        storedCount = count;
        valid = true;
        return true;
    }

    // The next call recomputes, whatever its inputs.
    void invalidate() noexcept { valid = false; }

private:
    float stored[kCapacity] = {};
    std::size_t storedCount = 0;
    bool valid = false;
};
} // namespace orv
