#pragma once

namespace programs
{
// One reference point of Ambience mode: where it sits in the space of the five ambience controls,
// then the voicing it stands for.
struct AmbienceAnchor
{
    float rtm;                 // reverb time, s
    float siz;                 // size, m
    float dif;                 // diffusion, %
    float rtl;                 // ambience reverb level
    float ardl;                // ambience roll-off, Hz
    float earlyFieldSmoothHz;  // the tank's early-field smoother
    float burstStretch;        // length factor of the generated burst
    float burstTailDb;         // level of the burst's last tap relative to its first
    float burstLevelDb;        // overall level of the burst
    float earlyFieldDiffusion; // the tank's early-field diffusion
    float burstShape;          // 0 flat, 1 cubic random gain law in the burst
    float tapBurstScale;       // tap-burst time factor
    float sizeFactor;          // multiplier of the size scale
    float modAllpassScale;     // the tank's modulated-allpass length scale
    float unused;
    float tankQDb;             // tank quantisation level
};

constexpr int kAmbAnchorCount = 13;
extern const AmbienceAnchor kAmbAnchors[kAmbAnchorCount];

// The ambience voicing blended from the two anchors nearest to the controls.
struct AmbienceVoicing
{
    float earlyFieldSmoothHz = 0.0f;
    float burstStretch = 1.0f;
    float burstTailDb = 0.0f;
    float burstGain = 1.0f; // linear, from the blended burst level
    float earlyFieldDiffusion = 0.0f;
    float burstShape = 0.0f;
    float tapBurstScale = 1.0f;
    float sizeFactor = 1.0f;
    float modAllpassScale = 1.0f;
    float tankQDb = -300.0f;
};

// The two anchors nearest to a control setting and the weight of the nearest.
struct AnchorPair
{
    int best = 0;
    int second = 1;
    float bestWeight = 1.0f;
};

// Nearest two anchors by squared distance over the controls (time and roll-off on log axes,
// each control over its own typical span); ties keep the earlier anchor. Weights follow the
// inverse squared distances; an exact hit takes the anchor alone.
AnchorPair nearestAnchors (float rtm, float size, float diffusion, float reverbLevel, float rollOffHz);

// The blend of the two nearest anchors' voicing.
AmbienceVoicing ambienceVoicingAt (float rtm, float size, float diffusion, float reverbLevel, float rollOffHz);
} // namespace programs
