#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The 600 x 396 panel of the editor: every other component is its child, and what it draws,
// how it lays out and what a click on it does come from the editor through these callbacks.
class ZodiContent : public juce::Component
{
public:
    std::function<void (juce::Graphics&)> onPaint;
    std::function<void()> onResized;
    std::function<void (const juce::MouseEvent&)> onMouseDown;

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (onMouseDown)
            onMouseDown (e);
    }
    void paint (juce::Graphics& g) override
    {
        if (onPaint)
            onPaint (g);
    }
    void resized() override
    {
        if (onResized)
            onResized();
    }
};

// A transparent layer over the whole panel that redraws the key-well bezels above the keys. It
// never takes clicks.
class SlotOverlay : public juce::Component
{
public:
    std::function<void (juce::Graphics&)> onPaint;

    void paint (juce::Graphics& g) override
    {
        if (onPaint)
            onPaint (g);
    }
};
