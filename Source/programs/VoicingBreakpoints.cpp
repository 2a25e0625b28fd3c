/*
 * Maps an input through a piecewise-linear breakpoint curve, as the decay-multiplier and bass
 * curves here do. The RT HF tables are only data here: VoicingPass interpolates them on log axes
 * itself.
 */
#include "VoicingBreakpoints.h"

namespace programs
{
namespace
{
// clang-format off
const float kReverbTimeSeconds[]   = { 0.4f, 0.7f, 1.13f, 2.5f, 8.0f };
const float kMultiplier[]          = { 0.82f, 0.86f, 0.95f, 1.0f, 1.0f };
const float kMultiplier480[]       = { 1.45f, 1.45f, 1.1947f, 1.1908f, 0.9169f };
const float kBassIn[]              = { 0.2f, 0.6f, 1.0f, 1.2f, 1.5f, 2.0f, 4.0f };
const float kBassMappedOut[]       = { 0.25f, 0.6f, 1.0f, 1.35f, 1.8f, 2.6f, 7.0f };
const float kBassPlainIn[]         = { 0.2f, 0.4f, 0.8f, 1.0f, 1.2f, 2.0f, 4.0f };
const float kBassPlainOut[]        = { 0.3f, 0.35f, 0.5f, 0.482f, 1.099f, 3.938f, 3.938f };
// clang-format on
} // namespace

// clang-format off
const Breakpoints kDecayMultiplier480 { kReverbTimeSeconds, kMultiplier480, 5, 0.9169f };
const Breakpoints kDecayMultiplier    { kReverbTimeSeconds, kMultiplier, 5, 1.0f };
const Breakpoints kBassMapped         { kBassIn, kBassMappedOut, 7, 7.0f };
const Breakpoints kBassPlain          { kBassPlainIn, kBassPlainOut, 7, 3.938f };

const float kRtHfDisplayedHz[kRtHfBreakpointCount] = { 1580.0f, 3590.0f, 6310.0f, 10590.0f, 14000.0f, 20000.0f };
const float kRtHfInternalHz[kRtHfBreakpointCount]  = { 6784.3f, 6784.3f, 7740.8f, 27715.3f, 28269.6f, 200000.0f };
// clang-format on

float Breakpoints::at (float input) const noexcept
{
    if (input > x[count - 1])
        return above;
    int k = 1;
    while (k < count - 1 && input > x[k])
        ++k;
    // The search stops at the last segment, so inputs between the second-last and last breakpoints
    // use it, and inputs below the first extend the first segment. Example:
    // kDecayMultiplier.at(1.5) finds k = 3 and gives 0.95 + 0.05 × 0.37 / 1.37 ≈ 0.9635.
    return y[k - 1] + (y[k] - y[k - 1]) * (input - x[k - 1]) / (x[k] - x[k - 1]);
}
} // namespace programs
