#pragma once

namespace programs
{
// How long the output keeps sounding after the input stops, per engine, before the host limits.
constexpr float kMinTailSeconds = 0.5f;
constexpr float kMaxTailSeconds = 120.0f;

// Level law of the delay and effects controls: silence at or below -59.5 dB.
float delayLevelGain (float db) noexcept;

// Reverb tank: the decay time stretched by the longest of its band ratios, plus the pre-delay
// and the injection spread (ms).
float reverbTailSeconds (float decaySeconds, float decayHighRatio, float bassMultiply, float preDelayMs,
                         float spreadMs) noexcept;

// Twin delay: the longest delay (scaled by the master time) repeated until the strongest
// feedback has fallen by 60 dB.
float twinDelayTailSeconds (const float delayMs[4], const float feedbackPercent[4], float masterTime) noexcept;

// Effects engine: voice length and pre-delay, plus the feedback loop's fall by 60 dB.
float effectsTailSeconds (float lengthMs, float preDelayMs, float feedbackLevelDb, float feedbackDelayMs) noexcept;

// The tail reported to the host.
float limitTailSeconds (float seconds) noexcept;
} // namespace programs
