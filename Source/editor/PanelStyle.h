#pragma once

#include <juce_graphics/juce_graphics.h>

// What the panel, the setup card, the keys and the drawn buttons share: the palette, the corner
// flags a key reads from its "roundCorners" property, and the display's lettering.
namespace panel
{
inline const juce::Colour kDisplayBright { 0xffff5a28 }; // display text, lit segments, gear and lock
inline const juce::Colour kDisplayDim { 0xff7d2a13 };    // the display's secondary text
inline const juce::Colour kMetalFill { 0xfff2ece0 };     // the panel where its image is missing
inline const juce::Colour kMetalOutline { 0xff9a9184 };
inline const juce::Colour kLegendInk { 0xff3b3630 };     // lettering printed on the metal and keys

// Corners of a key to round ("roundCorners" is their sum).
constexpr int kTopLeft = 1, kTopRight = 2, kBottomLeft = 4, kBottomRight = 8;
constexpr int kLeftCorners = kTopLeft | kBottomLeft;
constexpr int kRightCorners = kTopRight | kBottomRight;

// The display's lettering: the default monospaced face, bold unless asked otherwise.
inline juce::Font displayFont (float size, bool bold = true)
{
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), size, bold ? juce::Font::bold : juce::Font::plain);
}
} // namespace panel
