#pragma once

#include "editor/PanelStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The display's settings button: a cog drawn as a vector shape in `colour`.
class GearButton : public juce::Button
{
public:
    GearButton() : juce::Button ("settings") {}

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Colour colour = panel::kDisplayBright;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GearButton)
};

// A padlock toggle that ties a left/right pair together: shackle closed when on, lifted and
// swung aside when off.
class LockButton : public juce::Button
{
public:
    LockButton() : juce::Button ("link") {}

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Colour colour = panel::kDisplayBright;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LockButton)
};
