#pragma once

// Step ladders of the editor's reverb-time and size faders: per size-table entry, the shortest
// and longest reverb time the family offers there, and the family's spacing of steps between
// them. Seconds and metres.
namespace orv
{
inline constexpr int kLadderShapeSteps = 64;

extern const float kSizeRandom[39];
extern const float kRtmMinRandom[39];
extern const float kRtmMaxRandom[39];
extern const float kRtmShapeRandom[kLadderShapeSteps];

extern const float kSizeAmbience[41];
extern const float kRtmMinAmbience[41];
extern const float kRtmMaxAmbience[41];
extern const float kRtmShapeAmbience[kLadderShapeSteps];

extern const float kSizeReverb[32];
extern const float kRtmMinReverb[32];
extern const float kRtmMaxReverb[32];
} // namespace orv
