#include "EarlyFieldVoicing.h"

#include "dsp/Xorshift.h"

#include <algorithm>
#include <cmath>

namespace programs
{
namespace
{
// The burst's fixed opening: six taps of alternating sides and signs, each { offset ms, sign, side }.
struct FixedTap
{
    float offsetMs;
    float sign;
    int side;
};
// clang-format off
constexpr FixedTap kBurstOpening[] = {
    { 1.0592446f, +1.0f, 0 },
    { 2.2590616f, -1.0f, 1 },
    { 4.223319f,  -1.0f, 0 },
    { 6.8453255f, -1.0f, 1 },
    { 9.369259f,  +1.0f, 0 },
    { 10.245927f, -1.0f, 1 },
};
// clang-format on
constexpr float kOpeningGain = 0.18f;
constexpr float kOpeningLowpassShare = 0.3f;
// The opening starts this long before the burst base.
constexpr float kOpeningLeadMs = 12.0f;

constexpr int kRandomTaps = 96;
constexpr std::uint32_t kBurstSeed = 0x1668E74Eu;
constexpr float kBurstSpanMs = 120.0f;     // at stretch 1
constexpr float kFlatAttenuationEnd = 0.6f; // share of the span before the tail starts to fall, at stretch 1
constexpr float kReferenceSize = 38.0f;     // metres at which the burst keeps its span
constexpr float kRandomTapGain = 0.4f * 0.70710677f;

void appendBodyTaps (orv::ReverbTank& tank, const RowVoicing& rv) noexcept
{
    const float share = std::clamp (rv.block.bodyTapLowpassShare, 0.0f, 1.0f);
    for (int i = 0; i < rv.block.bodyTapCount; ++i)
    {
        const BodyTap& tap = rv.block.bodyTaps[i];
        appendEarlyTap (tank, tap.delayMs, tap.gain * rv.block.bodyTapGain, tap.side & 1, share);
    }
}

void appendAmbienceBurst (orv::ReverbTank& tank, const AmbienceVoicing& a, const EarlyFieldSource& source) noexcept
{
    const float base = source.burstBaseMs + source.preDelayMs;
    const float t0 = std::max (base - kOpeningLeadMs, 0.0f);
    for (const auto& tap : kBurstOpening)
        appendEarlyTap (tank, t0 + tap.offsetMs, tap.sign * kOpeningGain * a.burstGain, tap.side, kOpeningLowpassShare);

    // Random taps spread over the span, falling by burstTailDb after the flat part; three
    // generator steps per tap, the last one's low bit choosing the sign.
    const float span = kBurstSpanMs * a.burstStretch;
    const float flatEnd = kFlatAttenuationEnd / a.burstStretch;
    const float sizeRatio = source.sizeMetres / kReferenceSize;
    std::uint32_t x = kBurstSeed;
    for (int i = 0; i < kRandomTaps; ++i)
    {
        const std::uint32_t x1 = orv::xorshiftNext (x);
        float q = (orv::xorshiftUnipolar16 (x1) * 0.9f + (float) i + 0.05f) / (float) kRandomTaps;
        if (a.burstStretch > 1.5f)
            q = std::pow (q, 1.5f);
        const float dt = q * span;

        const std::uint32_t x2 = orv::xorshiftNext (x);
        std::uint32_t y = x2 ^ (x2 << 13);
        y ^= y >> 17;
        x = y ^ (y << 5);

        const float u2 = orv::xorshiftUnipolar16 (x2);
        const float flat = 0.8f + 0.4f * u2;
        const float cubic = 0.3f + 2.6f * u2 * u2 * u2;
        float g = flat + (cubic - flat) * a.burstShape;
        if ((y & 1u) == 0)
            g = -g;

        const float rel = dt / span;
        const float att = rel <= flatEnd ? 1.0f : std::pow (10.0f, ((rel - flatEnd) * a.burstTailDb / (1.0f - flatEnd)) / 20.0f);
        appendEarlyTap (tank, dt * sizeRatio + base, g * att * kRandomTapGain * a.burstGain, i & 1,
                        std::clamp (rel, 0.0f, 1.0f));
    }
}
} // namespace

void appendEarlyTap (orv::ReverbTank& tank, float delayMs, float gain, int side, float lowpassShare) noexcept
{
    if (tank.earlyFieldCount >= orv::ReverbTank::kEarlyFieldMax)
        return;
    double ms = std::max ((double) delayMs, 0.0);
    const double sr = tank.sampleRate;
    if (sr > 0.0)
        ms = std::round (ms * 0.001 * sr) / sr * 1000.0;

    orv::EarlyTap& tap = tank.earlyField[tank.earlyFieldCount++];
    tap.delayMs = (float) ms;
    tap.gain = gain;
    tap.side = side;
    tap.lowpassShare = lowpassShare;
    tap.feedsTank = true;
}

void fillEarlyField (orv::ReverbTank& tank, const EarlyFieldSource& source) noexcept
{
    tank.earlyFieldCount = 0;
    tank.earlyFieldRefresh = 0;
    if (source.row != nullptr && source.row->block.bodyTaps != nullptr)
        appendBodyTaps (tank, *source.row);
    else if (source.ambience != nullptr)
        appendAmbienceBurst (tank, *source.ambience, source);
}
} // namespace programs
