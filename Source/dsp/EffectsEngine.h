#pragma once

#include "CubicReadBatch.h"
#include "DelayLine.h"
#include "Xorshift.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace orv
{
// Chorus and echo engine. The stereo input is blended (stereo, mono or swapped), high-passed, given
// a feedback echo, diffused by two short allpass chains and written to a two-second line per side,
// which up to 40 voices read. Each voice reads at a base delay plus a random offset that jumps now
// and then, with a power-normalised crossfade between the old and the new read. Even voices feed the
// left output, odd voices the right. With no voice spread and no wander every voice is weighted by
// the cosine of a slowly turning phase instead.
// Settings are public members: whoever writes them calls updateVoices() (and highPassCoefficient()
// for highPassCoef). Files: EffectsEngine.cpp (prepare, reset, voice layout); the per-sample path is
// here so that it inlines.
class EffectsEngine
{
public:
    static constexpr int kMaxVoices = 40;
    static constexpr int kDiffusers = 6;
    // Allpass diffuser lengths in ms: left chain [0], [1], [2], right chain [3], [4], [5].
    static constexpr float kApMs[kDiffusers] = { 1.229167f, 3.916667f, 10.479167f, 0.854167f, 2.729167f, 7.4375f };
    // Allpass gain of each stage of a chain at full diffusion.
    static constexpr float kDiffuserGain[3] = { 0.763f, 0.751f, 0.625f };
    // Fixed delay under the voices' predelay; also the echo time when feedbackMs is 0.
    static constexpr float kFixedDelayMs = 2.104f;
    // The right side reads this much later than the left.
    static constexpr double kRightLagSeconds = 0.0015833;
    // Output level reference that outNorm scales the summed voice gains to.
    static constexpr float kOutputReference = 5.7356f;
    // Limit of the power-normalising gain during a jump crossfade (deep cancellation).
    static constexpr float kMaxCrossfadeBoost = 4.0f;
    // Floor of the mixed power in a crossfade, for silence.
    static constexpr float kPowerFloor = 1.0e-12f;
    // Largest change of a drift offset per sample, in samples.
    static constexpr float kDriftStep = 0.0004f;
    // Drift depth as a fraction of wanderRange, with and without spread voices.
    static constexpr float kSpreadDriftDepth = 0.2f;
    static constexpr float kWanderDriftDepth = 0.95f;
    // Share of the left drift target in the right one when the voices are spread.
    static constexpr float kRightDriftFollow = 0.35f;
    // Jump span as a fraction of wanderRange when the voices are not spread.
    static constexpr float kWanderJumpShare = 0.05f;
    static constexpr std::uint32_t kSeed = 0x9E3779B9u;

    struct Voice
    {
        float baseDelay = 0.0f; // samples
        float gain = 0.0f;
        float offset = 0.0f;     // current random offset, samples
        float nextOffset = 0.0f; // target of the jump in progress, samples
        float phaseCos = 0.0f;   // the voice's phase in the rotating mode
        float phaseSin = 0.0f;
        float jumpScale = 1.0f;
        float jumpBase = 0.0f; // the voice's smallest offset, samples
        int countdown = 0;     // samples to the next jump
        int fadeRemaining = 0; // samples left in a jump crossfade
        // Smoothed powers per side of the current read, the jump's new read and their product.
        float powerNow[2] = {}, powerNext[2] = {}, powerCross[2] = {};
    };

    // Sizes every buffer (the only allocation), then reset() and updateVoices().
    void prepare (double sampleRate);
    // Clears the audio state and restarts the random sequence; offsets are drawn anew by updateVoices().
    void reset() noexcept;
    // Derives the voice layout, jump timing, rotor and output normalisation from the settings.
    void updateVoices() noexcept;
    // Coefficient of the input high-pass stages; 0 (off) for hz <= 0 or an unknown rate.
    static float highPassCoefficient (float hz, double sampleRate) noexcept;

    void process (float inL, float inR, float& outL, float& outR) noexcept;
    // Per-voice steps of process(): the jump schedule, then the (crossfaded) read.
    void advance (Voice& v) noexcept;
    float readVoice (Voice& v, int side, float extraDelay) noexcept;
    // The parts of readVoice: where the voice reads at an offset (in the line's own count), whether
    // it reads a second position (mid-jump), and its output from the read(s), tracking their power.
    float voiceReadPosition (const Voice& v, int side, float extraDelay, float offset) const noexcept;
    static bool voiceFades (const Voice& v) noexcept { return ! (v.fadeRemaining <= 0 || v.nextOffset == v.offset); }
    float mixVoice (Voice& v, int side, float y1, float y2) noexcept;

    // ---- Rate and buffers ----
    double sampleRate = 48000.0;
    int lineLength = 8;
    int writeIndex = 0;    // next write position of both voice lines
    int feedbackWrite = 0; // next write position of the feedback line
    DelayLine voiceLine[2];
    std::vector<float> diffuser[kDiffusers];
    int diffuserIndex[kDiffusers] = {};
    DelayLine feedbackLine;
    // Longest voice or echo read, in samples: keeps the interpolation inside the lines.
    float maxReadDelay = 5.0f;
    float rightLagSamples = static_cast<float> (kRightLagSeconds * 48000.0);

    // ---- Voices ----
    Voice voices[kMaxVoices];
    int voiceCount = kMaxVoices;
    int jumpPeriod = 4800;
    int fadeSamples = 480;
    float rotor[2] = { 1.0f, 0.0f };     // cos, sin
    float rotorStep[2] = { 1.0f, 0.0f }; // cos, sin of the per-sample increment
    bool spinMode = false;
    float powerCoef = 0.002f;

    // ---- Settings and derived values ----
    float lengthMs = 0.0f;
    float wanderMs = 0.0f;
    float spin = 30.0f;
    float slope = 128.0f;
    float preDelayMs = 0.0f;
    float wanderRange = 0.0f; // samples
    float feedbackLevel = 0.0f;
    float feedbackMs = 0.0f;
    float diffusion = 0.0f;
    float monoAmount = 0.0f;
    float outNorm = 1.0f;
    float outGain = 1.0f;
    bool alternateSign = false;
    float highPassHz[2] = {};
    float highPassCoef[2] = {};
    float highPassState[2][2] = {}; // [side][stage]
    bool voicesValid = false;
    float voiceSpacing = 0.0f; // samples
    float jumpSpan = 0.0f;     // samples
    float driftOffset[2] = {};
    float driftTarget[2] = {};
    int driftCountdown[2] = {};
    std::uint32_t rngState = kSeed;

private:
    // One allpass diffuser step; the buffer's length is its delay.
    static float diffuse (std::vector<float>& buffer, int& index, float x, float g) noexcept
    {
        float& slot = buffer[static_cast<std::size_t> (index)];
        const float y = slot - g * x;
        slot = x + g * y;
        if (++index >= static_cast<int> (buffer.size()))
            index = 0;
        return y;
    }

    // Moves a side's drift toward its target, drawing a new target when its countdown runs out.
    void stepDrift (int side, float depth, float mixWithLeft) noexcept;
};

inline void EffectsEngine::advance (Voice& v) noexcept
{
    if (v.fadeRemaining < 1)
    {
        if (v.countdown-- < 2)
        {
            const float span = voiceSpacing > 0.0f ? jumpSpan : wanderRange * kWanderJumpShare;
            v.nextOffset = xorshiftUnipolar16 (xorshiftNext (rngState)) * v.jumpScale * span + v.jumpBase;
            v.fadeRemaining = fadeSamples;
            for (int side = 0; side < 2; ++side)
            {
                v.powerNext[side] = v.powerNow[side];
                v.powerCross[side] = 0.0f;
            }
        }
    }
    else if (--v.fadeRemaining == 0)
    {
        v.offset = v.nextOffset;
        const float r = xorshiftUnipolar16 (xorshiftNext (rngState));
        const int next = static_cast<int> ((r + 0.5f) * static_cast<float> (jumpPeriod));
        v.countdown = next > 1 ? next : 1;
    }
}

inline float EffectsEngine::voiceReadPosition (const Voice& v, int side, float extraDelay, float offset) const noexcept
{
    // Delays count from the sample just written (0); the line's own count starts at 1 there.
    const float common = v.baseDelay + extraDelay + driftOffset[side] + (side == 1 ? rightLagSamples : 0.0f);
    float d = common + offset;
    d = d > 1.0f ? d : 1.0f;
    d = d < maxReadDelay ? d : maxReadDelay;
    return d + 1.0f;
}

inline float EffectsEngine::readVoice (Voice& v, int side, float extraDelay) noexcept
{
    const float y1 = voiceLine[side].readFromOne (voiceReadPosition (v, side, extraDelay, v.offset));
    const float y2 = voiceFades (v) ? voiceLine[side].readFromOne (voiceReadPosition (v, side, extraDelay, v.nextOffset)) : 0.0f;
    return mixVoice (v, side, y1, y2);
}

inline float EffectsEngine::mixVoice (Voice& v, int side, float y1, float y2) noexcept
{
    v.powerNow[side] += (y1 * y1 - v.powerNow[side]) * powerCoef;
    // A jump to the same position (every jump of the rotating mode) has nothing to fade: the
    // power estimate of the cross term would start at zero and lift the level for no reason.
    if (! voiceFades (v))
        return y1;

    v.powerNext[side] += (y2 * y2 - v.powerNext[side]) * powerCoef;
    v.powerCross[side] += (y1 * y2 - v.powerCross[side]) * powerCoef;

    // A fade longer than the current fadeSamples (the timing changed mid-jump) holds the old read.
    float a = 1.0f - static_cast<float> (v.fadeRemaining) / static_cast<float> (fadeSamples > 1 ? fadeSamples : 1);
    a = a > 0.0f ? a : 0.0f;
    const float b = 1.0f - a;
    const float pNow = v.powerNow[side], pNext = v.powerNext[side];
    float target = b * pNow + a * pNext;
    target = target > 0.0f ? target : 0.0f;
    float actual = b * b * pNow + a * a * pNext + 2.0f * a * b * v.powerCross[side];
    actual = actual > kPowerFloor ? actual : kPowerFloor;
    float boost = std::sqrt (target / actual);
    boost = boost < kMaxCrossfadeBoost ? boost : kMaxCrossfadeBoost;
    return (a * y2 + b * y1) * boost;
}

inline void EffectsEngine::stepDrift (int side, float depth, float mixWithLeft) noexcept
{
    if (driftCountdown[side]-- < 2)
    {
        const float r1 = xorshiftUnipolar16 (xorshiftNext (rngState));
        const float r2 = xorshiftUnipolar16 (xorshiftNext (rngState));
        const int next = static_cast<int> ((r2 + 0.75f) * static_cast<float> (jumpPeriod));
        driftCountdown[side] = next > 1 ? next : 1;
        const float target = (2.0f * r1 - 1.0f) * depth;
        driftTarget[side] = mixWithLeft > 0.0f ? (1.0f - mixWithLeft) * target + mixWithLeft * driftTarget[0] : target;
    }
    const float gap = driftTarget[side] - driftOffset[side];
    driftOffset[side] += gap > kDriftStep ? kDriftStep : (gap < -kDriftStep ? -kDriftStep : gap);
}

inline void EffectsEngine::process (float inL, float inR, float& outL, float& outR) noexcept
{
    if (voiceLine[0].empty()) // not prepared
    {
        outL = 0.0f;
        outR = 0.0f;
        return;
    }

    // Stereo blend: 0 keeps the sides, 0.5 is mono, 1 swaps them.
    const float m = 2.0f * monoAmount - 1.0f;
    const float k = m > 0.0f ? m : 0.0f;
    const float h = (1.0f - std::abs (m)) * 0.5f;
    const float a = (1.0f - k) * inL + k * inR;
    const float b = (1.0f - k) * inR + k * inL;
    float x[2] = { a + (b - a) * h, b + (a - b) * h };

    for (int side = 0; side < 2; ++side)
    {
        const float c = highPassCoef[side];
        if (c > 0.0f)
        {
            for (float& s : highPassState[side])
            {
                s += c * (x[side] - s);
                x[side] -= s;
            }
        }
    }

    const float samplesPerMs = static_cast<float> (0.001 * sampleRate);
    if (feedbackLevel > 0.0f)
    {
        float d = (feedbackMs > 0.0f ? feedbackMs : kFixedDelayMs) * samplesPerMs;
        d = d < maxReadDelay ? d : maxReadDelay;
        const float fb = feedbackLevel * feedbackLine.read (d);
        x[0] += fb;
        x[1] += fb;
    }
    const float echoInput = (x[0] + x[1]) * 0.5f;

    for (int side = 0; side < 2; ++side)
    {
        float y = x[side];
        for (int j = 0; j < 3; ++j)
            y = diffuse (diffuser[3 * side + j], diffuserIndex[3 * side + j], y, diffusion * kDiffuserGain[j]);
        voiceLine[side].write (y);
    }

    if (wanderRange > 0.0f)
    {
        const float depth = wanderRange * (voiceSpacing > 0.0f ? kSpreadDriftDepth : kWanderDriftDepth);
        stepDrift (0, depth, 0.0f);
        // With spread voices the right drift partly follows the left.
        stepDrift (1, depth, voiceSpacing > 0.0f ? kRightDriftFollow : 0.0f);
    }

    const float c = rotor[0] * rotorStep[0] - rotor[1] * rotorStep[1];
    const float s = rotor[0] * rotorStep[1] + rotor[1] * rotorStep[0];
    const float n = c * c + s * s;
    // One Newton step back to the unit circle.
    const float renorm = n > 1.0e-6f ? 1.5f - 0.5f * n : 1.0f;
    rotor[0] = c * renorm;
    rotor[1] = s * renorm;

    const float pre = (preDelayMs + kFixedDelayMs) * samplesPerMs;
    const int count = voiceCount < kMaxVoices ? voiceCount : kMaxVoices;
    // Every voice's jump schedule first (in voice order: they share one random sequence), then all
    // reads together, four at a time, then each voice's mix in voice order.
    float position[kMaxVoices], fadePosition[kMaxVoices], y1[kMaxVoices], y2[kMaxVoices];
    const DelayLine* lines[kMaxVoices];
    const DelayLine* fadeLines[kMaxVoices];
    int fading = 0;
    for (int i = 0; i < count; ++i)
    {
        Voice& v = voices[i];
        advance (v);
        const int side = i & 1;
        lines[i] = &voiceLine[side];
        position[i] = voiceReadPosition (v, side, pre, v.offset);
        if (voiceFades (v))
        {
            fadeLines[fading] = &voiceLine[side];
            fadePosition[fading++] = voiceReadPosition (v, side, pre, v.nextOffset);
        }
    }
    readCubicBatch (lines, position, y1, count, 1.0f);
    readCubicBatch (fadeLines, fadePosition, y2, fading, 1.0f);

    float sum[2] = { 0.0f, 0.0f };
    for (int i = 0, f = 0; i < count; ++i)
    {
        Voice& v = voices[i];
        const float w = spinMode ? rotor[0] * v.phaseCos - rotor[1] * v.phaseSin : 1.0f;
        const float second = voiceFades (v) ? y2[f++] : 0.0f;
        sum[i & 1] += mixVoice (v, i & 1, y1[i], second) * v.gain * w;
    }
    writeIndex = voiceLine[0].writeIndex;

    const float level = outNorm * outGain;
    outL = sum[0] * level;
    outR = sum[1] * level;

    feedbackLine.write (echoInput);
    feedbackWrite = feedbackLine.writeIndex;
}
} // namespace orv
