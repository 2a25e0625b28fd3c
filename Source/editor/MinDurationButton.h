#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A panel key that shows its lit face for at least kMinLitMs per press, so a quick click is
// seen. Clicking never toggles it; its toggle state mirrors the processor and is set by the
// editor without notification.
class MinDurationButton : public juce::ToggleButton,
                          private juce::Timer
{
public:
    static constexpr juce::uint32 kMinLitMs = 100;

    MinDurationButton() { setClickingTogglesState (false); }
    explicit MinDurationButton (const juce::String& text) : MinDurationButton() { setButtonText (text); }

    // True from a press until kMinLitMs after it, or until the release if that comes later.
    bool isLit() const noexcept { return lit; }

protected:
    void buttonStateChanged() override;

private:
    void timerCallback() override;

    bool lit = false;
    bool wasDown = false;
    juce::uint32 pressTimeMs = 0;
};
