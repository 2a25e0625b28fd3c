/*
 * Maps Ambience-mode controls to voicing values by blending the two nearest of the thirteen
 * anchors. squaredDistance measures each anchor in a normalised space of log time, size,
 * diffusion, level and log roll-off. nearestAnchors picks the best and second-best anchors and
 * weights them by inverse distance, and ambienceVoicingAt blends each voicing field with that
 * weight.
 */
#include "AmbienceAnchors.h"

#include <algorithm>
#include <cmath>

namespace programs
{
namespace
{
// Spans over which each control moves one unit of distance.
constexpr double kTimeLogSpan = 1.2;
constexpr double kSizeSpan = 41.0;
constexpr double kDiffusionSpan = 99.0;
constexpr double kLevelSpan = 127.0;
constexpr double kRollOffLogSpan = 1.4;
// Squared distances below this count as standing on the anchor.
constexpr double kExactHit = 1e-9;
// Keeps the logarithms finite for out-of-range times and roll-offs.
constexpr double kSmallestPositive = 1e-6;

double squaredDistance (const AmbienceAnchor& a, double logTime, double size, double diffusion, double level,
                        double logRollOff)
{
    // Times are compared as logarithms, so a ratio counts the same across the range: 1.2 s against
    // anchor 3's 1.1 s gives dt = ln(1.2 / 1.1) / 1.2 ≈ 0.0725.
    const double dt = (logTime - std::log ((double) a.rtm)) / kTimeLogSpan;
    const double ds = (size - a.siz) / kSizeSpan;
    const double dd = (diffusion - a.dif) / kDiffusionSpan;
    const double dl = (level - a.rtl) / kLevelSpan;
    const double dr = (logRollOff - std::log ((double) a.ardl)) / kRollOffLogSpan;
    return dt * dt + ds * ds + dd * dd + dl * dl + dr * dr;
}
} // namespace

AnchorPair nearestAnchors (float rtm, float size, float diffusion, float reverbLevel, float rollOffHz)
{
    const double logTime = std::log (std::max ((double) rtm, kSmallestPositive));
    const double logRollOff = std::log (std::max ((double) rollOffHz, kSmallestPositive));
    double d[kAmbAnchorCount];
    for (int a = 0; a < kAmbAnchorCount; ++a)
        d[a] = squaredDistance (kAmbAnchors[a], logTime, size, diffusion, reverbLevel, logRollOff);

    AnchorPair pair;
    // Anchor 1 takes best from anchor 0 only when it is strictly nearer. Later anchors also
    // replace only on a strictly smaller distance, so on a tie the earlier anchor stays best.
    if (d[1] < d[0])
    {
        pair.best = 1;
        pair.second = 0;
    }
    for (int a = 2; a < kAmbAnchorCount; ++a)
    {
        // A new best moves the old best down to second, so second always holds the runner-up.
        if (d[a] < d[pair.best])
        {
            pair.second = pair.best;
            pair.best = a;
        }
        else if (d[a] < d[pair.second])
            pair.second = a;
    }

    const double best = d[pair.best];
    // An exact hit, or a non-finite control (every distance NaN), takes the best anchor alone.
    if (best < kExactHit || ! std::isfinite (best) || ! std::isfinite (d[pair.second]))
        pair.bestWeight = 1.0f;
    else
    {
        const double inverseBest = 1.0 / best;
        // Here w = (1/d1) / (1/d1 + 1/d2) = d2 / (d1 + d2): with d1 = 0.01 and d2 = 0.03, w =
        // 0.75, so the nearer anchor gives three quarters.
        pair.bestWeight = (float) (inverseBest / (inverseBest + 1.0 / d[pair.second]));
    }
    return pair;
}

AmbienceVoicing ambienceVoicingAt (float rtm, float size, float diffusion, float reverbLevel, float rollOffHz)
{
    const auto pair = nearestAnchors (rtm, size, diffusion, reverbLevel, rollOffHz);
    const AmbienceAnchor& best = kAmbAnchors[pair.best];
    const AmbienceAnchor& second = kAmbAnchors[pair.second];
    const float w = pair.bestWeight;
    auto blend = [&] (float AmbienceAnchor::*field) { return w * (best.*field) + (1.0f - w) * (second.*field); };

    AmbienceVoicing v;
    v.earlyFieldSmoothHz = blend (&AmbienceAnchor::earlyFieldSmoothHz);
    v.burstStretch = blend (&AmbienceAnchor::burstStretch);
    v.burstTailDb = blend (&AmbienceAnchor::burstTailDb);
    // The level is blended in decibels and then turned into a linear gain: -2 dB gives about
    // 0.794.
    v.burstGain = std::pow (10.0f, blend (&AmbienceAnchor::burstLevelDb) / 20.0f);
    v.earlyFieldDiffusion = blend (&AmbienceAnchor::earlyFieldDiffusion);
    v.burstShape = blend (&AmbienceAnchor::burstShape);
    v.tapBurstScale = blend (&AmbienceAnchor::tapBurstScale);
    v.sizeFactor = blend (&AmbienceAnchor::sizeFactor);
    v.modAllpassScale = blend (&AmbienceAnchor::modAllpassScale);
    v.tankQDb = blend (&AmbienceAnchor::tankQDb);
    return v;
}
} // namespace programs
