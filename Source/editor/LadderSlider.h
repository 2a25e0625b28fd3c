#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A vertical fader that, given a ladder of increasing values, divides its travel into equal
// segments between the steps and snaps to the nearest step. Without a usable ladder (fewer
// than two steps, or no rise from first to last) it behaves as a plain slider.
class LadderSlider : public juce::Slider
{
public:
    const float* steps = nullptr;
    int numSteps = 0;
    // The page faders are invisible drag areas over the display's value cells.
    bool suppressPaint = false;

    bool ladderActive() const noexcept { return steps != nullptr && numSteps > 1 && steps[numSteps - 1] > steps[0]; }

    void paint (juce::Graphics&) override;
    double proportionOfLengthToValue (double proportion) override;
    double valueToProportionOfLength (double value) override;
    double snapValue (double attemptedValue, DragMode) override;
};

// Ladder capacities: the reverb-time ladder always has 64 steps; the largest size table 41.
inline constexpr int kRtmLadderSteps = 64;
inline constexpr int kSizeLadderCapacity = 41;

// Rebuilds both ladders for a reverb mode (0 Reverb, 1 Random, 2 Ambience; others as Reverb) and a
// size in metres. The reverb-time ladder spans the family's shortest to longest time at the
// size-table entry nearest the size, spaced as the family's shape; returns the number of size
// steps written.
int buildLadders (int mode, float sizeMetres, float (&rtmLadder)[kRtmLadderSteps], float (&sizeLadder)[kSizeLadderCapacity]);
