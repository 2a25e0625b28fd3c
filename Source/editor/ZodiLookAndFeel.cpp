/*
 * Gives the editor's widgets their look from embedded images. The constructor loads the key, well,
 * fader and background images once and sets the popup-menu colours. drawToggleButton draws each
 * key from its normal or lit image, scaled so the image's face fills the button and clipped to the
 * corners its properties ask for. drawLinearSlider layers the scale, slot and cap, and places the
 * cap's indicator line at the slider position on the track. The fader images and the background
 * are skipped when they are not valid.
 */
#include "editor/ZodiLookAndFeel.h"

#include "editor/MinDurationButton.h"
#include "editor/PanelStyle.h"

#include <BinaryData.h>

namespace
{
const juce::Colour kMenuGlass { 0xff2a0d07 };

// Key face inside the 240 x 129 key images: 3 (normal) or 2 (lit) pixels from the left, 2 from the
// right, 12 from the top, 105 high.
constexpr float kKeyLeftMargin = 0.0125f;
constexpr float kLitKeyLeftMargin = 0.008333334f;
constexpr float kKeyRightMargin = 0.008333334f;
constexpr float kKeyTopMargin = 0.093023255f;
constexpr float kKeyFaceHeightFraction = 0.81395352f;
constexpr float kSmallestKeyFaceFraction = 0.05f;
constexpr int kKeyCorner = 26;
constexpr float kKeyTextInset = 2.0f;
constexpr float kSmallKeyTextSize = 10.0f;
constexpr float kKeyTextSize = 14.0f;
constexpr int kKeyTextMaxLines = 2;
constexpr int kDefaultRoundRadius = 9;

// Fader cap: its indicator line sits 64 of its 185 rows down; the track spans the middle 79.6 %.
constexpr float kCapMaxWidth = 62.0f;
constexpr float kCapWidthFraction = 0.86f;
constexpr float kTrackTop = 0.102f;
constexpr float kTrackSpan = 0.796f;
// This is the cap image's indicator row as a fraction of its height, so capTop moves the image up
// by this share.
constexpr float kCapIndicatorRow = 0.34594595f;
constexpr float kCapShadowAlpha = 0.03825f;
constexpr float kCapShadowHalfWidth = 0.32f;
constexpr float kCapShadowTop = 0.010810811f;
constexpr float kCapShadowHeight = 0.68108106f;
constexpr float kCapShadowGrow = 1.2f;
constexpr float kCapShadowDrop = 0.75f;
constexpr float kCapShadowCorner = 4.5f;

constexpr float kMenuFontSize = 15.0f;

juce::Image loadImage (const char* data, int size)
{
    // ImageCache keeps decoded images, so a second look-and-feel reuses them. On a decode failure
    // it returns an invalid Image, which the isValid checks catch.
    return juce::ImageCache::getFromMemory (data, size);
}
} // namespace

ZodiLookAndFeel::ZodiLookAndFeel()
{
    setColour (juce::PopupMenu::backgroundColourId, kMenuGlass);
    setColour (juce::PopupMenu::textColourId, panel::kDisplayBright);
    // The highlighted menu row swaps the text and background colours.
    setColour (juce::PopupMenu::highlightedBackgroundColourId, panel::kDisplayBright);
    setColour (juce::PopupMenu::highlightedTextColourId, kMenuGlass);
    setColour (juce::PopupMenu::headerTextColourId, panel::kDisplayDim);

    keyImage = loadImage (BinaryData::button_no_dot_png, BinaryData::button_no_dot_pngSize);
    keyLitImage = loadImage (BinaryData::button_no_dot_hover_png, BinaryData::button_no_dot_hover_pngSize);
    wellImage = loadImage (BinaryData::buttons_slot_png, BinaryData::buttons_slot_pngSize);
    faderCapImage = loadImage (BinaryData::fader_png, BinaryData::fader_pngSize);
    faderSlotImage = loadImage (BinaryData::fader_slot_png, BinaryData::fader_slot_pngSize);
    faderScaleImage = loadImage (BinaryData::fader_scale_png, BinaryData::fader_scale_pngSize);
    backgroundImage = loadImage (BinaryData::background_clear_png, BinaryData::background_clear_pngSize);

    // The mirrored copy replaces the loaded image, but only when it loaded.
    if (backgroundImage.isValid())
        backgroundImage = mirrorUpperHalf (backgroundImage);
}

ZodiLookAndFeel::~ZodiLookAndFeel() = default;

void ZodiLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour,
                                            bool highlighted, bool down)
{
    LookAndFeel_V4::drawButtonBackground (g, button, colour, highlighted, down);
}

void ZodiLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    LookAndFeel_V4::drawButtonText (g, button, highlighted, down);
}

// A MinDurationButton ignores isDown and uses its lit flag, so a quick click still shows for
// kMinLitMs. Any other toggle shows pressed while held or while on.
bool ZodiLookAndFeel::showsLit (const juce::ToggleButton& button, bool isDown)
{
    // Pressed look: toggled on, or held down; a key with a minimum lit time reports its lit flag
    // in place of the down flag.
    if (const auto* key = dynamic_cast<const MinDurationButton*> (&button))
        return key->isLit() || button.getToggleState();
    return isDown || button.getToggleState();
}

void ZodiLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool down)
{
    const bool pressed = showsLit (button, down);
    const auto& properties = button.getProperties();
    // A key with no "roundCorners" property is drawn square and unclipped; one with no
    // "roundRadius" uses 9 px.
    const int roundCorners = properties.getWithDefault ("roundCorners", 0);
    const float roundRadius = static_cast<float> (properties.getWithDefault ("roundRadius", kDefaultRoundRadius));
    const bool smallText = properties.getWithDefault ("smallText", false);

    const auto bounds = button.getLocalBounds().toFloat();
    const float x = bounds.getX();
    const float y = bounds.getY();
    const float w = bounds.getWidth();
    const float h = bounds.getHeight();

    juce::Graphics::ScopedSaveState saved (g);
    if (roundCorners != 0)
    {
        juce::Path clip;
        // Each bit of roundCorners chooses one corner. For example, kLeftCorners (5) rounds the
        // top-left and bottom-left corners.
        clip.addRoundedRectangle (x, y, w, h, roundRadius, roundRadius, (roundCorners & panel::kTopLeft) != 0,
                                  (roundCorners & panel::kTopRight) != 0, (roundCorners & panel::kBottomLeft) != 0,
                                  (roundCorners & panel::kBottomRight) != 0);
        g.reduceClipRegion (clip);
    }

    // The image's shadow and rim lie outside the key: scale it so its face covers the bounds.
    const auto& image = pressed ? keyLitImage : keyImage;
    const float leftMargin = pressed ? kLitKeyLeftMargin : kKeyLeftMargin;
    // Example: for a 100 x 40 normal key, the face fraction is about 0.979, so the image is about
    // 102.1 px wide and starts about 1.3 px left of the key. It is 49.1 px high and starts about
    // 4.6 px above the key. The floor matters only if the margins ever leave less than 5 % of
    // face.
    const float drawnWidth = w / juce::jmax (1.0f - leftMargin - kKeyRightMargin, kSmallestKeyFaceFraction);
    const float drawnHeight = h / kKeyFaceHeightFraction;
    drawNineSlice (g, image, { x - leftMargin * drawnWidth, y - kKeyTopMargin * drawnHeight, drawnWidth, drawnHeight },
                   kKeyCorner);

    const auto text = button.getButtonText();
    if (text.isEmpty())
        return;

    // Any line break in the label forces the small size, so two lines fit.
    const bool small = smallText || text.containsAnyOf ("\r\n");
    g.setColour (panel::kLegendInk);
    g.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), small ? kSmallKeyTextSize : kKeyTextSize,
                           juce::Font::bold));
    // The insets are clamped at zero so a key smaller than 4 px never gets a negative text area.
    const juce::Rectangle<float> textArea { x + kKeyTextInset, y + kKeyTextInset,
                                            juce::jmax (0.0f, w - 2.0f * kKeyTextInset),
                                            juce::jmax (0.0f, h - 2.0f * kKeyTextInset) };
    // The text may wrap to two lines and shrinks to fit rather than being cut off.
    g.drawFittedText (text, textArea.toNearestInt(), juce::Justification::centred, kKeyTextMaxLines);
}

juce::Font ZodiLookAndFeel::getPopupMenuFont()
{
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), kMenuFontSize, juce::Font::bold);
}

// Only sliderPos is used; the range ends and the style are ignored. All linear sliders using this
// look-and-feel get the same fader.
void ZodiLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float,
                                        float, juce::Slider::SliderStyle, juce::Slider&)
{
    const auto fx = static_cast<float> (x);
    const auto fy = static_cast<float> (y);
    const auto fw = static_cast<float> (width);
    const auto fh = static_cast<float> (height);

    if (faderScaleImage.isValid())
        g.drawImage (faderScaleImage, { fx, fy, fw, fh }, juce::RectanglePlacement::stretchToFit);

    const float cx = fx + 0.5f * fw;
    if (faderSlotImage.isValid())
    {
        const auto slotWidth = static_cast<float> (faderSlotImage.getWidth());
        // The slot keeps its native width, centred, and is stretched only vertically.
        g.drawImage (faderSlotImage, { cx - 0.5f * slotWidth, fy, slotWidth, fh },
                     juce::RectanglePlacement::stretchToFit);
    }

    if (! faderCapImage.isValid())
        return;

    // The cap is 86 % of the slider width, capped at 62 px, and its height keeps the image's
    // aspect ratio.
    const float capWidth = juce::jmin (kCapMaxWidth, kCapWidthFraction * fw);
    const float capHeight =
        capWidth * static_cast<float> (faderCapImage.getHeight()) / static_cast<float> (faderCapImage.getWidth());
    // Turns the pixel position into 0 to 1 down the bounds. jmax avoids dividing by zero on an
    // empty slider.
    const float travel = juce::jlimit (0.0f, 1.0f, (sliderPos - fy) / juce::jmax (fh, 1.0f));
    // Example: with fh = 200 and travel 0.5, the track point is 0.102 * 200 + 0.796 * 200 * 0.5 =
    // 100 px down. A 100 px high cap then starts about 34.6 px above that point.
    const float capTop = fy + (kTrackTop + kTrackSpan * travel) * fh - kCapIndicatorRow * capHeight;

    {
        juce::Graphics::ScopedSaveState saved (g);
        g.setColour (juce::Colours::black.withAlpha (kCapShadowAlpha));
        // The shadow is a faint rounded band over the cap's middle 64 %, grown by 1.2 px and
        // dropped 0.75 px, so it peeks out below the cap drawn over it.
        g.fillRoundedRectangle (cx - kCapShadowHalfWidth * capWidth - 0.5f * kCapShadowGrow,
                                capTop + kCapShadowTop * capHeight + kCapShadowDrop,
                                2.0f * kCapShadowHalfWidth * capWidth + kCapShadowGrow,
                                kCapShadowHeight * capHeight + kCapShadowGrow, kCapShadowCorner);
    }
    g.drawImage (faderCapImage, { cx - 0.5f * capWidth, capTop, capWidth, capHeight },
                 juce::RectanglePlacement::stretchToFit);
}
