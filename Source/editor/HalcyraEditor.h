#pragma once

#include "editor/ZodiContent.h"
#include "editor/ZodiLookAndFeel.h"
#include "processor/HalcyraProcessor.h"

#include <array>
#include <memory>
#include <vector>

// The plug-in window: one 600 x 396 panel, scaled as a whole to the window.
class HalcyraEditor : public juce::AudioProcessorEditor,
                      private juce::Timer
{
public:
    static constexpr int kDesignWidth = 600;
    static constexpr int kDesignHeight = 396;
    static constexpr int kMinWidth = 300, kMinHeight = 198;
    static constexpr int kMaxWidth = 1200, kMaxHeight = 792;
    static constexpr int kDefaultWidth = 480, kDefaultHeight = 317;
    static constexpr int kTimerHz = 30;

    explicit HalcyraEditor (HalcyraProcessor&);
    ~HalcyraEditor() override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    // Places every child of the panel and stores the drawing rectangles (design units).
    void layoutContent();
    // Shows or hides the setup panel together with the scrim that closes it on a click elsewhere.
    void toggleSetupPanel();

    // Which display line a panel point hits: 0 program, 1 bank, 2 page, -1 none.
    int displayLineAt (juce::Point<int> panelPoint) const;

    // Catches clicks over the whole panel while the setup panel is open.
    class ClickAwayScrim : public juce::Component
    {
    public:
        ClickAwayScrim() { setInterceptsMouseClicks (true, false); }
        std::function<void()> onClick;
        void mouseDown (const juce::MouseEvent&) override
        {
            if (onClick)
                onClick();
        }
    };

    HalcyraProcessor& processorRef;
    ZodiLookAndFeel lookAndFeel;
    juce::Image emblemImage;
    ZodiContent content;
    SlotOverlay slotOverlay;
    // Stand-ins for the page faders, the keys and the setup panel, which come with the display and
    // keypad work: laid out in their places and drawn empty.
    std::array<juce::Component, 6> faders;
    std::array<std::unique_ptr<juce::Component>, 10> keypadButtons;
    std::unique_ptr<juce::Component> soloButton, mixDryButton, mixWetButton;
    std::vector<std::unique_ptr<juce::Component>> bankButtons;
    juce::TextButton gearButton { "settings" };
    juce::Component setupPanel;
    ClickAwayScrim scrim;

    int currentPage = 0;
    // The display line last clicked (0 program, 1 bank, 2 page); its menu comes with the keypad work.
    int lastDisplayClick = -1;

    juce::Rectangle<int> lcdArea, faderStripArea, programArea, bankArea, pageArea;
    juce::Rectangle<float> keypadWell, globalWell;

private:
    void timerCallback() override;
    void paintContent (juce::Graphics&);
    void paintWellBezels (juce::Graphics&);
    std::unique_ptr<juce::Component> makeKey (const juce::String& text);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalcyraEditor)
};
