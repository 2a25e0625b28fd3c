#pragma once

#include <cstdint>

namespace orv
{
// Xorshift generator (shifts 13, 17, 5) shared by every engine.
// The new state is both the next state and the drawn value.
inline std::uint32_t xorshiftNext (std::uint32_t& state) noexcept
{
    std::uint32_t s = state;
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    state = s;
    return s;
}

// (s & 0xFFFFFF) / 8388607 - 1, range [-1, 1].
inline float xorshiftBipolar24 (std::uint32_t s) noexcept
{
    return static_cast<float> (s & 0xFFFFFFu) / 8388607.0f - 1.0f;
}

// (s & 0xFFFF) / 65535, range [0, 1].
inline float xorshiftUnipolar16 (std::uint32_t s) noexcept
{
    return static_cast<float> (s & 0xFFFFu) / 65535.0f;
}

// (s & 0x3FF) / 1023, range [0, 1].
inline float xorshiftUnit10 (std::uint32_t s) noexcept
{
    return static_cast<float> (s & 0x3FFu) / 1023.0f;
}
} // namespace orv
