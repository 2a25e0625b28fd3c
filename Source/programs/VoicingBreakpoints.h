#pragma once

namespace programs
{
// A piecewise-linear curve over ascending breakpoints, with a fixed value above the last one.
struct Breakpoints
{
    const float* x;
    const float* y;
    int count;
    float above; // the value for inputs above the last breakpoint

    // Linear between neighbouring breakpoints; below the first, the first segment extended.
    float at (float input) const noexcept;
};

// Reverb time (s) to decay multiplier, in Reverb mode and in the other modes.
extern const Breakpoints kDecayMultiplier480;
extern const Breakpoints kDecayMultiplier;
// Bass multiply to the internal bass ratio: the mapped law and the plain law.
extern const Breakpoints kBassMapped;
extern const Breakpoints kBassPlain;

// The displayed RT HF cutoff (Hz) and the internal damping frequency it stands for.
constexpr int kRtHfBreakpointCount = 6;
extern const float kRtHfDisplayedHz[kRtHfBreakpointCount];
extern const float kRtHfInternalHz[kRtHfBreakpointCount];
// Internal damping frequency above the top displayed cutoff.
constexpr float kRtHfInternalAboveHz = 200000.0f;
} // namespace programs
