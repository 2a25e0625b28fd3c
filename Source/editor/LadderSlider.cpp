/*
 * LadderSlider replaces a slider's linear travel with a piecewise-linear walk over a table of step
 * values, and buildLadders fills the two tables the editor points its reverb-time and size faders
 * at. The editor sets `steps` and `numSteps` directly and rewrites the arrays in place, so a
 * rebuilt ladder takes effect on the next paint or drag. While the ladder is active,
 * proportionOfLengthToValue and valueToProportionOfLength are inverses of each other and snapValue
 * lands on a table entry. Otherwise each call falls through to juce::Slider. buildLadders picks
 * the family entry nearest the current size, spaces reverb times logarithmically between that
 * entry's limits, and copies the family's in-range sizes.
 */
#include "editor/LadderSlider.h"

#include "dsp/RtmNodes.h"
#include "editor/LadderTables.h"

#include <algorithm>
#include <cmath>

// While suppressPaint is set, the slider draws nothing.
void LadderSlider::paint (juce::Graphics& g)
{
    if (! suppressPaint)
        juce::Slider::paint (g);
}

// With five steps, proportion 0.6 gives x = 2.4, so the value lies 40% of the way from steps[2] to
// steps[3]. At proportion 1, k is clamped to 3, which gives exactly steps[4].
double LadderSlider::proportionOfLengthToValue (double proportion)
{
    if (! ladderActive())
        return juce::Slider::proportionOfLengthToValue (proportion);
    const double x = (double) (numSteps - 1) * juce::jlimit (0.0, 1.0, proportion);
    const int k = juce::jlimit (0, numSteps - 2, (int) std::floor (x));
    return (double) steps[k] + ((double) steps[k + 1] - (double) steps[k]) * (x - (double) k);
}

// The inverse walk first finds the segment that holds the value. With steps {1, 2, 4, 8}, the
// value 3 lies halfway along segment 1, giving (1 + 0.5) / 3 = 0.5. A zero-width segment maps to
// its start.
double LadderSlider::valueToProportionOfLength (double value)
{
    if (! ladderActive())
        return juce::Slider::valueToProportionOfLength (value);
    if (value <= (double) steps[0])
        return 0.0;
    if (value >= (double) steps[numSteps - 1])
        return 1.0;
    int k = 0;
    while (k < numSteps - 2 && value > (double) steps[k + 1])
        ++k;
    const double span = (double) steps[k + 1] - (double) steps[k];
    const double fraction = span > 0.0 ? (value - (double) steps[k]) / span : 0.0;
    return ((double) k + fraction) / (double) (numSteps - 1);
}

// Snaps to the nearest step by a linear scan. The comparison is strict, so on a tie the lower step
// wins.
double LadderSlider::snapValue (double attemptedValue, DragMode mode)
{
    if (! ladderActive())
        return juce::Slider::snapValue (attemptedValue, mode);
    int nearest = 0;
    for (int k = 1; k < numSteps; ++k)
        if (std::abs (attemptedValue - (double) steps[k]) < std::abs (attemptedValue - (double) steps[nearest]))
            nearest = k;
    return (double) steps[nearest];
}

namespace
{
// Parallel tables indexed by size entry: `count` is the number of sizes, and `shape` is read at
// kRtmLadderSteps positions.
struct LadderFamily
{
    const float* sizes;
    const float* rtmMin;
    const float* rtmMax;
    const float* shape;
    int count;
};

// Sizes the size fader may step to, in metres.
constexpr float kLadderSizeMin = 1.0f;
constexpr float kLadderSizeMax = 45.0f;
// The longest time stays at least this factor above the shortest, so the ladder always rises.
constexpr float kMinLadderRise = 1.001f;

// Modes other than 1 and 2, including -1, get the Reverb family. Each count must match the length
// of its tables.
LadderFamily familyForMode (int mode)
{
    switch (mode)
    {
        case 1: return { orv::kSizeRandom, orv::kRtmMinRandom, orv::kRtmMaxRandom, orv::kRtmShapeRandom, 39 };
        case 2: return { orv::kSizeAmbience, orv::kRtmMinAmbience, orv::kRtmMaxAmbience, orv::kRtmShapeAmbience, 41 };
        // The Reverb family is spaced as the reverb-time control's own nodes, without the first.
        default: return { orv::kSizeReverb, orv::kRtmMinReverb, orv::kRtmMaxReverb, orv::kRtmNodes + 1, 32 };
    }
}
} // namespace

int buildLadders (int mode, float sizeMetres, float (&rtmLadder)[kRtmLadderSteps], float (&sizeLadder)[kSizeLadderCapacity])
{
    const auto family = familyForMode (mode);

    // Picks the size entry nearest the current size. On a tie, the first one found is kept.
    int nearest = 0;
    for (int c = 1; c < family.count; ++c)
        if (std::abs (sizeMetres - family.sizes[c]) < std::abs (sizeMetres - family.sizes[nearest]))
            nearest = c;

    const float lo = family.rtmMin[nearest];
    // If the maximum is not above the minimum, it is raised to 1.001 times the minimum, so the
    // logarithmic slope below never divides a zero span.
    const float hi = std::max (family.rtmMax[nearest], kMinLadderRise * lo);
    if (lo <= 0.0f)
    {
        // No logarithmic spacing starts at zero: a flat ladder leaves the fader plain.
        std::fill (std::begin (rtmLadder), std::end (rtmLadder), lo);
    }
    else
    {
        const float shapeFirst = std::log (family.shape[0]);
        // The shape is mapped log to log, so the first step is lo and the last is hi. With shape
        // {1, 2, 4}, lo 0.5 and hi 2, the slope is 1 and the ladder is {0.5, 1, 2}.
        const float slope = (std::log (hi) - std::log (lo)) / (std::log (family.shape[kRtmLadderSteps - 1]) - shapeFirst);
        for (int j = 0; j < kRtmLadderSteps; ++j)
            rtmLadder[j] = std::exp (std::log (lo) + slope * (std::log (family.shape[j]) - shapeFirst));
    }

    int count = 0;
    // Keeps the family's sizes that fall between 1 and 45 m, in table order and up to the array's
    // capacity. The count returned is how many were kept.
    for (int c = 0; c < family.count && count < kSizeLadderCapacity; ++c)
        if (family.sizes[c] >= kLadderSizeMin && family.sizes[c] <= kLadderSizeMax)
            sizeLadder[count++] = family.sizes[c];
    return count;
}
