// EffectsEngine: the block path. A chunk's input is conditioned and written to the voice lines first;
// then the modulation and the jump schedule step frame by frame (their random draws in the per-frame
// order), and between two jump events the voices render a run of frames (EffectsEngineVoices.cpp).
// Every value takes the per-frame path's operations in the same order.
#include "CubicReadBatch.h"
#include "EffectsEngine.h"

#include <algorithm>
#include <cmath>

namespace orv
{
namespace
{
// Margin of the test that a chunk's reads stay behind its writes: rounding of the estimate and the
// interpolation's outer neighbours (a read at d touches samples up to d + 3 back).
constexpr double kReachSlack = 8.0;
} // namespace

void EffectsEngine::processBlock (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept
{
    for (int start = 0; start < numSamples; start += kChunkFrames)
    {
        const int n = std::min (kChunkFrames, numSamples - start);
        if (voiceLine[0].empty() || ! readsStayBehindChunk (n))
        {
            for (int k = start; k < start + n; ++k)
                process (inL[k], inR[k], outL[k], outR[k]);
        }
        else
        {
            renderChunk (inL + start, inR + start, outL + start, outR + start, n);
        }
    }
}

bool EffectsEngine::readsStayBehindChunk (int n) const noexcept
{
    // The farthest any read of the chunk can reach: the drift moves at most kDriftStep a frame, and a
    // jump drawn in the chunk lands at most its span past the voice's smallest offset.
    const double drift =
        std::max (std::abs (driftOffset[0]), std::abs (driftOffset[1])) + n * static_cast<double> (kDriftStep);
    const double span = std::abs (voiceSpacing > 0.0f ? jumpSpan : wanderRange * kWanderJumpShare);
    const double pre = voicePreDelay();
    double farthest = 0.0;
    for (int i = 0; i < activeVoices(); ++i)
    {
        const double offset =
            std::max ({ static_cast<double> (voices.offset[i]), static_cast<double> (voices.nextOffset[i]),
                        std::abs (voices.jumpScale[i]) * span + voices.jumpBase[i] });
        farthest = std::max (farthest, voices.baseDelay[i] + pre + drift + rightLagSamples + offset);
    }
    // The first frame's read must not reach the n - 1 samples written after it.
    return farthest + kReachSlack + n < static_cast<double> (lineLength);
}

void EffectsEngine::renderChunk (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
    processedSinceReset = true;
    const int firstWrite = voiceLine[0].writeIndex;
    conditionChunk (inL, inR, n);
    writeIndex = voiceLine[0].writeIndex;
    feedbackWrite = feedbackLine.writeIndex;
    for (int side = 0; side < 2; ++side)
        voiceWindows[side].update (voiceLine[side], unwindowedWrites);
    unwindowedWrites = 0;

    const float pre = voicePreDelay();
    const int count = activeVoices();
    std::fill (scratch.sum[0], scratch.sum[0] + n, 0.0f);
    std::fill (scratch.sum[1], scratch.sum[1] + n, 0.0f);
    for (int m = 0; m < n;)
    {
        // Per frame the drift draws come before the jumps' draws.
        stepModulationInto (m);
        stepJumps (count);
        const int end = std::min (n, m + framesToNextJumpEvent (count));
        for (int k = m + 1; k < end; ++k)
            stepModulationInto (k);
        renderVoices (m, end, firstWrite, pre, count);
        skipQuietFrames (count, end - m - 1);
        m = end;
    }

    const float level = outNorm * outGain;
    for (int m = 0; m < n; ++m)
    {
        outL[m] = scratch.sum[0][m] * level;
        outR[m] = scratch.sum[1][m] * level;
    }
}

void EffectsEngine::conditionChunk (const float* inL, const float* inR, int n) noexcept
{
    float* xL = scratch.input[0];
    float* xR = scratch.input[1];
    int m = 0;
#if ORV_CUBIC_BATCH_SSE2
    // blendInput on four frames.
    {
        const float mono = 2.0f * monoAmount - 1.0f;
        const float kept = mono > 0.0f ? mono : 0.0f;
        const __m128 k = _mm_set1_ps (kept), rest = _mm_set1_ps (1.0f - kept);
        const __m128 h = _mm_set1_ps ((1.0f - std::abs (mono)) * 0.5f);
        for (; m + 4 <= n; m += 4)
        {
            const __m128 l = _mm_loadu_ps (inL + m), r = _mm_loadu_ps (inR + m);
            const __m128 a = _mm_add_ps (_mm_mul_ps (rest, l), _mm_mul_ps (k, r));
            const __m128 b = _mm_add_ps (_mm_mul_ps (rest, r), _mm_mul_ps (k, l));
            _mm_store_ps (xL + m, _mm_add_ps (a, _mm_mul_ps (_mm_sub_ps (b, a), h)));
            _mm_store_ps (xR + m, _mm_add_ps (b, _mm_mul_ps (_mm_sub_ps (a, b), h)));
        }
    }
#endif
    for (; m < n; ++m)
        blendInput (inL[m], inR[m], xL[m], xR[m]);

    // The echo line is read only here, two or more frames back, so its writes follow at once.
    for (m = 0; m < n; ++m)
    {
        float x[2] = { xL[m], xR[m] };
        feedbackLine.write (filterAndEcho (x));
        xL[m] = x[0];
        xR[m] = x[1];
    }

    for (int side = 0; side < 2; ++side)
    {
        for (int j = 0; j < 3; ++j)
            diffuseRun (diffuser[3 * side + j], diffuserIndex[3 * side + j], scratch.input[side], n,
                        diffusion * kDiffuserGain[j]);
        voiceLine[side].writeRun (scratch.input[side], n);
    }
    unwindowedWrites = std::min (lineLength, unwindowedWrites + n);
}

void EffectsEngine::diffuseRun (std::vector<float>& buffer, int& index, float* x, int n, float g) noexcept
{
    const int size = static_cast<int> (buffer.size());
    float* slots = buffer.data();
    for (int m = 0; m < n;)
    {
        // Frames up to the buffer's end use distinct slots, each written a whole buffer earlier.
        const int run = std::min (n - m, size - index);
        float* slot = slots + index;
        float* y = x + m;
        int k = 0;
#if ORV_CUBIC_BATCH_SSE2
        const __m128 gain = _mm_set1_ps (g);
        for (; k + 4 <= run; k += 4)
        {
            const __m128 in = _mm_loadu_ps (y + k);
            const __m128 out = _mm_sub_ps (_mm_loadu_ps (slot + k), _mm_mul_ps (gain, in));
            _mm_storeu_ps (slot + k, _mm_add_ps (in, _mm_mul_ps (gain, out)));
            _mm_storeu_ps (y + k, out);
        }
#endif
        for (; k < run; ++k)
        {
            const float out = slot[k] - g * y[k];
            slot[k] = y[k] + g * out;
            y[k] = out;
        }
        m += run;
        index += run;
        if (index >= size)
            index = 0;
    }
}

void EffectsEngine::stepModulationInto (int frame) noexcept
{
    stepModulation();
    scratch.drift[0][frame] = driftOffset[0];
    scratch.drift[1][frame] = driftOffset[1];
    scratch.rotorCos[frame] = rotor[0];
    scratch.rotorSin[frame] = rotor[1];
}

int EffectsEngine::framesToNextJumpEvent (int count) const noexcept
{
    // A fading voice ends its jump when its fade counter is at 1; an idle one starts a jump when its
    // countdown is below 2.
    int frames = kChunkFrames;
    for (int i = 0; i < count; ++i)
    {
        const int fade = voices.fadeRemaining[i];
        const int countdown = voices.countdown[i];
        const int toEvent = fade > 0 ? fade : (countdown > 1 ? countdown : 1);
        frames = toEvent < frames ? toEvent : frames;
    }
    return frames;
}

void EffectsEngine::skipQuietFrames (int count, int frames) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const int fading = voices.fadeRemaining[i] > 0 ? 1 : 0;
        voices.fadeRemaining[i] -= fading * frames;
        voices.countdown[i] -= (1 - fading) * frames;
    }
}

} // namespace orv
