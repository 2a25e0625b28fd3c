// The drawing recipes the editor calls directly: display window, key well, nine-slice painter,
// and the symmetric panel background.
#include "editor/ZodiLookAndFeel.h"

#include <cstring>

namespace
{
const juce::Colour kLcdGlass { 0xff2a0d07 };
const juce::Colour kLcdRim { 0xff120503 };

constexpr int kHaloLayers = 5;
constexpr float kHaloAlphaStep = 0.022f;
constexpr float kHaloGrowStep = 0.9f;
constexpr float kHaloDropStep = 0.28f;
constexpr float kHaloBaseCorner = 7.0f;
constexpr float kGlassCorner = 6.0f;
constexpr float kBezelLine = 1.8f;

// The bezel edge: a rounded outline just outside the glass, lit from below, shaded from above.
constexpr float kBezelOutset = 1.8f;
constexpr float kBezelTopOutset = 1.24f;
constexpr float kBezelCorner = 7.8f;
constexpr float kBezelLightAlpha = 0.55f;
constexpr float kBezelLightDrop = 1.7f;
constexpr float kBezelShadeAlpha = 0.42f;
constexpr float kBezelShadeRise = 1.2f;

// Inner shading of the glass: strength at the edge and the distance over which it fades.
constexpr float kTopShadeAlpha = 0.75f;
constexpr float kTopShadeDepth = 16.0f;
constexpr float kSideShadeAlpha = 0.45f;
constexpr float kSideShadeDepth = 10.0f;
constexpr float kBottomGlowAlpha = 0.05f;
constexpr float kBottomGlowDepth = 8.0f;
constexpr float kRimInset = 1.0f;
constexpr float kRimLine = 2.0f;

// Key well image borders in pixels, and the drawn inner margins of its bezel.
constexpr int kWellSourceLeft = 17;
constexpr int kWellSourceRight = 16;
constexpr int kWellSourceTop = 18;
constexpr int kWellSourceBottom = 20;
constexpr float kWellLeftFraction = 0.024285715f;
constexpr float kWellRightFraction = 0.022857143f;
// The inner margins are fractional, but the top and bottom rows are drawn at fixed heights of 8
// and 9, so the 18 and 20 px source rows are always squeezed in either column mode.
constexpr float kWellInnerTop = 7.747f;
constexpr float kWellInnerBottom = 8.608f;
constexpr int kWellTopRowHeight = 8;
constexpr int kWellBottomRowHeight = 9;

// The colour fades from `from` at start to transparent at end; past the end point the gradient
// stays transparent, so only a band along the start edge is tinted.
void fillGradient (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour from, juce::Point<float> start,
                   juce::Point<float> end)
{
    g.setGradientFill (juce::ColourGradient (from, start, from.withAlpha (0.0f), end, false));
    g.fillRect (area);
}

// Scales one source rectangle onto one destination rectangle; an empty cell on either side draws
// nothing, which is how zero-size corners drop out.
void drawTile (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> destination,
               juce::Rectangle<int> source)
{
    if (destination.isEmpty() || source.isEmpty())
        return;
    g.drawImage (image, destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(),
                 source.getX(), source.getY(), source.getWidth(), source.getHeight());
}

// Nine cells from three column spans and three row spans, given as (start, size) pairs.
struct Spans
{
    int start[3];
    int size[3];
};

// Each source cell is stretched onto the matching destination cell, row by row; skipCentre leaves
// out only the middle cell.
void drawNineTiles (juce::Graphics& g, const juce::Image& image, const Spans& destColumns, const Spans& destRows,
                    const Spans& sourceColumns, const Spans& sourceRows, bool skipCentre)
{
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            if (skipCentre && row == 1 && column == 1)
                continue;
            drawTile (g, image,
                      { destColumns.start[column], destRows.start[row], destColumns.size[column], destRows.size[row] },
                      { sourceColumns.start[column], sourceRows.start[row], sourceColumns.size[column],
                        sourceRows.size[row] });
        }
    }
}
} // namespace

void ZodiLookAndFeel::drawLcd (juce::Graphics& g, juce::Rectangle<float> r)
{
    // The outermost layer is drawn first: k = 5 grows 4.5, drops 1.4 and has alpha 0.022, while k
    // = 1 grows 0.9, drops 0.28 and has alpha 0.11. Overlaps stack, so the halo darkens towards
    // the glass and leans below it.
    for (int k = kHaloLayers; k >= 1; --k)
    {
        const float grow = kHaloGrowStep * static_cast<float> (k);
        const float drop = kHaloDropStep * static_cast<float> (k);
        g.setColour (juce::Colours::black.withAlpha (kHaloAlphaStep * static_cast<float> (kHaloLayers + 1 - k)));
        g.fillRoundedRectangle (r.getX() - grow, r.getY() - grow + drop, juce::jmax (0.0f, r.getWidth() + 2.0f * grow),
                                juce::jmax (0.0f, r.getHeight() + 2.0f * grow),
                                kHaloBaseCorner + static_cast<float> (k));
    }

    juce::Path bezel;
    // The top moves out by only 1.24, but the height grows by 3.6, so the outline stands 1.24
    // above the glass and 2.36 below it.
    bezel.addRoundedRectangle (r.getX() - kBezelOutset, r.getY() - kBezelTopOutset, r.getWidth() + 2.0f * kBezelOutset,
                               r.getHeight() + 2.0f * kBezelOutset, kBezelCorner);
    g.setColour (juce::Colours::white.withAlpha (kBezelLightAlpha));
    // One outline is stroked twice: shifted down in white for the lit lower edge, and shifted up
    // in black for the shaded upper edge.
    g.strokePath (bezel, juce::PathStrokeType (kBezelLine), juce::AffineTransform::translation (0.0f, kBezelLightDrop));
    g.setColour (juce::Colours::black.withAlpha (kBezelShadeAlpha));
    g.strokePath (bezel, juce::PathStrokeType (kBezelLine),
                  juce::AffineTransform::translation (0.0f, -kBezelShadeRise));

    g.setColour (kLcdGlass);
    g.fillRoundedRectangle (r, kGlassCorner);

    {
        // Clipping to the rounded glass keeps the rectangular gradient fills out of its corners;
        // the saved state lifts that clip again before the rim is drawn.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path glass;
        glass.addRoundedRectangle (r, kGlassCorner);
        g.reduceClipRegion (glass);
        const float left = r.getX();
        const float top = r.getY();
        const float right = r.getRight();
        const float bottom = r.getBottom();
        const auto shade = juce::Colours::black;
        fillGradient (g, r, shade.withAlpha (kTopShadeAlpha), { left, top }, { left, top + kTopShadeDepth });
        fillGradient (g, r, shade.withAlpha (kSideShadeAlpha), { left, top }, { left + kSideShadeDepth, top });
        fillGradient (g, r, shade.withAlpha (kSideShadeAlpha), { right, top }, { right - kSideShadeDepth, top });
        fillGradient (g, r, juce::Colours::white.withAlpha (kBottomGlowAlpha), { left, bottom },
                      { left, bottom - kBottomGlowDepth });
    }

    g.setColour (kLcdRim);
    // Inset by 1 with a 2 px line centred on the path, the rim covers the band from the glass edge
    // to 2 px inside it.
    g.drawRoundedRectangle (r.getX() + kRimInset, r.getY() + kRimInset,
                            juce::jmax (0.0f, r.getWidth() - 2.0f * kRimInset),
                            juce::jmax (0.0f, r.getHeight() - 2.0f * kRimInset), kGlassCorner, kRimLine);
}

// Columns follow bordersAtNativeSize, while rows always use the fixed heights; an invalid image
// draws nothing.
void ZodiLookAndFeel::drawKeyWell (juce::Graphics& g, juce::Rectangle<float> r, bool bordersAtNativeSize,
                                   bool skipCentre) const
{
    if (! wellImage.isValid())
        return;

    const int w = wellImage.getWidth();
    const int h = wellImage.getHeight();
    // For a 100 × 60 image, the columns start at 0, 17 and 84 with widths 17, 67 and 16, and the
    // rows start at 0, 18 and 40 with heights 18, 22 and 20.
    const Spans sourceColumns { { 0, kWellSourceLeft, w - kWellSourceRight },
                                { kWellSourceLeft, w - kWellSourceLeft - kWellSourceRight, kWellSourceRight } };
    const Spans sourceRows { { 0, kWellSourceTop, h - kWellSourceBottom },
                             { kWellSourceTop, h - kWellSourceTop - kWellSourceBottom, kWellSourceBottom } };

    const float left =
        bordersAtNativeSize ? static_cast<float> (kWellSourceLeft) * kSlotStackScale : kWellLeftFraction * r.getWidth();
    const float right = bordersAtNativeSize ? static_cast<float> (kWellSourceRight) * kSlotStackScale
                                            : kWellRightFraction * r.getWidth();
    // The middle spans never fall below 1 px; on a well narrower than its two borders, the right
    // column then starts past the well's right edge.
    const float centre = juce::jmax (r.getWidth() - left - right, 1.0f);
    const float middle = juce::jmax (r.getHeight() - kWellInnerTop - kWellInnerBottom, 1.0f);

    const Spans destColumns { { juce::roundToInt (r.getX()), juce::roundToInt (r.getX() + left),
                                juce::roundToInt (r.getX() + left + centre) },
                              { juce::roundToInt (left), juce::roundToInt (centre), juce::roundToInt (right) } };
    // For y = 0 and height 60: middle = 43.645, so the rows start at 0, 8 and 51 with heights 8,
    // 44 and 9, ending at 60.
    const Spans destRows { { juce::roundToInt (r.getY()), juce::roundToInt (r.getY() + kWellInnerTop),
                             juce::roundToInt (r.getY() + kWellInnerTop + middle) },
                           { kWellTopRowHeight, juce::roundToInt (middle), kWellBottomRowHeight } };

    drawNineTiles (g, wellImage, destColumns, destRows, sourceColumns, sourceRows, skipCentre);
}

void ZodiLookAndFeel::drawNineSlice (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> r, int corner)
{
    if (! image.isValid())
        return;

    const int w = image.getWidth();
    const int h = image.getHeight();
    // The corner is capped below half the image: a 20 px wide image asked for 12 gets 9, which
    // leaves a source centre of at least 2 px (here exactly 2).
    const int cw = juce::jmax (0, juce::jmin (w / 2 - 1, corner));
    const int ch = juce::jmax (0, juce::jmin (h / 2 - 1, corner));

    // The target must leave at least 2 px between its corners; with cw = 9, anything under 20 px
    // wide is stretched whole instead.
    if (r.getWidth() < static_cast<float> (2 + 2 * cw) || r.getHeight() < static_cast<float> (2 + 2 * ch))
    {
        g.drawImage (image, r, juce::RectanglePlacement::stretchToFit);
        return;
    }

    const Spans sourceColumns { { 0, cw, w - cw }, { cw, w - 2 * cw, cw } };
    const Spans sourceRows { { 0, ch, h - ch }, { ch, h - 2 * ch, ch } };
    const auto fcw = static_cast<float> (cw);
    const auto fch = static_cast<float> (ch);
    const Spans destColumns { { juce::roundToInt (r.getX()), juce::roundToInt (r.getX() + fcw),
                                juce::roundToInt (r.getRight() - fcw) },
                              { cw, juce::roundToInt (r.getWidth() - 2.0f * fcw), cw } };
    const Spans destRows { { juce::roundToInt (r.getY()), juce::roundToInt (r.getY() + fch),
                             juce::roundToInt (r.getBottom() - fch) },
                           { ch, juce::roundToInt (r.getHeight() - 2.0f * fch), ch } };

    drawNineTiles (g, image, destColumns, destRows, sourceColumns, sourceRows, false);
}

juce::Image ZodiLookAndFeel::mirrorUpperHalf (const juce::Image& source)
{
    if (! source.isValid())
        return {};

    // Row r of the lower half is row (H - 1 - r) of the upper half: the same pixels a vertical flip
    // about H gives, copied exactly.
    const auto argb = source.convertedToFormat (juce::Image::ARGB);
    const int width = argb.getWidth();
    const int height = argb.getHeight();
    // Rounded up: a height of 5 keeps rows 0–2 and fills rows 3 and 4 from rows 1 and 0, while a
    // height of 4 fills rows 2 and 3 from rows 1 and 0.
    const int upperRows = (height + 1) / 2;

    // Converting to ARGB first gives the source and the result the same pixel format, so each row
    // can be copied byte for byte.
    juce::Image result (juce::Image::ARGB, width, height, true);
    const juce::Image::BitmapData from (argb, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to (result, juce::Image::BitmapData::writeOnly);
    // Only width × pixelStride bytes are copied per row, so any line padding in either bitmap is
    // left untouched.
    const auto rowBytes = static_cast<size_t> (width * from.pixelStride);
    for (int row = 0; row < height; ++row)
    {
        const int sourceRow = row < upperRows ? row : height - 1 - row;
        std::memcpy (to.getLinePointer (row), from.getLinePointer (sourceRow), rowBytes);
    }
    return result;
}

namespace
{
// Key-row shadow: a wide faint layer and a tighter darker one.
constexpr float kRowShadowOuterAlpha = 0.042f, kRowShadowInnerAlpha = 0.084f;
// Each layer grows by 2 × grow in both width and height, but its top only drops, so the outer
// layer reaches 2.9 px below the keys and the inner one 1.95 px, and neither rises above them.
constexpr float kRowShadowOuterGrow = 1.2f, kRowShadowOuterDrop = 0.5f, kRowShadowOuterCorner = 4.0f;
constexpr float kRowShadowInnerGrow = 0.6f, kRowShadowInnerDrop = 0.75f, kRowShadowInnerCorner = 3.5f;

// The light centre sits 45% of the way down, and the radius reaches the top-left corner, so the
// bottom corners, which lie farther off, get the full dark alpha.
constexpr float kVignetteCentreY = 0.45f;
constexpr float kVignetteLightAlpha = 0.022f;
constexpr float kVignetteDarkAlpha = 0.075f;

void fillRowShadow (juce::Graphics& g, juce::Rectangle<float> u, float alpha, float grow, float drop, float corner)
{
    g.setColour (juce::Colours::black.withAlpha (alpha));
    g.fillRoundedRectangle (u.getX() - grow, u.getY() + drop, std::max (0.0f, u.getWidth() + 2.0f * grow),
                            std::max (0.0f, u.getHeight() + 2.0f * grow), corner);
}
} // namespace

// The inner width between the proportional margins is split into n equal keys, with n below 1
// counted as 1; k is not clamped. For a 350 px well at x = 0 with n = 4, the pitch is 83.375, so
// key 1 sits at x 92 with width 83.
juce::Rectangle<int> ZodiLookAndFeel::keyInWell (juce::Rectangle<float> well, int k, int n)
{
    const float width = well.getWidth();
    const float innerLeft = well.getX() + kWellLeftFraction * width;
    const float pitch = (width - kWellLeftFraction * width - kWellRightFraction * width) / (float) std::max (n, 1);
    return { juce::roundToInt (innerLeft + (float) k * pitch), juce::roundToInt (well.getY() + kWellInnerTop),
             juce::roundToInt (std::max (pitch, 0.0f)), juce::roundToInt (well.getHeight() - kWellInnerTop - kWellInnerBottom) };
}

// The saved state restores the colour the fills set; the faint wide layer goes down first and the
// tighter one over it.
void ZodiLookAndFeel::drawKeyRowShadow (juce::Graphics& g, juce::Rectangle<float> keys)
{
    juce::Graphics::ScopedSaveState saved (g);
    fillRowShadow (g, keys, kRowShadowOuterAlpha, kRowShadowOuterGrow, kRowShadowOuterDrop, kRowShadowOuterCorner);
    fillRowShadow (g, keys, kRowShadowInnerAlpha, kRowShadowInnerGrow, kRowShadowInnerDrop, kRowShadowInnerCorner);
}

void ZodiLookAndFeel::drawVignette (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (kVignetteLightAlpha), area.getCentreX(),
                                             area.getY() + kVignetteCentreY * area.getHeight(),
                                             juce::Colours::black.withAlpha (kVignetteDarkAlpha), area.getX(), area.getY(), true));
    g.fillRect (area);
}
