#pragma once

#include "CubicReadBatch.h"
#include "CubicWindows.h"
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
// for highPassCoef). Files: EffectsEngine.cpp (prepare, reset, voice layout), EffectsEngineBlock.cpp
// (the block path's chunks) and EffectsEngineVoices.cpp (its voices over a run of frames); the
// per-sample path is here so that it inlines.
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

    // Per-voice state, an array per field, so that the per-sample steps common to all voices run
    // over contiguous values (and vectorise). Voice i feeds side i & 1: even voices the left,
    // odd voices the right.
    struct Voices
    {
        alignas (16) float baseDelay[kMaxVoices] = {}; // samples
        alignas (16) float gain[kMaxVoices] = {};
        alignas (16) float offset[kMaxVoices] = {};     // current random offset, samples
        alignas (16) float nextOffset[kMaxVoices] = {}; // target of the jump in progress, samples
        alignas (16) float phaseCos[kMaxVoices] = {};   // the voice's phase in the rotating mode
        alignas (16) float phaseSin[kMaxVoices] = {};
        alignas (16) float jumpScale[kMaxVoices] = {};
        alignas (16) float jumpBase[kMaxVoices] = {};    // the voice's smallest offset, samples
        alignas (16) int countdown[kMaxVoices] = {};     // samples to the next jump
        alignas (16) int fadeRemaining[kMaxVoices] = {}; // samples left in a jump crossfade
        // Smoothed powers of the current read, the jump's new read and their product.
        alignas (16) float powerNow[kMaxVoices] = {};
        alignas (16) float powerNext[kMaxVoices] = {};
        alignas (16) float powerCross[kMaxVoices] = {};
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
    // numSamples frames with the output, state and random sequence of process() called for each in
    // turn, the same bits, but with each voice read over a run of frames at a time. Settings must not
    // change during the call; an input and an output may be the same array.
    void processBlock (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept;
    // One voice's (crossfaded) read of its side's line, tracking the powers of its reads; what
    // process() does for each voice after the jump schedule.
    float readVoice (int voice, float extraDelay) noexcept;
    // Where voice i reads at an offset (in the line's own count), whether it reads a second
    // position (mid-jump), and its output while it does, from the two reads.
    float voiceReadPosition (int voice, int side, float extraDelay, float offset) const noexcept;
    bool voiceFades (int voice) const noexcept
    {
        // Both tests made (no short cut), so that it runs on several voices at a time.
        return (voices.fadeRemaining[voice] > 0) & (voices.nextOffset[voice] != voices.offset[voice]);
    }
    float mixFadingVoice (int voice, float y1, float y2) noexcept;
    // The crossfade of a voice fadeRemaining samples before the end of its jump: the mix of its reads
    // y1 (current) and y2 (new), normalised to the power between the two; pNow is the current read's
    // power, already followed for this sample, and the new read's power and the cross power follow here.
    float crossfade (int fadeRemaining, float y1, float y2, float pNow, float& pNext, float& pCross) const noexcept;
    // Its output from the three powers already followed.
    float crossfadeMix (int fadeRemaining, float y1, float y2, float pNow, float pNext, float pCross) const noexcept;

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
    Voices voices;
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
    // The settings updateVoices() last derived from (since the last reset): the same again derive
    // the same layout, so it is not derived again.
    struct LayoutSettings
    {
        double sampleRate;
        int voiceCount;
        float lengthMs, wanderMs, spin, slope;
        bool alternateSign;
        bool operator== (const LayoutSettings& o) const noexcept
        {
            return sampleRate == o.sampleRate && voiceCount == o.voiceCount && lengthMs == o.lengthMs
                   && wanderMs == o.wanderMs && spin == o.spin && slope == o.slope && alternateSign == o.alternateSign;
        }
    };
    LayoutSettings derivedSettings {};
    bool layoutDerived = false;
    // Audio has run since the last reset: from then on, layout changes carry the running jump
    // schedule over to the new timing.
    bool processedSinceReset = false;
    // Each voice's uniform draw behind its smallest offset, and the layout (pair spacing, wander
    // range, voice count) the smallest offsets were derived for: a new layout derives them anew
    // from the same draws, as a fresh start with that layout would have them.
    float jumpBaseDraw[kMaxVoices] = {};
    bool jumpBaseDrawn = false;
    float layoutSpacing = 0.0f;
    float layoutRange = 0.0f;
    int layoutCount = 0;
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
    // Without wander, any drift left by an earlier layout glides back to 0 at the drift's own rate.
    void settleDrift() noexcept;
    // What updateVoices() does when the settings changed.
    void deriveVoices() noexcept;
    // Smallest offsets for the present layout from the stored draws: 0 without spread; otherwise a
    // share of the wander range, the smallest of each side's active voices at 0.
    void followLayout (int count) noexcept;
    // The smallest offset base among the first count voices of one side.
    float smallestJumpBase (int parity, int count) const noexcept;
    // A changed jump period stretches the running countdowns (jumps and drift) in proportion, so that
    // voices keep their stagger and no countdown of a slow old timing holds a stale offset.
    void rescaleCountdowns (int oldPeriod) noexcept;
    // One frame of the input conditioning (stereo blend, high-pass, echo, diffusers): writes both voice
    // lines and returns the echo line's input.
    float conditionInput (float inL, float inR) noexcept;
    // Its steps: the stereo blend; the high-pass and the echo's return on x (left, right), giving the
    // echo line's input.
    void blendInput (float inL, float inR, float& xL, float& xR) const noexcept;
    float filterAndEcho (float* x) noexcept;
    // One frame of the slow modulation: the drift (or its glide back to 0) and the rotor.
    void stepModulation() noexcept;
    // The delay every voice read adds to its own: predelay and the fixed delay, in samples.
    float voicePreDelay() const noexcept
    {
        return (preDelayMs + kFixedDelayMs) * static_cast<float> (0.001 * sampleRate);
    }
    int activeVoices() const noexcept { return voiceCount < kMaxVoices ? voiceCount : kMaxVoices; }

    // ---- Block path (EffectsEngineBlock.cpp, EffectsEngineVoices.cpp) ----
    // Frames the block path renders together at most. Their input is written to the voice lines
    // before any is read, so that each voice reads its frames as one run.
    static constexpr int kChunkFrames = 256;
    // Reads go four frames at a time; a run's last group may reach this far past the chunk.
    static constexpr int kGroupSlack = 4;
    struct ChunkScratch
    {
        alignas (16) float drift[2][kChunkFrames + kGroupSlack] = {}; // drift offset per side after each frame's step
        alignas (16) float rotorCos[kChunkFrames + kGroupSlack] = {};
        alignas (16) float rotorSin[kChunkFrames + kGroupSlack] = {};
        alignas (16) float sum[2][kChunkFrames + kGroupSlack] = {};   // voice sum per side
        alignas (16) float input[2][kChunkFrames + kGroupSlack] = {}; // conditioned input per side
        // Each voice's current read over a run, replaced by its crossfade in a jump.
        alignas (16) float reads[kMaxVoices][kChunkFrames + kGroupSlack] = {};
        // The new reads of the voices in a jump, in voice order.
        alignas (16) float nextReads[kMaxVoices][kChunkFrames + kGroupSlack] = {};
        // The current, new and cross power of up to four jumping voices after each frame.
        alignas (16) float powers[3][4][kChunkFrames + kGroupSlack] = {};
    };
    ChunkScratch scratch;
    // The voice lines' interpolation coefficients, which all voices of a side share, and the samples
    // written to the lines since they were last brought up to date (at most lineLength).
    CubicWindows voiceWindows[2];
    int unwindowedWrites = 0;

    // Whether no read in a chunk of n frames can reach the line samples that the chunk's later frames
    // overwrite (they are written before the reads). Otherwise the chunk goes frame by frame.
    bool readsStayBehindChunk (int n) const noexcept;
    void renderChunk (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept;
    // conditionInput over a chunk: the blend four frames at a time, the high-pass and echo frame by
    // frame, each diffuser over the chunk, then the lines' writes.
    void conditionChunk (const float* inL, const float* inR, int n) noexcept;
    // One allpass diffuser over x[0 .. n - 1], four frames at a time where their slots differ.
    static void diffuseRun (std::vector<float>& buffer, int& index, float* x, int n, float g) noexcept;
    // stepModulation(), keeping the frame's drift and rotor for the voices.
    void stepModulationInto (int frame) noexcept;
    // Frames from the present one (stepped) to the next jump start or end, at least 1.
    int framesToNextJumpEvent (int count) const noexcept;
    // The jump schedule over frames without a jump event: counters only.
    void skipQuietFrames (int count, int frames) noexcept;
    // Every voice over frames [first, end) of the chunk, added to the chunk's sums; no voice starts or
    // ends a jump within them. firstWrite is the lines' write index before the chunk.
    void renderVoices (int first, int end, int firstWrite, float pre, int count) noexcept;
    // One voice's reads of its side's line over frames: frame k at ((base + drift[k]) + lag) + offset behind
    // the newest sample, as readVoice reads it; origin is the chunk's write index before its first
    // write plus the first frame's place in the chunk. Fills out up to the next multiple of four.
    // driftRange holds the smallest and the largest of drift[0 .. frames - 1].
    void readVoiceRun (int side, const float* drift, const float* driftRange, float base, float lag, float offset,
                       int origin, int frames, float* out) const noexcept;
    // followPower over the squares of y.
    float followPowerOver (float power, const float* y, int frames) const noexcept;
    // sum[k] += out[k] * gain, as the per-frame sum adds a voice.
    static void addWeighted (const float* out, float gain, float* sum, int frames) noexcept;
    // The same in the rotating mode, with the voice's weight from the rotor of each frame.
    void addTurning (const float* out, int voice, const float* rotorCos, const float* rotorSin, float* sum,
                     int frames) const noexcept;
    // crossfade() over frames of a voice whose fade counter is fade at the first, from its reads and
    // its powers after each frame; out may be y1.
    void crossfadeRun (const float* y1, const float* y2, const float* powerNow, const float* powerNext,
                       const float* powerCross, int fade, int frames, float* out) const noexcept;
    // The crossfades of up to four voices in a jump (lanes of them from voice), whose new reads are
    // in scratch.nextReads from firstSlot: their powers follow together, then each one's crossfade
    // replaces its read.
    void crossfadeJumps (const int* voice, int firstSlot, int lanes, int frames) noexcept;
    // The current read's power of the voices listed (none in a jump) over frames of their reads.
    void followSteadyPowers (const int* steady, int steadyCount, int frames) noexcept;
    // One read at position d (the line's count) for the write index origin + 1.
    static float readVoiceAt (const DelayLine& line, int origin, float d) noexcept;

    // One sample of the jump schedule of the first count voices: all counters together, then the
    // rare jump starts and ends in voice order, as they share one random sequence.
    void stepJumps (int count) noexcept;
    static constexpr int kJumpStarts = 1, kJumpEnds = 2;
    void startJump (int voice) noexcept;
    void endJump (int voice) noexcept;
    // One step of a smoothed power follower.
    static float followPower (float power, float x, float coefficient) noexcept { return power + (x - power) * coefficient; }
};

inline void EffectsEngine::stepJumps (int count) noexcept
{
    // Idle voices count down to their next jump; fading voices count down the crossfade. Written
    // without branches, so that it runs on several voices at a time.
    alignas (16) int event[kMaxVoices];
    int anyEvent = 0;
    for (int i = 0; i < count; ++i)
    {
        const int fade = voices.fadeRemaining[i];
        const int countdown = voices.countdown[i];
        const int idle = fade < 1 ? 1 : 0;
        voices.countdown[i] = countdown - idle;
        voices.fadeRemaining[i] = fade - (1 - idle);
        event[i] = (idle & (countdown < 2 ? 1 : 0)) * kJumpStarts + ((1 - idle) & (fade == 1 ? 1 : 0)) * kJumpEnds;
        anyEvent |= event[i];
    }
    if (anyEvent == 0)
        return;
    for (int i = 0; i < count; ++i)
    {
        if (event[i] == kJumpStarts)
            startJump (i);
        else if (event[i] == kJumpEnds)
            endJump (i);
    }
}

inline void EffectsEngine::startJump (int i) noexcept
{
    const float span = voiceSpacing > 0.0f ? jumpSpan : wanderRange * kWanderJumpShare;
    voices.nextOffset[i] = xorshiftUnipolar16 (xorshiftNext (rngState)) * voices.jumpScale[i] * span + voices.jumpBase[i];
    voices.fadeRemaining[i] = fadeSamples;
    voices.powerNext[i] = voices.powerNow[i];
    voices.powerCross[i] = 0.0f;
}

inline void EffectsEngine::endJump (int i) noexcept
{
    voices.offset[i] = voices.nextOffset[i];
    const float r = xorshiftUnipolar16 (xorshiftNext (rngState));
    const int next = static_cast<int> ((r + 0.5f) * static_cast<float> (jumpPeriod));
    voices.countdown[i] = next > 1 ? next : 1;
}

inline float EffectsEngine::voiceReadPosition (int i, int side, float extraDelay, float offset) const noexcept
{
    // Delays count from the sample just written (0); the line's own count starts at 1 there.
    const float common = voices.baseDelay[i] + extraDelay + driftOffset[side] + (side == 1 ? rightLagSamples : 0.0f);
    float d = common + offset;
    d = d > 1.0f ? d : 1.0f;
    d = d < maxReadDelay ? d : maxReadDelay;
    return d + 1.0f;
}

inline float EffectsEngine::readVoice (int i, float extraDelay) noexcept
{
    const int side = i & 1;
    const float y1 = voiceLine[side].readFromOne (voiceReadPosition (i, side, extraDelay, voices.offset[i]));
    voices.powerNow[i] = followPower (voices.powerNow[i], y1 * y1, powerCoef);
    // A jump to the same position (every jump of the rotating mode) has nothing to fade: the
    // power estimate of the cross term would start at zero and lift the level for no reason.
    if (! voiceFades (i))
        return y1;
    const float y2 = voiceLine[side].readFromOne (voiceReadPosition (i, side, extraDelay, voices.nextOffset[i]));
    return mixFadingVoice (i, y1, y2);
}

inline float EffectsEngine::mixFadingVoice (int i, float y1, float y2) noexcept
{
    return crossfade (voices.fadeRemaining[i], y1, y2, voices.powerNow[i], voices.powerNext[i], voices.powerCross[i]);
}

inline float EffectsEngine::crossfade (int fadeRemaining, float y1, float y2, float pNow, float& pNext,
                                       float& pCross) const noexcept
{
    pNext = followPower (pNext, y2 * y2, powerCoef);
    pCross = followPower (pCross, y1 * y2, powerCoef);
    return crossfadeMix (fadeRemaining, y1, y2, pNow, pNext, pCross);
}

inline float EffectsEngine::crossfadeMix (int fadeRemaining, float y1, float y2, float pNow, float pNext,
                                          float pCross) const noexcept
{
    // A fade longer than the current fadeSamples (the timing changed mid-jump) holds the old read.
    float a = 1.0f - static_cast<float> (fadeRemaining) / static_cast<float> (fadeSamples > 1 ? fadeSamples : 1);
    a = a > 0.0f ? a : 0.0f;
    const float b = 1.0f - a;
    float target = b * pNow + a * pNext;
    target = target > 0.0f ? target : 0.0f;
    float actual = b * b * pNow + a * a * pNext + 2.0f * a * b * pCross;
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

inline void EffectsEngine::settleDrift() noexcept
{
    for (float& offset : driftOffset)
        offset -= offset > kDriftStep ? kDriftStep : (offset < -kDriftStep ? -kDriftStep : offset);
}

inline void EffectsEngine::blendInput (float inL, float inR, float& xL, float& xR) const noexcept
{
    // Stereo blend: 0 keeps the sides, 0.5 is mono, 1 swaps them.
    const float m = 2.0f * monoAmount - 1.0f;
    const float k = m > 0.0f ? m : 0.0f;
    const float h = (1.0f - std::abs (m)) * 0.5f;
    const float a = (1.0f - k) * inL + k * inR;
    const float b = (1.0f - k) * inR + k * inL;
    xL = a + (b - a) * h;
    xR = b + (a - b) * h;
}

inline float EffectsEngine::filterAndEcho (float* x) noexcept
{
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
    return (x[0] + x[1]) * 0.5f;
}

inline float EffectsEngine::conditionInput (float inL, float inR) noexcept
{
    float x[2];
    blendInput (inL, inR, x[0], x[1]);
    const float echoInput = filterAndEcho (x);
    for (int side = 0; side < 2; ++side)
    {
        float y = x[side];
        for (int j = 0; j < 3; ++j)
            y = diffuse (diffuser[3 * side + j], diffuserIndex[3 * side + j], y, diffusion * kDiffuserGain[j]);
        voiceLine[side].write (y);
    }
    unwindowedWrites += unwindowedWrites < lineLength ? 1 : 0;
    return echoInput;
}

inline void EffectsEngine::stepModulation() noexcept
{
    if (wanderRange > 0.0f)
    {
        const float depth = wanderRange * (voiceSpacing > 0.0f ? kSpreadDriftDepth : kWanderDriftDepth);
        stepDrift (0, depth, 0.0f);
        // With spread voices the right drift partly follows the left.
        stepDrift (1, depth, voiceSpacing > 0.0f ? kRightDriftFollow : 0.0f);
    }
    else if (driftOffset[0] != 0.0f || driftOffset[1] != 0.0f)
    {
        settleDrift();
    }

    const float c = rotor[0] * rotorStep[0] - rotor[1] * rotorStep[1];
    const float s = rotor[0] * rotorStep[1] + rotor[1] * rotorStep[0];
    const float n = c * c + s * s;
    // One Newton step back to the unit circle.
    const float renorm = n > 1.0e-6f ? 1.5f - 0.5f * n : 1.0f;
    rotor[0] = c * renorm;
    rotor[1] = s * renorm;
}

inline void EffectsEngine::process (float inL, float inR, float& outL, float& outR) noexcept
{
    if (voiceLine[0].empty()) // not prepared
    {
        outL = 0.0f;
        outR = 0.0f;
        return;
    }
    processedSinceReset = true;

    const float echoInput = conditionInput (inL, inR);
    stepModulation();

    const float pre = voicePreDelay();
    const int count = activeVoices();
    stepJumps (count);

    // Every voice's read position, then all reads together, four at a time; the same for the
    // second reads of the voices in a jump crossfade.
    alignas (16) float position[kMaxVoices], y1[kMaxVoices], fadePosition[kMaxVoices], y2[kMaxVoices];
    int fadeVoice[kMaxVoices];
    // Whole pairs (left, right); a voice past count only fills a slot nobody reads.
    for (int i = 0; i < count; i += 2)
    {
        position[i] = voiceReadPosition (i, 0, pre, voices.offset[i]);
        position[i + 1] = voiceReadPosition (i + 1, 1, pre, voices.offset[i + 1]);
    }
    // The voices in a crossfade: flags for all together, then their list without branches.
    alignas (16) int fades[kMaxVoices];
    int anyFades = 0;
    for (int i = 0; i < count; ++i)
    {
        fades[i] = voiceFades (i) ? 1 : 0;
        anyFades |= fades[i];
    }
    int fading = 0;
    if (anyFades != 0)
    {
        for (int i = 0; i < count; ++i)
        {
            fadeVoice[fading] = i;
            fading += fades[i];
        }
    }
    for (int f = 0; f < fading; ++f)
    {
        const int i = fadeVoice[f];
        fadePosition[f] = voiceReadPosition (i, i & 1, pre, voices.nextOffset[i]);
    }
    readCubicBatchOf ([this] (int k) -> const DelayLine& { return voiceLine[k & 1]; }, position, y1, count, 1.0f);
    readCubicBatchOf ([this, &fadeVoice] (int k) -> const DelayLine& { return voiceLine[fadeVoice[k] & 1]; },
                      fadePosition, y2, fading, 1.0f);

    // Each voice's output: its current read, tracking its power; the crossfading voices' outputs
    // replace theirs. Then weighted and summed per side in voice order.
    alignas (16) float out[kMaxVoices];
    for (int i = 0; i < count; ++i)
        voices.powerNow[i] = followPower (voices.powerNow[i], y1[i] * y1[i], powerCoef);
    for (int i = 0; i < count; ++i)
        out[i] = y1[i];
    for (int f = 0; f < fading; ++f)
        out[fadeVoice[f]] = mixFadingVoice (fadeVoice[f], y1[fadeVoice[f]], y2[f]);
    if (spinMode)
    {
        for (int i = 0; i < count; ++i)
            out[i] = out[i] * voices.gain[i] * (rotor[0] * voices.phaseCos[i] - rotor[1] * voices.phaseSin[i]);
    }
    else
    {
        for (int i = 0; i < count; ++i)
            out[i] = out[i] * voices.gain[i];
    }
    // Pairwise, in voice order per side; an odd count's last right slot adds nothing (the sums
    // never hold -0, so adding +0 leaves them as they are).
    if ((count & 1) != 0)
        out[count] = 0.0f;
    float sum[2] = { 0.0f, 0.0f };
    for (int i = 0; i < count; i += 2)
    {
        sum[0] += out[i];
        sum[1] += out[i + 1];
    }
    writeIndex = voiceLine[0].writeIndex;

    const float level = outNorm * outGain;
    outL = sum[0] * level;
    outR = sum[1] * level;

    feedbackLine.write (echoInput);
    feedbackWrite = feedbackLine.writeIndex;
}
} // namespace orv
