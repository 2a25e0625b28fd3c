#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's hardware look: the panel images, the display window, key wells, keys, the setup
// panel's faders and the popup menus. Keys pick corner rounding and text size through the
// component properties "roundCorners", "roundRadius" and "smallText".
class ZodiLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ZodiLookAndFeel();
    ~ZodiLookAndFeel() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
    juce::Font getPopupMenuFont() override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

    // The liquid-crystal window: halo, bezel edge, dark glass, inner shading and rim.
    static void drawLcd (juce::Graphics&, juce::Rectangle<float> area);

    // The recessed key well; skipCentre draws only the bezel (for overlays above the keys).
    void drawKeyWell (juce::Graphics&, juce::Rectangle<float> area, bool bordersAtNativeSize, bool skipCentre) const;

    // Nine-slice painter with corners of fixed size; targets too small for the corners get the
    // whole image stretched.
    static void drawNineSlice (juce::Graphics&, const juce::Image&, juce::Rectangle<float> area, int corner);

    // Key k of n laid side by side inside a key well's bezel, filling its inner area.
    static juce::Rectangle<int> keyInWell (juce::Rectangle<float> well, int k, int n);
    // Two soft layers of shadow under a row of keys spanning `keys`.
    static void drawKeyRowShadow (juce::Graphics&, juce::Rectangle<float> keys);
    // The faint radial darkening of a panel towards its corners, light a little above the middle.
    static void drawVignette (juce::Graphics&, juce::Rectangle<float> area);

    // A copy whose lower half mirrors its upper half (the middle row of an odd height is shared).
    static juce::Image mirrorUpperHalf (const juce::Image&);

    juce::Image keyImage;
    juce::Image keyLitImage;
    juce::Image wellImage;
    juce::Image faderCapImage;
    juce::Image faderSlotImage;
    juce::Image faderScaleImage;
    juce::Image backgroundImage;

    // Scale of the key well's side borders when they are drawn at native size.
    static constexpr float kSlotStackScale = 1.0f;

private:
    static bool showsLit (const juce::ToggleButton&, bool isDown);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZodiLookAndFeel)
};
