// The panel's drawing: metal, display lines, meters, legend, key wells, the "GLOBAL" bracket,
// the fader value cells and the vignette.
#include "editor/HalcyraEditor.h"
#include "editor/PanelStyle.h"

#include <cmath>

namespace
{
// Fills the whole canvas before the panel is clipped in, so this colour shows only outside the
// rounded outline.
constexpr juce::uint32 kOutside = 0xff141210;
constexpr float kPanelOutlineAlpha = 0.55f;
constexpr float kUnlitSegmentAlpha = 0.45f;
constexpr juce::uint32 kOverload = 0xffff2a10;
constexpr float kSubtitleAlpha = 0.6f;
constexpr float kBracketAlpha = 0.8f;

// The panel's rounded outline.
const juce::Rectangle<float> kPanelOutlineArea { 5.0f, 5.0f, 590.0f, 386.0f };
constexpr float kPanelCorner = 14.0f;
constexpr float kPanelOutlineWidth = 1.2f;
// The background image's rails are cropped off at both sides: the strip kept, as fractions of its width.
constexpr float kBackgroundCropLeft = 0.026428571f;
constexpr float kBackgroundCropWidth = 0.94428571f;

// The project version, as the package and the plug-in metadata give it.
const juce::String kVersionTag ("v" JucePlugin_VersionString);
// One label per segment, drawn under segment k, so it must keep the same length and order as
// kMeterThresholdsDb.
const char* const kMeterScale[HalcyraEditor::kMeterSegments] = { "-24", "18", "12", "6", "0", "6", "+12", "ovld" };
// Segments keep this fixed size and are centred in their share of the meter length, so a wider
// display spreads them apart rather than widening them.
constexpr float kSegmentWidth = 4.0f, kSegmentHeight = 13.0f, kSegmentCorner = 1.5f;
// The right row sits this far below the left. The "L" and "R" labels at +18 and +54 assume this
// gap and must move with it.
constexpr int kMeterRowGap = 34;

// The wordmark image is 340 x 344 pixels; it is drawn 32 units wide.
const juce::Rectangle<float> kEmblemArea { 15.0f, 150.0f, 32.0f, 32.0f * 344.0f / 340.0f };

// Legend and bracket text use the platform sans-serif face, not the display font.
juce::Font sans (float size, bool bold)
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), size, bold ? juce::Font::bold : juce::Font::plain);
}
} // namespace

// Each channel fills from the bottom like a thermometer. Left at -20 dB passes -36, -30 and -24,
// giving bits 0 to 2 (0x7). Right at +1 dB passes every threshold up to 0 dB, giving bits 8 to 14.
// The test is >=, so a level exactly on a threshold lights it, and a NaN level lights nothing.
int HalcyraEditor::meterMask (float leftDb, float rightDb)
{
    int mask = 0;
    for (int k = 0; k < kMeterSegments; ++k)
    {
        if (leftDb >= kMeterThresholdsDb[k])
            mask |= 1 << k;
        if (rightDb >= kMeterThresholdsDb[k])
            mask |= 1 << (kMeterSegments + k);
    }
    return mask;
}

// The number is the position within the bank, 1 to 10: program 23 reads "4" and then its name in
// capitals.
juce::String HalcyraEditor::programLine() const
{
    return juce::String (shownProgram() % 10 + 1) + "  " + programText.toUpperCase();
}

// Draws in design units, in order: the outside fill, the clipped background, the outline, the
// display and its text, the meters and legend, the key wells, and the fader cells. The vignette
// goes last so it shades everything beneath it.
void HalcyraEditor::paintContent (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kOutside));
    {
        // The clip to the rounded outline ends with this block, so the outline stroke and
        // everything after it are drawn unclipped.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path outline;
        outline.addRoundedRectangle (kPanelOutlineArea, kPanelCorner);
        g.reduceClipRegion (outline);
        const auto& bg = lookAndFeel.backgroundImage;
        if (bg.isValid())
        {
            const int w = bg.getWidth();
            const auto strip = bg.getClippedImage ({ juce::roundToInt (kBackgroundCropLeft * (float) w), 0,
                                                     std::max (1, juce::roundToInt (kBackgroundCropWidth * (float) w)), bg.getHeight() });
            // fillDestination covers the whole 600 x 396 area and crops the strip if its
            // proportions differ, so no metal-less margin appears.
            g.drawImage (strip, juce::Rectangle<float> (0.0f, 0.0f, (float) kDesignWidth, (float) kDesignHeight),
                         juce::RectanglePlacement::fillDestination);
        }
        else
            g.fillAll (panel::kMetalFill);
    }
    g.setColour (panel::kMetalOutline.withAlpha (kPanelOutlineAlpha));
    g.drawRoundedRectangle (kPanelOutlineArea, kPanelCorner, kPanelOutlineWidth);

    ZodiLookAndFeel::drawLcd (g, lcdArea.toFloat());

    // The program line is clipped, never shortened: the number and the start of the name matter.
    g.setColour (panel::kDisplayBright);
    g.setFont (panel::displayFont (20.0f));
    g.drawText (programLine(), programArea, juce::Justification::centredLeft, false);
    g.setFont (panel::displayFont (16.0f));
    g.drawText (bankText, bankArea, juce::Justification::centredLeft, true);

    g.setColour (panel::kDisplayDim);
    g.setFont (panel::displayFont (11.0f));
    // The version box is 68 x 14 and ends 8 units inside the display's right edge, 4 units below
    // its top.
    g.drawText (kVersionTag, juce::Rectangle<int> (lcdArea.getRight() - 76, lcdArea.getY() + 4, 68, 14), juce::Justification::centredRight, true);
    const auto pages = currentPages();
    // currentPage may still index a page table from before an algorithm change (showPage runs only
    // on the next timer tick), so it is clamped to the table shown now.
    g.drawText (pages.pages[juce::jlimit (0, pages.count - 1, currentPage)].title, pageArea,
                juce::Justification::centredLeft, true);

    paintMeters (g);
    paintLegend (g);

    lookAndFeel.drawKeyWell (g, keypadWell, true, false);
    lookAndFeel.drawKeyWell (g, globalWell, false, false);
    paintKeyShadowsAndBracket (g);
    paintFaderCells (g);

    ZodiLookAndFeel::drawVignette (g, juce::Rectangle<float> (0.0f, 0.0f, (float) kDesignWidth, (float) kDesignHeight));
}

// Worked case: a display 300 wide gives r = 260 and length = min (260, 110) = 110. x1 then sits
// 280 units in, x0 170 units in, and each segment gets 13.75 units.
void HalcyraEditor::paintMeters (juce::Graphics& g)
{
    // The meters fill the display's right half, ending 20 units from its right edge.
    const int w = lcdArea.getWidth();
    const int r = std::max (w - 40, 0);
    const int length = std::min (r, w / 2 - 40);
    const float x1 = (float) (lcdArea.getX() + r + 20);
    const float x0 = x1 - (float) length;
    const float pitch = (float) length / (float) kMeterSegments;

    for (int channel = 0; channel < 2; ++channel)
    {
        // The level is read again here rather than taken from the mask, so the bars show the
        // newest level when the repaint runs.
        const float level = processorRef.outputMeters.levelDb (channel);
        const float y = (float) (lcdArea.getY() + 20 + channel * kMeterRowGap);
        for (int k = 0; k < kMeterSegments; ++k)
        {
            const bool lit = level >= kMeterThresholdsDb[k];
            if (lit)
                g.setColour (k == kMeterSegments - 1 ? juce::Colour (kOverload) : panel::kDisplayBright);
            else
                g.setColour (panel::kDisplayDim.withAlpha (kUnlitSegmentAlpha));
            g.fillRoundedRectangle (x0 + (float) k * pitch + pitch / 2.0f - kSegmentWidth / 2.0f, y, kSegmentWidth,
                                    kSegmentHeight, kSegmentCorner);
        }
    }

    g.setColour (panel::kDisplayDim);
    g.setFont (panel::displayFont (11.0f));
    for (int k = 0; k < kMeterSegments; ++k)
        g.drawText (kMeterScale[k], (int) (x0 + (float) k * pitch), lcdArea.getY() + 36, (int) pitch, 14,
                    juce::Justification::centred, true);
    const int labelX = (int) x1 + 2;
    g.drawText ("L", labelX, lcdArea.getY() + 18, 16, 12, juce::Justification::centredLeft, false);
    g.drawText ("dB", labelX, lcdArea.getY() + 36, 22, 14, juce::Justification::centredLeft, false);
    g.drawText ("R", labelX, lcdArea.getY() + 54, 16, 12, juce::Justification::centredLeft, false);
}

// A missing emblem image is simply skipped. The wordmark and subtitle below it are drawn either
// way.
void HalcyraEditor::paintLegend (juce::Graphics& g)
{
    if (emblemImage.isValid())
        g.drawImage (emblemImage, kEmblemArea, juce::RectanglePlacement::stretchToFit);
    g.setColour (panel::kLegendInk);
    g.setFont (sans (26.0f, true));
    g.drawText ("VELMORA", 20, 178, 210, 36, juce::Justification::topLeft, true);
    g.setColour (panel::kLegendInk.withAlpha (kSubtitleAlpha));
    g.setFont (sans (9.5f, false));
    g.drawText ("480L  DIGITAL EFFECTS SYSTEM", 22, 208, 210, 36, juce::Justification::topLeft, false);
}

// Dereferences the keypad, solo and MIX keys, so it may run only after they have been created.
// Each shadow spans the union of the first and last key of a row.
void HalcyraEditor::paintKeyShadowsAndBracket (juce::Graphics& g)
{
    const auto unionOf = [] (const juce::Component& a, const juce::Component& b) {
        return a.getBounds().getUnion (b.getBounds()).toFloat();
    };
    ZodiLookAndFeel::drawKeyRowShadow (g, unionOf (*keypadButtons[0], *keypadButtons[4]));
    ZodiLookAndFeel::drawKeyRowShadow (g, unionOf (*keypadButtons[5], *keypadButtons[9]));
    // The third shadow runs from SOLO to the last bank key, so it is left out when there are no
    // bank keys.
    if (! bankButtons.empty())
        ZodiLookAndFeel::drawKeyRowShadow (g, unionOf (*soloButton, *bankButtons.back()));

    // "GLOBAL" over the keys that act on the whole machine rather than on a program.
    const auto u = unionOf (*soloButton, *mixWetButton);
    const float y = globalWell.getY() - 7.0f;
    const auto font = sans (10.5f, true);
    // The bracket's top line stops half of `gap` either side of the centre, leaving the word's
    // width plus 7 units on each side clear. If "GLOBAL" measures 46 units, the lines stop 30
    // units from the centre.
    const float gap = font.getStringWidthFloat ("GLOBAL") + 14.0f;
    const float centre = u.getCentreX();
    g.setColour (panel::kLegendInk.withAlpha (kBracketAlpha));
    g.drawLine (u.getX(), y, centre - gap / 2.0f, y, 1.0f);
    g.drawLine (centre + gap / 2.0f, y, u.getRight(), y, 1.0f);
    // Short end ticks drop 5 units from each end of the bracket toward the keys.
    g.drawLine (u.getX(), y, u.getX(), y + 5.0f, 1.0f);
    g.drawLine (u.getRight(), y, u.getRight(), y + 5.0f, 1.0f);
    g.setFont (font);
    // The 14-unit text box runs from 7 above the bracket line to 7 below it, so the word is
    // centred on the line.
    g.drawText ("GLOBAL", juce::roundToInt (centre - gap / 2.0f), juce::roundToInt (y - 7.0f), juce::roundToInt (gap), 14,
                juce::Justification::centred, true);
}

// The strip is split into six equal cells with 8 units of margin at the top and bottom. Of the
// height left, 52% goes to the label and the rest to the value. With a strip 60 high, 44 units
// remain: the label gets 23 and the value starts 31 units down with 21 units of height.
void HalcyraEditor::paintFaderCells (juce::Graphics& g)
{
    ZodiLookAndFeel::drawLcd (g, faderStripArea.toFloat());
    const float cellWidth = (float) faderStripArea.getWidth() / (float) kNumFaders;
    // Text is inset 2 units from each side of its cell, matching the +2.0f on the cell's x
    // position.
    const int textWidth = juce::roundToInt (std::max (cellWidth - 4.0f, 0.0f));
    const float available = (float) std::max (faderStripArea.getHeight() - 16, 0);
    const float labelHeight = std::min (available, 0.52f * available);
    const float top = (float) faderStripArea.getY() + 8.0f;

    g.setColour (panel::kDisplayBright);
    for (int i = 0; i < kNumFaders; ++i)
    {
        const int x = juce::roundToInt ((float) faderStripArea.getX() + (float) i * cellWidth + 2.0f);
        const auto& fader = faders[(size_t) i];
        g.setFont (panel::displayFont (20.0f));
        g.drawText (fader.label, x, juce::roundToInt (top), textWidth, juce::roundToInt (labelHeight), juce::Justification::centred, true);
        g.setFont (panel::displayFont (13.0f));
        g.drawText (fader.valueText, x, juce::roundToInt (top + labelHeight), textWidth, juce::roundToInt (available - labelHeight),
                    juce::Justification::centred, true);
    }
}

// Draws the same two wells as paintContent, but with drawKeyWell's last argument set instead of
// clear.
void HalcyraEditor::paintWellBezels (juce::Graphics& g)
{
    lookAndFeel.drawKeyWell (g, keypadWell, true, true);
    lookAndFeel.drawKeyWell (g, globalWell, false, true);
}
