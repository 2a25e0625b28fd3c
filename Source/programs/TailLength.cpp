#include "TailLength.h"

#include <algorithm>
#include <cmath>

namespace programs
{
namespace
{
constexpr float kDelayMuteDb = -59.5f;
constexpr float kSilenceDb = -100.0f;
// Feedback at or below this counts as none.
constexpr float kNoFeedback = 0.001f;
// -log10 of the loop gain is floored here, so near-unity feedback gives a long but finite tail.
constexpr float kMinLogLoss = 0.05f;
constexpr float kMaxTwinFeedback = 0.95f;
// Three decades: the time to fall by 60 dB.
constexpr float kDecadesFor60Db = 3.0f;
// Effects loop period when its feedback delay is zero, per decade.
constexpr float kEffectsMinimumDecadeSeconds = 0.006312f;
// The reverb's decay time undoes the voicing's 0.9009009 scaling (1.11) and gets a 15 % margin.
constexpr float kReverbDecayUnscale = 1.11f;
constexpr float kReverbMargin = 1.15f;
constexpr float kEngineReleaseSeconds = 0.5f;
} // namespace

float delayLevelGain (float db) noexcept
{
    return (db <= kDelayMuteDb || ! (db > kSilenceDb)) ? 0.0f : std::pow (10.0f, 0.05f * db);
}

float reverbTailSeconds (float decaySeconds, float decayHighRatio, float bassMultiply, float preDelayMs,
                         float spreadMs) noexcept
{
    const float ratio = std::max ({ decayHighRatio, bassMultiply, 1.0f });
    return decaySeconds * kReverbDecayUnscale * ratio * kReverbMargin + 0.001f * preDelayMs + 0.001f * spreadMs;
}

float twinDelayTailSeconds (const float delayMs[4], const float feedbackPercent[4], float masterTime) noexcept
{
    float longest = 0.0f, strongest = 0.0f;
    for (int k = 0; k < 4; ++k)
    {
        longest = std::max (longest, delayMs[k]);
        strongest = std::max (strongest, std::abs (feedbackPercent[k]) * 0.01f);
    }
    const float x = std::max (masterTime, 1.0f) * longest * 0.001f;
    if (strongest > kNoFeedback)
        return x * kDecadesFor60Db / std::max (-std::log10 (std::min (strongest, kMaxTwinFeedback)), kMinLogLoss)
               + kEngineReleaseSeconds;
    return x + kEngineReleaseSeconds;
}

float effectsTailSeconds (float lengthMs, float preDelayMs, float feedbackLevelDb, float feedbackDelayMs) noexcept
{
    const float g = std::abs (std::min (delayLevelGain (feedbackLevelDb), kMaxTwinFeedback));
    const float d0 = std::clamp (feedbackDelayMs, 0.0f, 1000.0f);
    float e = 0.0f;
    if (g > kNoFeedback)
    {
        const float d = d0 > 0.0f ? kDecadesFor60Db * 0.001f * d0 : kEffectsMinimumDecadeSeconds;
        e = d / std::max (-std::log10 (g), kMinLogLoss);
    }
    return 2.0f * 0.001f * lengthMs + 0.001f * preDelayMs + e + kEngineReleaseSeconds;
}

float limitTailSeconds (float seconds) noexcept
{
    if (! (seconds > kMinTailSeconds))
        return kMinTailSeconds;
    return std::min (seconds, kMaxTailSeconds);
}
} // namespace programs
