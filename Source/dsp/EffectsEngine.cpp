// EffectsEngine: buffers, clearing and the voice layout.
#include "EffectsEngine.h"
#include "DspConstants.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace orv
{
namespace
{
// Line length: two seconds plus a margin for the interpolation taps.
constexpr double kLineSeconds = 2.0;
constexpr int kLineMargin = 64;
// Time constant of the crossfade power followers.
constexpr double kPowerSeconds = 0.01;
// Longest jump crossfade.
constexpr double kMaxFadeSeconds = 0.08;
// Jumps per second of one voice, and rotor turns per second, at spin 0 with all 40 voices.
constexpr double kJumpRate = 0.06;
constexpr double kRotorRate = 0.01765;
// Spin is counted in eighths of an octave of those rates.
constexpr double kOctavesPerSpin = 0.125;
// Beyond this the rates are meaningless anyway; keeps them finite for any spin.
constexpr double kMaxSpinOctaves = 100.0;
constexpr double kMinJumpsPerSecond = 0.01;
// The wander span is at most this many voice spacings.
constexpr double kWanderSpacings = 4.0;
// Share of the wander range that a spread voice's jumps cover, and that its smallest offset spans.
constexpr double kJumpSpanShare = 0.8;
constexpr double kJumpBaseShare = 0.2;
// Below this many half-spans per spacing a jump still moves by one pair spacing.
constexpr double kMinSpanSteps = 0.25;
// Voice level across the voices: dB per slope step at the last voice, and the level there at slope 0.
constexpr double kSlopeDbPerStep = 0.23665;
constexpr double kSlopeBaseDb = -34.09 + 9.5;

// One uniform draw in [0, 1] from the engine's generator.
float draw (std::uint32_t& state) noexcept
{
    return xorshiftUnipolar16 (xorshiftNext (state));
}
} // namespace

float EffectsEngine::highPassCoefficient (float hz, double rate) noexcept
{
    if (! (hz > 0.0f) || ! (rate > 0.0))
        return 0.0f;
    return static_cast<float> (1.0 - std::exp (-kTwoPi * hz / rate));
}

void EffectsEngine::prepare (double rate)
{
    sampleRate = rate;
    const double sizingRate = rate > 0.0 ? rate : 0.0;
    powerCoef = static_cast<float> (1.0 - std::exp (-1.0 / std::max (1.0, kPowerSeconds * sizingRate)));

    lineLength = static_cast<int> (kLineSeconds * sizingRate) + kLineMargin;
    maxReadDelay = static_cast<float> (lineLength - 3);
    rightLagSamples = static_cast<float> (kRightLagSeconds * sizingRate);
    for (auto& line : voiceLine)
        line.resize (lineLength);
    for (auto& windows : voiceWindows)
        windows.resize (lineLength);
    feedbackLine.resize (lineLength);
    for (int j = 0; j < kDiffusers; ++j)
    {
        const long length = std::lround (kApMs[j] * 0.001 * sizingRate);
        diffuser[j].assign (static_cast<std::size_t> (length < 2 ? 1 : length), 0.0f);
    }

    reset();
    updateVoices();
    for (int side = 0; side < 2; ++side)
        highPassCoef[side] = highPassCoefficient (highPassHz[side], rate);
}

void EffectsEngine::reset() noexcept
{
    for (auto& line : voiceLine)
    {
        line.fill (0.0f);
        line.writeIndex = 0;
    }
    for (auto& windows : voiceWindows)
        windows.clear();
    unwindowedWrites = 0;
    feedbackLine.fill (0.0f);
    feedbackLine.writeIndex = 0;
    for (int j = 0; j < kDiffusers; ++j)
    {
        std::fill (diffuser[j].begin(), diffuser[j].end(), 0.0f);
        diffuserIndex[j] = 0;
    }
    writeIndex = 0;
    feedbackWrite = 0;

    rotor[0] = 1.0f;
    rotor[1] = 0.0f;
    for (int i = 0; i < kMaxVoices; ++i)
    {
        voices.offset[i] = voices.nextOffset[i] = 0.0f;
        voices.fadeRemaining[i] = 0;
        voices.powerNow[i] = voices.powerNext[i] = voices.powerCross[i] = 0.0f;
        // Staggered over one jump period so that the voices do not jump together.
        voices.countdown[i] = static_cast<int> (static_cast<std::int64_t> (i) * jumpPeriod / kMaxVoices) + 1;
    }
    voicesValid = false;
    layoutDerived = false;
    processedSinceReset = false;
    jumpBaseDrawn = false;

    for (auto& side : highPassState)
        side[0] = side[1] = 0.0f;
    for (int side = 0; side < 2; ++side)
    {
        driftOffset[side] = driftTarget[side] = 0.0f;
        driftCountdown[side] = 0;
    }
    rngState = kSeed;
}

void EffectsEngine::updateVoices() noexcept
{
    if (! (sampleRate > 0.0))
        return;
    // The settings are set again before every block; unchanged ones derive nothing new.
    const LayoutSettings settings { sampleRate, voiceCount, lengthMs, wanderMs, spin, slope, alternateSign };
    if (layoutDerived && settings == derivedSettings)
        return;
    deriveVoices();
    derivedSettings = settings;
    layoutDerived = true;
}

void EffectsEngine::deriveVoices() noexcept
{
    const double sr = sampleRate;
    const double samplesPerMs = 0.001 * sr;
    const int n = std::clamp (voiceCount, 1, kMaxVoices);

    // Spacing between neighbouring voice pairs; fewer than three voices have none.
    const double stepMs = n >= 3 ? static_cast<double> (lengthMs) / (n - 2) : 0.0;
    voiceSpacing = static_cast<float> (stepMs * samplesPerMs);

    const double wander = wanderMs * samplesPerMs;
    double range = kWanderSpacings * voiceSpacing;
    if (! (range > 0.0 && range < wander))
        range = wander;
    wanderRange = static_cast<float> (range);

    // Spread voices jump by whole pair spacings so that they keep off each other's delays.
    const double halfSpans = voiceSpacing > 0.0f ? kJumpSpanShare * range / (2.0 * voiceSpacing) : 0.0;
    double steps = std::floor (halfSpans + 0.5);
    if (halfSpans >= kMinSpanSteps)
        steps = std::max (steps, 1.0);
    jumpSpan = static_cast<float> (steps >= 1.0 ? 2.0 * voiceSpacing * steps : kJumpSpanShare * range);

    // Fewer voices jump and turn proportionally faster.
    const double speed = std::pow (2.0, std::clamp (spin * kOctavesPerSpin, -kMaxSpinOctaves, kMaxSpinOctaves));
    const double perVoice = static_cast<double> (kMaxVoices) / n;
    const double jumpsPerSecond = kJumpRate * speed * perVoice;
    const double period = sr / std::max (kMinJumpsPerSecond, jumpsPerSecond);
    const int oldPeriod = jumpPeriod;
    jumpPeriod = static_cast<int> (std::clamp (period, 1.0, 1.0e9));
    if (processedSinceReset && jumpPeriod != oldPeriod)
        rescaleCountdowns (oldPeriod);
    fadeSamples = std::max (1, std::min (jumpPeriod / 3, static_cast<int> (kMaxFadeSeconds * sr)));

    spinMode = wanderMs <= 0.0f && lengthMs <= 0.0f;
    const double turn = kTwoPi * (speed * kRotorRate * perVoice) / sr;
    rotorStep[0] = static_cast<float> (std::cos (turn));
    rotorStep[1] = static_cast<float> (std::sin (turn));

    // Voice phases evenly around the circle, the right voices in opposite phase.
    for (int i = 0; i < kMaxVoices; ++i)
    {
        const double phase = i * kTwoPi / kMaxVoices + ((i & 1) != 0 ? kPi : 0.0);
        voices.phaseCos[i] = static_cast<float> (std::cos (phase));
        voices.phaseSin[i] = static_cast<float> (std::sin (phase));
    }

    // Voices 2k (left) and 2k + 1 (right) share delay and level; the level tilts towards the last pair.
    for (int i = 0; i < n; ++i)
    {
        const int pair = i & ~1;
        voices.baseDelay[i] = static_cast<float> (stepMs * pair * samplesPerMs);
        const double x = n == 1 ? 0.0 : static_cast<double> (pair) / (n - 1);
        float gain = static_cast<float> (std::pow (10.0, x * (slope * kSlopeDbPerStep + kSlopeBaseDb) / 20.0));
        if (alternateSign && (i & 1) != 0)
            gain = -gain;
        voices.gain[i] = gain;
    }

    // Output power of the voice sum; voices on one side reading the same delay add coherently.
    double power = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double gi = voices.gain[i];
        power += gi * gi;
        for (int j = i + 2; j < n; j += 2)
            if (voices.baseDelay[j] == voices.baseDelay[i])
                power += 2.0 * gi * voices.gain[j];
    }
    outNorm = static_cast<float> (power > 0.0 ? kOutputReference / std::sqrt (power) : kOutputReference);

    std::fill (std::begin (voices.jumpScale), std::end (voices.jumpScale), 1.0f);

    // Initial offsets, once per reset; later layouts keep the running offsets, which reach the new
    // layout's smallest offsets at their next jumps.
    if (voicesValid)
    {
        if (voiceSpacing != layoutSpacing || wanderRange != layoutRange || n != layoutCount)
            followLayout (n);
        return;
    }
    if (! (range > 0.0))
        return;
    layoutSpacing = voiceSpacing;
    layoutRange = wanderRange;
    layoutCount = n;
    if (voiceSpacing > 0.0f)
    {
        for (int i = 0; i < kMaxVoices; ++i)
        {
            jumpBaseDraw[i] = draw (rngState);
            voices.jumpBase[i] = jumpBaseDraw[i] * wanderRange * static_cast<float> (kJumpBaseShare);
            voices.offset[i] = draw (rngState) * jumpSpan + voices.jumpBase[i];
        }
        jumpBaseDrawn = true;
        // Per side, the active voice with the smallest base starts at offset 0.
        for (int parity = 0; parity < 2 && parity < n; ++parity)
        {
            const float smallest = smallestJumpBase (parity, n);
            if (smallest > 0.0f)
            {
                for (int i = parity; i < kMaxVoices; i += 2)
                {
                    voices.jumpBase[i] -= smallest;
                    voices.offset[i] -= smallest;
                }
            }
        }
    }
    else
    {
        for (int i = 0; i < kMaxVoices; ++i)
        {
            voices.jumpBase[i] = 0.0f;
            voices.offset[i] = draw (rngState) * wanderRange * kWanderJumpShare;
        }
    }
    voicesValid = true;
}

void EffectsEngine::followLayout (int count) noexcept
{
    layoutSpacing = voiceSpacing;
    layoutRange = wanderRange;
    layoutCount = count;
    if (! (voiceSpacing > 0.0f))
    {
        std::fill (std::begin (voices.jumpBase), std::end (voices.jumpBase), 0.0f);
        return;
    }
    if (! jumpBaseDrawn)
    {
        for (float& d : jumpBaseDraw)
            d = draw (rngState);
        jumpBaseDrawn = true;
    }
    for (int i = 0; i < kMaxVoices; ++i)
        voices.jumpBase[i] = jumpBaseDraw[i] * wanderRange * static_cast<float> (kJumpBaseShare);
    for (int parity = 0; parity < 2 && parity < count; ++parity)
    {
        const float smallest = smallestJumpBase (parity, count);
        if (smallest > 0.0f)
            for (int i = parity; i < kMaxVoices; i += 2)
                voices.jumpBase[i] -= smallest;
    }
}

float EffectsEngine::smallestJumpBase (int parity, int count) const noexcept
{
    float smallest = voices.jumpBase[parity];
    for (int i = parity; i < count; i += 2)
        smallest = std::min (smallest, voices.jumpBase[i]);
    return smallest;
}

void EffectsEngine::rescaleCountdowns (int oldPeriod) noexcept
{
    const double ratio = static_cast<double> (jumpPeriod) / std::max (1, oldPeriod);
    const auto rescale = [ratio] (int countdown) {
        return static_cast<int> (std::clamp (countdown * ratio, 1.0, 1.0e9));
    };
    for (int& countdown : voices.countdown)
        countdown = rescale (countdown);
    for (int& countdown : driftCountdown)
        countdown = rescale (countdown);
}
} // namespace orv
