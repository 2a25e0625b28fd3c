/*
 * Writes the twin delay's and the effects engine's settings from a pass's voicing parameters. The
 * twin delay takes its four taps' delays, levels and feedbacks, its damping, pans, dry levels and
 * fine offsets from the parameters, but its routing, cross feed and modulation from the factory
 * entry nearest those settings; it derives its tap times in samples once, after every input is
 * set. The effects engine writes each voice-layout setting through setLayout, then the remaining
 * settings, then rebuilds its voices once more, and scales its output by the trim of the row's
 * effects program.
 */
#include "DelayEffectsVoicing.h"

#include "ProgramTables.h"
#include "RowVoicing.h"

#include <algorithm>
#include <cmath>

namespace programs
{
namespace
{
// Upper bounds for the clamps below; the feedback bound also limits negative feedback.
constexpr float kMaxDelayMs = 4000.0f;
constexpr float kMaxFeedback = 0.95f;
constexpr float kMaxFineSamples = 2000.0f;
constexpr float kMaxTimeScale = 20.0f;
// The slowest modulation rate the modulators are timed for, Hz.
constexpr float kMinModRateHz = 0.01f;
// Smoothing time constant of the modulators, as a fraction of their hold period.
constexpr double kModSmoothingFraction = 0.35;
// Each of the four modulators starts from its own seed.
constexpr std::uint32_t kModSeeds[4] = { 1000, 8919, 16838, 24757 };

constexpr float kMaxVoiceSpreadMs = 600.0f;
constexpr int kMaxVoices = 40;
constexpr float kMaxWanderMs = 100.0f;
constexpr float kMaxSlope = 255.0f;
constexpr float kMaxEffectsPreDelayMs = 500.0f;
constexpr float kMaxEchoMs = 1000.0f;
constexpr float kMaxDiffusion = 0.99f;

// Converts a percent setting to a fraction: 50 becomes 0.5.
float percent (float v) noexcept
{
    return v * 0.01f;
}

// Stores a voice-layout setting and rebuilds the layout when it changed (or was never built).
template <typename T>
void setLayout (orv::EffectsEngine& e, T& stored, T value) noexcept
{
    // An invalid layout is rebuilt even when the value matches the stored one, so the first pass
    // always builds it.
    if (! e.voicesValid || stored != value)
    {
        stored = value;
        e.updateVoices();
    }
}
} // namespace

int nearestTwinDelayEntry (const VoicingParameters& p) noexcept
{
    float levels[4];
    for (int k = 0; k < 4; ++k)
        levels[k] = delayLevelGain (p.tdLvl[k]);
    int best = 0;
    double bestDistance = 1e30;
    for (int e = 0; e < kTwinDelayProgramCount; ++e)
    {
        const auto& entry = kTwinDelayPrograms[e];
        double d = 0.0;
        for (int k = 0; k < 4; ++k)
        {
            // Delays are compared in seconds, so a 100 ms gap adds 0.01, as much as a feedback gap
            // of 10 % or a level gap of 0.1.
            const double time = ((double) p.tdDly[k] - entry.delayMs[k]) / 1000.0;
            const double feedback = (double) percent (p.tdFb[k]) - entry.feedback[k];
            const double level = (double) levels[k] - entry.level[k];
            d += time * time + feedback * feedback + level * level;
        }
        if (d < bestDistance)
        {
            bestDistance = d;
            best = e;
        }
    }
    return best;
}

void voiceTwinDelay (orv::TwinDelay& t, const VoicingParameters& p, int row) noexcept
{
    const double sr = t.sampleRate;
    for (int k = 0; k < 4; ++k)
    {
        t.delayMs[k] = std::clamp (p.tdDly[k], 0.0f, kMaxDelayMs);
        t.tapLevel[k] = delayLevelGain (p.tdLvl[k]);
        // Feedback of 120 % becomes 1.2 and is clamped to 0.95; -100 % becomes -0.95.
        t.feedback[k] = std::clamp (percent (p.tdFb[k]), -kMaxFeedback, kMaxFeedback);
    }

    for (int side = 0; side < 2; ++side)
    {
        t.dampHz[side] = p.tdRol[side];
        t.dampCoef[side] = orv::TwinDelay::dampCoefficient (t.dampHz[side], sr);
    }
    for (int side = 0; side < 2; ++side)
        t.pan[side] = std::clamp (percent (p.tdPan[side]), 0.0f, 1.0f);

    const auto& nearest = kTwinDelayPrograms[nearestTwinDelayEntry (p)];
    t.routing = nearest.routing;
    t.crossAmount = nearest.crossAmount;
    // A negative depth gives zero; 2 ms at 48 kHz is 96 samples.
    t.modDepthSamples = (float) (std::max (nearest.modDepthMs, 0.0f) * 0.001 * sr);
    // Re-seeding restarts every modulator from its fixed seed, so it happens only when the entry's
    // rate or the sample rate changes, or on the first pass.
    if (nearest.modRateHz != t.modRateHz || ! t.modValid || sr != t.modSampleRate)
    {
        t.modRateHz = nearest.modRateHz;
        t.modSampleRate = sr;
        // The floor keeps the hold period finite: a rate of 0 holds for 48000 / 0.01 = 4.8 million
        // samples at 48 kHz.
        const double rate = std::max (nearest.modRateHz, kMinModRateHz);
        for (int k = 0; k < 4; ++k)
        {
            auto& w = t.wander[k];
            w.rngState = kModSeeds[k];
            w.holdSamples = (int) (sr / rate);
            w.countdown = 0;
            w.smoothA = w.smoothB = w.target = 0.0f;
            // One-pole coefficient whose time constant is 0.35 of the hold period: at 2 Hz and 48
            // kHz that is 8400 samples, giving about 0.000119.
            w.smoothCoef = (float) (1.0 - std::exp (-1.0 / ((kModSmoothingFraction / rate) * sr)));
        }
        t.modValid = true;
    }

    for (int side = 0; side < 2; ++side)
        t.dryLevel[side] = delayLevelGain (p.tdDry[side]);
    for (int side = 0; side < 2; ++side)
        t.fineSamples[side] = std::clamp (p.tdFin[side], -kMaxFineSamples, kMaxFineSamples);
    t.timeScale = std::clamp (p.tdMst, 0.0f, kMaxTimeScale);
    // The tap times follow from the delays, fine offsets and master time set above; nothing
    // renders in between, so they are derived once.
    t.deriveDelaySamples();
    // A row of -1 always leaves linear interpolation off.
    t.linearInterpolation = row >= 0 && twinLinearInterpolationForRow (row);
}

void voiceEffects (orv::EffectsEngine& e, const VoicingParameters& p, int row) noexcept
{
    setLayout (e, e.lengthMs, std::clamp (p.fxLng, 0.0f, kMaxVoiceSpreadMs));
    // 2.5 voices round to 3; zero or negative counts become one voice, and counts above 40 become
    // 40.
    const long voices = std::lround (p.fxNum); // halves away from zero
    setLayout (e, e.voiceCount, voices <= 0 ? 1 : (int) std::min<long> (voices, kMaxVoices));
    setLayout (e, e.wanderMs, std::clamp (p.fxWan, 0.0f, kMaxWanderMs));
    setLayout (e, e.spin, std::max (p.fxSpn, 0.0f));
    setLayout (e, e.slope, std::clamp (p.fxSlp, 0.0f, kMaxSlope));

    e.preDelayMs = std::clamp (p.fxPdl, 0.0f, kMaxEffectsPreDelayMs);
    e.feedbackLevel = std::min (delayLevelGain (p.fxFbl), kMaxFeedback);
    e.feedbackMs = std::clamp (p.fxFbd, 0.0f, kMaxEchoMs);
    e.diffusion = std::clamp (percent (p.fxDif), 0.0f, kMaxDiffusion);
    e.monoAmount = std::clamp (percent (p.fxMon), 0.0f, 1.0f);
    for (int side = 0; side < 2; ++side)
    {
        e.highPassHz[side] = std::max (p.fxHp[side], 0.0f);
        e.highPassCoef[side] = orv::EffectsEngine::highPassCoefficient (e.highPassHz[side], e.sampleRate);
    }
    e.alternateSign = p.fxSgn > 0.5f;
    // Rebuilt once more after every setting is written, whether or not a layout value changed.
    e.updateVoices();

    // Rows outside 85..94 get a 0 dB trim, a gain of 1; row 87's -3 dB gives about 0.708.
    const bool effectsRow = row >= kEffectsFirstRow && row < kEffectsFirstRow + kEffectsProgramCount;
    const float trimDb = effectsRow ? kEffectsPrograms[row - kEffectsFirstRow].outputTrimDb : 0.0f;
    e.outGain = std::pow (10.0f, trimDb / 20.0f);
}
} // namespace programs
