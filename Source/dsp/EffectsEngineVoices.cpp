// EffectsEngine: the voices over a run of frames in the block path. Each voice reads its frames four
// at a time from the shared interpolation windows; the power followers step four voices at a time;
// the crossfades of jumping voices go four frames at a time; the outputs are added in voice order.
#include "CubicReadBatch.h"
#include "EffectsEngine.h"

#include <algorithm>

namespace orv
{
namespace
{
#if ORV_CUBIC_BATCH_SSE2
// A voice's reads over a run whose positions share one whole part: frame k reads window k from the
// run's first (coefficients c1 .. c3, samples from storage) at voiceReadPosition's position.
class ConsecutiveReads
{
public:
    ConsecutiveReads (const float* driftAt, float base, float lag, float offset, float longest, int whole,
                      const float* linear, const float* quadratic, const float* cubic, const float* samples) noexcept
        : drift (driftAt),
          vBase (_mm_set1_ps (base)),
          vLag (_mm_set1_ps (lag)),
          vOffset (_mm_set1_ps (offset)),
          most (_mm_set1_ps (longest)),
          wholeRun (_mm_set1_ps (static_cast<float> (whole))),
          c1 (linear),
          c2 (quadratic),
          c3 (cubic),
          storage (samples)
    {
    }

    // Clamp: the positions may reach the clamps; Exact: a position may be a whole sample.
    template <bool Clamp, bool Exact>
    void into (float* out, int frames) const noexcept
    {
        const __m128 one = _mm_set1_ps (1.0f);
        for (int k = 0; k < frames; k += 4)
        {
            __m128 d = _mm_add_ps (_mm_add_ps (_mm_add_ps (vBase, _mm_loadu_ps (drift + k)), vLag), vOffset);
            if (Clamp)
                d = _mm_min_ps (_mm_max_ps (d, one), most);
            d = _mm_add_ps (d, one);
            const __m128 f = _mm_sub_ps (d, wholeRun);
            const __m128 t = _mm_sub_ps (one, f);
            __m128 y = _mm_add_ps (_mm_mul_ps (_mm_loadu_ps (c3 + k), t), _mm_loadu_ps (c2 + k));
            y = _mm_add_ps (_mm_mul_ps (y, t), _mm_loadu_ps (c1 + k));
            y = _mm_add_ps (_mm_mul_ps (y, t), _mm_loadu_ps (storage + k + 1));
            if (Exact)
            {
                // At a whole sample the read is the sample itself.
                const __m128 exact = _mm_cmpeq_ps (f, _mm_setzero_ps());
                if (_mm_movemask_ps (exact) != 0)
                    y = _mm_or_ps (_mm_and_ps (exact, _mm_loadu_ps (storage + k + 2)), _mm_andnot_ps (exact, y));
            }
            _mm_storeu_ps (out + k, y);
        }
    }

private:
    const float* drift;
    __m128 vBase, vLag, vOffset, most, wholeRun;
    const float *c1, *c2, *c3, *storage;
};
#endif
} // namespace

void EffectsEngine::renderVoices (int first, int end, int firstWrite, float pre, int count) noexcept
{
    const int frames = end - first;
    float driftRange[2][2]; // smallest and largest drift of each side over the frames
    for (int side = 0; side < 2; ++side)
    {
        const float* drift = scratch.drift[side] + first;
        driftRange[side][0] = *std::min_element (drift, drift + frames);
        driftRange[side][1] = *std::max_element (drift, drift + frames);
    }
    // Every voice's reads first; the voices in a jump read twice.
    int steady[kMaxVoices] = {}, jumping[kMaxVoices] = {};
    int steadyCount = 0, jumpingCount = 0;
    for (int i = 0; i < count; ++i)
    {
        const int side = i & 1;
        const float* drift = scratch.drift[side] + first;
        const float base = voices.baseDelay[i] + pre;
        const float lag = side == 1 ? rightLagSamples : 0.0f;
        const int origin = firstWrite + first;
        readVoiceRun (side, drift, driftRange[side], base, lag, voices.offset[i], origin, frames, scratch.reads[i]);
        if (voiceFades (i))
        {
            readVoiceRun (side, drift, driftRange[side], base, lag, voices.nextOffset[i], origin, frames,
                          scratch.nextReads[jumpingCount]);
            jumping[jumpingCount++] = i;
        }
        else
        {
            steady[steadyCount++] = i;
        }
    }
    followSteadyPowers (steady, steadyCount, frames);
    for (int q = 0; q < jumpingCount; q += 4)
        crossfadeJumps (jumping + q, q, std::min (4, jumpingCount - q), frames);

    // Weighted and added to their side in voice order, as the per-frame sum does.
    const float* rotorCos = scratch.rotorCos + first;
    const float* rotorSin = scratch.rotorSin + first;
    for (int i = 0; i < count; ++i)
    {
        float* sum = scratch.sum[i & 1] + first;
        if (spinMode)
            addTurning (scratch.reads[i], i, rotorCos, rotorSin, sum, frames);
        else
            addWeighted (scratch.reads[i], voices.gain[i], sum, frames);
    }
}

void EffectsEngine::crossfadeJumps (const int* voice, int firstSlot, int lanes, int frames) noexcept
{
#if ORV_CUBIC_BATCH_SSE2
    // The three powers of up to four voices in the lanes, each lane's steps in frame order; a missing
    // lane repeats the first voice and is dropped.
    const float* y1[4];
    const float* y2[4];
    int v[4];
    for (int j = 0; j < 4; ++j)
    {
        const int lane = j < lanes ? j : 0;
        v[j] = voice[lane];
        y1[j] = scratch.reads[v[j]];
        y2[j] = scratch.nextReads[firstSlot + lane];
    }
    const auto gather = [&v] (const float* perVoice)
    { return _mm_setr_ps (perVoice[v[0]], perVoice[v[1]], perVoice[v[2]], perVoice[v[3]]); };
    __m128 pNow = gather (voices.powerNow), pNext = gather (voices.powerNext), pCross = gather (voices.powerCross);
    const __m128 coefficient = _mm_set1_ps (powerCoef);
    const auto step = [coefficient] (__m128 power, __m128 x)
    { return _mm_add_ps (power, _mm_mul_ps (_mm_sub_ps (x, power), coefficient)); };
    for (int k = 0; k < frames; k += 4)
    {
        __m128 a[4], b[4];
        for (int j = 0; j < 4; ++j)
        {
            a[j] = _mm_load_ps (y1[j] + k);
            b[j] = _mm_load_ps (y2[j] + k);
        }
        _MM_TRANSPOSE4_PS (a[0], a[1], a[2], a[3]);
        _MM_TRANSPOSE4_PS (b[0], b[1], b[2], b[3]);
        // Frames past the run fill their rows but leave the followers as they are.
        const int valid = frames - k;
        __m128 now[4], next[4], cross[4];
        for (int f = 0; f < 4; ++f)
        {
            now[f] = step (pNow, _mm_mul_ps (a[f], a[f]));
            next[f] = step (pNext, _mm_mul_ps (b[f], b[f]));
            cross[f] = step (pCross, _mm_mul_ps (a[f], b[f]));
            if (f < valid)
            {
                pNow = now[f];
                pNext = next[f];
                pCross = cross[f];
            }
        }
        _MM_TRANSPOSE4_PS (now[0], now[1], now[2], now[3]);
        _MM_TRANSPOSE4_PS (next[0], next[1], next[2], next[3]);
        _MM_TRANSPOSE4_PS (cross[0], cross[1], cross[2], cross[3]);
        for (int j = 0; j < 4; ++j)
        {
            _mm_store_ps (scratch.powers[0][j] + k, now[j]);
            _mm_store_ps (scratch.powers[1][j] + k, next[j]);
            _mm_store_ps (scratch.powers[2][j] + k, cross[j]);
        }
    }
    alignas (16) float lane[3][4];
    _mm_store_ps (lane[0], pNow);
    _mm_store_ps (lane[1], pNext);
    _mm_store_ps (lane[2], pCross);
    for (int j = 0; j < lanes; ++j)
    {
        voices.powerNow[v[j]] = lane[0][j];
        voices.powerNext[v[j]] = lane[1][j];
        voices.powerCross[v[j]] = lane[2][j];
    }
#else
    for (int j = 0; j < lanes; ++j)
    {
        const int i = voice[j];
        const float* y1 = scratch.reads[i];
        const float* y2 = scratch.nextReads[firstSlot + j];
        float pNow = voices.powerNow[i], pNext = voices.powerNext[i], pCross = voices.powerCross[i];
        for (int k = 0; k < frames; ++k)
        {
            pNow = followPower (pNow, y1[k] * y1[k], powerCoef);
            pNext = followPower (pNext, y2[k] * y2[k], powerCoef);
            pCross = followPower (pCross, y1[k] * y2[k], powerCoef);
            scratch.powers[0][j][k] = pNow;
            scratch.powers[1][j][k] = pNext;
            scratch.powers[2][j][k] = pCross;
        }
        voices.powerNow[i] = pNow;
        voices.powerNext[i] = pNext;
        voices.powerCross[i] = pCross;
    }
#endif
    for (int j = 0; j < lanes; ++j)
    {
        float* y1 = scratch.reads[voice[j]];
        crossfadeRun (y1, scratch.nextReads[firstSlot + j], scratch.powers[0][j], scratch.powers[1][j],
                      scratch.powers[2][j], voices.fadeRemaining[voice[j]], frames, y1);
    }
}

void EffectsEngine::followSteadyPowers (const int* steady, int steadyCount, int frames) noexcept
{
    int q = 0;
#if ORV_CUBIC_BATCH_SSE2
    // Four voices in the lanes: their reads turned to one vector per frame, then the followers'
    // steps, each lane's in frame order.
    const __m128 coefficient = _mm_set1_ps (powerCoef);
    const auto step = [coefficient] (__m128 power, __m128 y)
    { return _mm_add_ps (power, _mm_mul_ps (_mm_sub_ps (_mm_mul_ps (y, y), power), coefficient)); };
    for (; q + 4 <= steadyCount; q += 4)
    {
        const int* v = steady + q;
        const float* r0 = scratch.reads[v[0]];
        const float* r1 = scratch.reads[v[1]];
        const float* r2 = scratch.reads[v[2]];
        const float* r3 = scratch.reads[v[3]];
        __m128 power =
            _mm_setr_ps (voices.powerNow[v[0]], voices.powerNow[v[1]], voices.powerNow[v[2]], voices.powerNow[v[3]]);
        int k = 0;
        for (; k + 4 <= frames; k += 4)
        {
            __m128 f0 = _mm_load_ps (r0 + k), f1 = _mm_load_ps (r1 + k), f2 = _mm_load_ps (r2 + k);
            __m128 f3 = _mm_load_ps (r3 + k);
            _MM_TRANSPOSE4_PS (f0, f1, f2, f3);
            power = step (step (step (step (power, f0), f1), f2), f3);
        }
        for (; k < frames; ++k)
            power = step (power, _mm_setr_ps (r0[k], r1[k], r2[k], r3[k]));
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, power);
        for (int j = 0; j < 4; ++j)
            voices.powerNow[v[j]] = lanes[j];
    }
#endif
    for (; q < steadyCount; ++q)
        voices.powerNow[steady[q]] = followPowerOver (voices.powerNow[steady[q]], scratch.reads[steady[q]], frames);
}

float EffectsEngine::followPowerOver (float power, const float* y, int frames) const noexcept
{
    // Four steps a turn: the recurrence itself cannot go four at a time.
    int k = 0;
    for (; k + 4 <= frames; k += 4)
    {
        power = followPower (power, y[k] * y[k], powerCoef);
        power = followPower (power, y[k + 1] * y[k + 1], powerCoef);
        power = followPower (power, y[k + 2] * y[k + 2], powerCoef);
        power = followPower (power, y[k + 3] * y[k + 3], powerCoef);
    }
    for (; k < frames; ++k)
        power = followPower (power, y[k] * y[k], powerCoef);
    return power;
}

void EffectsEngine::addWeighted (const float* out, float gain, float* sum, int frames) noexcept
{
    int k = 0;
#if ORV_CUBIC_BATCH_SSE2
    const __m128 g = _mm_set1_ps (gain);
    for (; k + 4 <= frames; k += 4)
        _mm_storeu_ps (sum + k, _mm_add_ps (_mm_loadu_ps (sum + k), _mm_mul_ps (_mm_loadu_ps (out + k), g)));
#endif
    for (; k < frames; ++k)
        sum[k] += out[k] * gain;
}

void EffectsEngine::addTurning (const float* out, int voice, const float* rotorCos, const float* rotorSin, float* sum,
                                int frames) const noexcept
{
    const float gain = voices.gain[voice], phaseCos = voices.phaseCos[voice], phaseSin = voices.phaseSin[voice];
    int k = 0;
#if ORV_CUBIC_BATCH_SSE2
    const __m128 g = _mm_set1_ps (gain), c = _mm_set1_ps (phaseCos), s = _mm_set1_ps (phaseSin);
    for (; k + 4 <= frames; k += 4)
    {
        const __m128 weight =
            _mm_sub_ps (_mm_mul_ps (_mm_loadu_ps (rotorCos + k), c), _mm_mul_ps (_mm_loadu_ps (rotorSin + k), s));
        const __m128 y = _mm_mul_ps (_mm_mul_ps (_mm_loadu_ps (out + k), g), weight);
        _mm_storeu_ps (sum + k, _mm_add_ps (_mm_loadu_ps (sum + k), y));
    }
#endif
    for (; k < frames; ++k)
        sum[k] += out[k] * gain * (rotorCos[k] * phaseCos - rotorSin[k] * phaseSin);
}

void EffectsEngine::crossfadeRun (const float* y1, const float* y2, const float* powerNow, const float* powerNext,
                                  const float* powerCross, int fade, int frames, float* out) const noexcept
{
    int k = 0;
#if ORV_CUBIC_BATCH_SSE2
    // crossfade() on four frames; max and min keep the scalar comparisons' choice.
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f), two = _mm_set1_ps (2.0f);
    const __m128 floor = _mm_set1_ps (kPowerFloor), most = _mm_set1_ps (kMaxCrossfadeBoost);
    const __m128 length = _mm_set1_ps (static_cast<float> (fadeSamples > 1 ? fadeSamples : 1));
    __m128i remaining = _mm_sub_epi32 (_mm_set1_epi32 (fade), _mm_setr_epi32 (0, 1, 2, 3));
    const __m128i four = _mm_set1_epi32 (4);
    for (; k < frames; k += 4)
    {
        const __m128 pNow = _mm_load_ps (powerNow + k), pNext = _mm_load_ps (powerNext + k);
        const __m128 pCross = _mm_load_ps (powerCross + k);
        const __m128 a = _mm_max_ps (_mm_sub_ps (one, _mm_div_ps (_mm_cvtepi32_ps (remaining), length)), zero);
        const __m128 b = _mm_sub_ps (one, a);
        const __m128 target = _mm_max_ps (_mm_add_ps (_mm_mul_ps (b, pNow), _mm_mul_ps (a, pNext)), zero);
        __m128 actual = _mm_add_ps (_mm_mul_ps (_mm_mul_ps (b, b), pNow), _mm_mul_ps (_mm_mul_ps (a, a), pNext));
        actual = _mm_add_ps (actual, _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (two, a), b), pCross));
        actual = _mm_max_ps (actual, floor);
        const __m128 boost = _mm_min_ps (_mm_sqrt_ps (_mm_div_ps (target, actual)), most);
        const __m128 mix = _mm_add_ps (_mm_mul_ps (a, _mm_load_ps (y2 + k)), _mm_mul_ps (b, _mm_load_ps (y1 + k)));
        _mm_store_ps (out + k, _mm_mul_ps (mix, boost));
        remaining = _mm_sub_epi32 (remaining, four);
    }
#endif
    for (; k < frames; ++k)
        out[k] = crossfadeMix (fade - k, y1[k], y2[k], powerNow[k], powerNext[k], powerCross[k]);
}

void EffectsEngine::readVoiceRun (int side, const float* drift, const float* driftRange, float base, float lag,
                                  float offset, int origin, int frames, float* out) const noexcept
{
    const DelayLine& line = voiceLine[side];
#if ORV_CUBIC_BATCH_SSE2
    const float* storage = line.padded();
    const CubicWindows& windows = voiceWindows[side];
    const float* c1 = windows.linear();
    const float* c2 = windows.quadratic();
    const float* c3 = windows.cubic();
    const int size = line.size();
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 longest = _mm_set1_ps (maxReadDelay);
    const __m128 vBase = _mm_set1_ps (base), vLag = _mm_set1_ps (lag), vOffset = _mm_set1_ps (offset);

    // The same steps are monotonic, so the run's positions lie between those at its smallest and
    // largest drift. With one whole part for all of them, the run reads consecutive windows.
    const auto unclamped = [base, lag, offset] (float drift) { return ((base + drift) + lag) + offset; };
    const auto position = [this] (float d)
    {
        d = d > 1.0f ? d : 1.0f;
        d = d < maxReadDelay ? d : maxReadDelay;
        return d + 1.0f;
    };
    const float lowest = unclamped (driftRange[0]), highest = unclamped (driftRange[1]);
    const float low = position (lowest), high = position (highest);
    const int runWhole = static_cast<int> (low);
    const int runStart = line.wrap (origin - runWhole);
    const int groups = (frames + 3) / 4;
    if (low <= high && static_cast<int> (high) == runWhole && runStart + 4 * groups <= size)
    {
        const ConsecutiveReads reads (drift, base, lag, offset, maxReadDelay, runWhole, c1 + runStart, c2 + runStart,
                                      c3 + runStart, storage + runStart);
        // Inside the clamps every clamp keeps its value; above a whole sample no read is exact.
        const bool clamps = ! (lowest > 1.0f && highest < maxReadDelay);
        const bool exact = ! (low > static_cast<float> (runWhole));
        if (clamps)
            exact ? reads.into<true, true> (out, frames) : reads.into<true, false> (out, frames);
        else
            exact ? reads.into<false, true> (out, frames) : reads.into<false, false> (out, frames);
        return;
    }

    for (int k = 0; k < frames; k += 4)
    {
        // voiceReadPosition on four frames (max and min keep the scalar comparisons' choice).
        __m128 d = _mm_add_ps (_mm_add_ps (_mm_add_ps (vBase, _mm_loadu_ps (drift + k)), vLag), vOffset);
        d = _mm_add_ps (_mm_min_ps (_mm_max_ps (d, one), longest), one);
        const __m128i whole = _mm_cvttps_epi32 (d);
        const __m128 f = _mm_sub_ps (d, _mm_cvtepi32_ps (whole));
        // With one whole part for the four, the frames' windows are consecutive: frame k + j reads
        // window s + j.
        const int whole0 = _mm_cvtsi128_si32 (whole);
        const bool sameWhole = _mm_movemask_epi8 (_mm_cmpeq_epi32 (whole, _mm_shuffle_epi32 (whole, 0))) == 0xFFFF;
        const int s = line.wrap (origin + k - whole0);
        if (sameWhole && s <= size - 4)
        {
            const __m128 t = _mm_sub_ps (one, f);
            __m128 y = _mm_add_ps (_mm_mul_ps (_mm_loadu_ps (c3 + s), t), _mm_loadu_ps (c2 + s));
            y = _mm_add_ps (_mm_mul_ps (y, t), _mm_loadu_ps (c1 + s));
            y = _mm_add_ps (_mm_mul_ps (y, t), _mm_loadu_ps (storage + s + 1));
            // At a whole sample the read is the sample itself.
            const __m128 exact = _mm_cmpeq_ps (f, _mm_setzero_ps());
            if (_mm_movemask_ps (exact) != 0)
                y = _mm_or_ps (_mm_and_ps (exact, _mm_loadu_ps (storage + s + 2)), _mm_andnot_ps (exact, y));
            _mm_storeu_ps (out + k, y);
        }
        else
        {
            alignas (16) float position[4];
            _mm_store_ps (position, d);
            for (int j = 0; j < 4; ++j)
                out[k + j] = readVoiceAt (line, origin + k + j, position[j]);
        }
    }
#else
    (void) driftRange;
    for (int k = 0; k < frames; ++k)
    {
        float d = ((base + drift[k]) + lag) + offset;
        d = d > 1.0f ? d : 1.0f;
        d = d < maxReadDelay ? d : maxReadDelay;
        out[k] = readVoiceAt (line, origin + k, d + 1.0f);
    }
#endif
}

float EffectsEngine::readVoiceAt (const DelayLine& line, int origin, float d) noexcept
{
    // DelayLine's cubic read with its write index at origin + 1 (d is at least 2, never clamped).
    const int whole = static_cast<int> (d);
    const float f = d - static_cast<float> (whole);
    const float* storage = line.padded();
    if (f == 0.0f)
        return storage[line.wrap (origin - whole + 1) + 1];
    const float* p = storage + line.wrap (origin - whole);
    return DelayLine::cubicKernel (p[0], p[1], p[2], p[3], 1.0f - f);
}
} // namespace orv
