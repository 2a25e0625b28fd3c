// The editor's drawing recipes, checked by painting into images and reading pixels. Most cases use
// small synthetic images with one colour per region, so where each region lands follows from the
// geometry alone.
#include "editor/ZodiLookAndFeel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
// Every test colour is fully opaque and differs from the others by 255 in two channels, far beyond
// the 40-step tolerance of isMostly, so a pixel can never match two of them.
const juce::Colour kRed { 0xffff0000 };
const juce::Colour kGreen { 0xff00ff00 };
const juce::Colour kBlue { 0xff0000ff };

// The image starts transparent and is then filled edge to edge, so every pixel ends up opaque and
// exactly `colour`.
juce::Image solidImage (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (colour);
    return image;
}

// `region` is x, y, width and height, so { 3, 12, 235, 105 } covers columns 3 to 237 and rows 12
// to 116; pixels outside it keep their colour.
void fillRegion (juce::Image& image, juce::Rectangle<int> region, juce::Colour colour)
{
    juce::Graphics g (image);
    g.setColour (colour);
    g.fillRect (region);
}

// Alpha is 0 everywhere, so any pixel with alpha above 0 after a draw was put there by the drawing
// under test.
juce::Image transparentCanvas (int width, int height)
{
    return juce::Image (juce::Image::ARGB, width, height, true);
}

// Each of the four channels may be up to 40 off, so a pixel where scaled regions blend a little
// still counts: (220, 30, 10, 255) counts as opaque red.
bool isMostly (juce::Colour pixel, juce::Colour expected)
{
    const int tolerance = 40;
    return std::abs (pixel.getRed() - expected.getRed()) <= tolerance
           && std::abs (pixel.getGreen() - expected.getGreen()) <= tolerance
           && std::abs (pixel.getBlue() - expected.getBlue()) <= tolerance
           && std::abs (pixel.getAlpha() - expected.getAlpha()) <= tolerance;
}

// For pixels the image only partly covers: the colour shows, at whatever coverage.
bool showsColour (juce::Colour pixel, juce::Colour expected)
{
    // The pixel must have some coverage, and its colour is compared as if it had the expected
    // alpha, so a rim pixel only a fraction covered still shows as red.
    return pixel.getAlpha() > 0 && isMostly (pixel.withAlpha (expected.getAlpha()), expected);
}

// Stops at the first pixel with any alpha; an image with no pixels counts as blank.
bool isBlank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

// A key image of the normal key's size whose face (x 3 ... 237, y 12 ... 116) is green and whose
// surround is red, both opaque.
juce::Image syntheticKeyImage()
{
    // Same 240 x 129 size as the real key image, so the key-drawing code maps it onto a key as it
    // would the real one.
    auto image = solidImage (240, 129, kRed);
    fillRegion (image, { 3, 12, 235, 105 }, kGreen);
    return image;
}

// Renders one key (a plain toggle button) into a canvas with a 20-pixel margin around it.
constexpr int kKeyMargin = 20;

// The margin leaves room for anything drawn outside the key bounds, and the moved origin puts the
// key's (0, 0) at canvas (20, 20). The third argument, highlighted, is always false; `down` is
// passed as the button-down flag.
juce::Image renderKey (ZodiLookAndFeel& lookAndFeel, juce::ToggleButton& key, bool down = false)
{
    auto canvas = transparentCanvas (key.getWidth() + 2 * kKeyMargin, key.getHeight() + 2 * kKeyMargin);
    juce::Graphics g (canvas);
    g.setOrigin (kKeyMargin, kKeyMargin);
    lookAndFeel.drawToggleButton (g, key, false, down);
    return canvas;
}

// Rows of the canvas that hold any ink, grouped into runs of consecutive rows.
std::vector<std::pair<int, int>> inkRowRuns (const juce::Image& image)
{
    // Example: ink on rows 25, 26, 27 and 31 gives the runs (25, 27) and (31, 31).
    std::vector<std::pair<int, int>> runs;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        bool ink = false;
        for (int x = 0; x < image.getWidth() && ! ink; ++x)
            ink = image.getPixelAt (x, y).getAlpha() > 0;
        if (! ink)
            continue;
        if (! runs.empty() && runs.back().second == y - 1)
            runs.back().second = y;
        else
            runs.emplace_back (y, y);
    }
    return runs;
}

// Both ends are inclusive: the run (25, 27) is 3 rows high.
int runHeight (const std::pair<int, int>& run)
{
    return run.second - run.first + 1;
}
} // namespace

// threshold is 2 + 2 x 26 = 54. Canvas pixel (28, 28) lies 18 units into the target. With a
// stretched 240-wide image squeezed to under 54 units, the 26-pixel corner shrinks to under 6
// units there, so the pixel is blue.
TEST (LookAndFeel, NineSliceKeepsCornersNativeOnlyWhenTheTargetHoldsTwoCornersAndAPixel)
{
    // Top-left 26 x 26 corner red, the rest blue. At (18, 18) inside the target a native-size
    // corner is still red; a stretched image has shrunk its corner below 18 units there.
    auto image = solidImage (240, 129, kBlue);
    fillRegion (image, { 0, 0, 26, 26 }, kRed);
    const int corner = 26;
    const float threshold = 2.0f + 2.0f * static_cast<float> (corner);

    struct Case
    {
        float width, height;
        bool nineSlice;
    };
    // Editor key: 68 / (235 / 240) = 69.45 wide but 34 / (105 / 129) = 41.77 high, under 54, so
    // the image is stretched. Setup key: 87.83 by 40.54, also stretched. These are the full image
    // sizes whose 235 x 105 face lands on the key.
    const Case cases[] = {
        { threshold, threshold, true },
        { 120.0f, 60.0f, true },
        { std::nextafter (threshold, 0.0f), 100.0f, false },
        { 100.0f, std::nextafter (threshold, 0.0f), false },
        { 68.0f / (1.0f - 0.0125f - 0.008333334f), 34.0f / 0.81395352f, false }, // an editor key
        { 86.0f / (1.0f - 0.0125f - 0.008333334f), 33.0f / 0.81395352f, false }, // a setup panel key
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        auto canvas = transparentCanvas (200, 200);
        juce::Graphics g (canvas);
        ZodiLookAndFeel::drawNineSlice (g, image, { 10.0f, 10.0f, c.width, c.height }, corner);
        // The result must be red only where the target keeps native corners, and blue otherwise.
        EXPECT_TRUE (isMostly (canvas.getPixelAt (28, 28), c.nineSlice ? kRed : kBlue));
        // Either way the image covers the whole target and nothing beyond it.
        EXPECT_EQ (canvas.getPixelAt (10, 10).getAlpha(), 255);
        // Column 9 lies one pixel left of the target at x 10 and must stay clear.
        EXPECT_EQ (canvas.getPixelAt (9, 30).getAlpha(), 0);
    }
}

// The face, not the whole image, is fitted to the key. At 68 / 235 = 0.289 units per pixel, the
// 3-pixel left rim becomes 0.87 units and the 12-row top rim 12 x 34 / 105 = 3.9 units, all
// outside the key bounds.
TEST (LookAndFeel, KeyFaceFillsTheKeyBoundsWithShadowAndRimOutside)
{
    ZodiLookAndFeel lookAndFeel;
    lookAndFeel.keyImage = syntheticKeyImage();
    juce::ToggleButton key;
    key.setSize (68, 34);
    const auto canvas = renderKey (lookAndFeel, key);

    // right and bottom are the key's last column and row: 20 + 67 and 20 + 33.
    const int left = kKeyMargin, top = kKeyMargin, right = kKeyMargin + 67, bottom = kKeyMargin + 33;
    const int middleX = kKeyMargin + 34, middleY = kKeyMargin + 17;
    for (auto inside : { juce::Point<int> { left, middleY },
                         { right, middleY },
                         { middleX, top },
                         { middleX, bottom },
                         { left, top },
                         { right, bottom } })
        EXPECT_TRUE (isMostly (canvas.getPixelAt (inside.x, inside.y), kGreen)) << inside.toString();
    // The rim is 3 pixels of 240 wide on the left, 2 on the right and 12 of 129 high at the top.
    for (auto outside : { juce::Point<int> { left - 1, middleY }, { right + 1, middleY }, { middleX, top - 1 } })
        EXPECT_TRUE (showsColour (canvas.getPixelAt (outside.x, outside.y), kRed)) << outside.toString();
}

// The lit face spans columns 2 to 237, so its right rim stays 2 pixels wide and only the left rim
// narrows. Blue is used only in the lit face, so a blue pixel shows which image was drawn.
TEST (LookAndFeel, PressedOrToggledKeyUsesTheLitImageWithItsNarrowerLeftMargin)
{
    ZodiLookAndFeel lookAndFeel;
    lookAndFeel.keyImage = solidImage (240, 129, kRed);
    // The lit face starts 2 pixels from the left instead of 3.
    auto lit = solidImage (240, 129, kRed);
    fillRegion (lit, { 2, 12, 236, 105 }, kBlue);
    lookAndFeel.keyLitImage = lit;

    struct Case
    {
        bool toggled, down, lit;
    };
    // The lit image is expected whenever the key is toggled on or held down, and the normal one
    // only when neither is true.
    const Case cases[] = {
        { false, false, false }, { true, false, true }, { false, true, true }, { true, true, true }
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("toggled ") + (c.toggled ? "on" : "off") + ", down " + (c.down ? "yes" : "no"));
        juce::ToggleButton key;
        key.setSize (68, 34);
        key.setToggleState (c.toggled, juce::dontSendNotification);
        const auto canvas = renderKey (lookAndFeel, key, c.down);
        const auto face = c.lit ? kBlue : kRed;
        // Columns 20 and 87 are the key's first and last, so both face edges must land exactly on
        // the key bounds.
        EXPECT_TRUE (isMostly (canvas.getPixelAt (kKeyMargin, kKeyMargin + 17), face));
        EXPECT_TRUE (isMostly (canvas.getPixelAt (kKeyMargin + 67, kKeyMargin + 17), face));
        // One column left of the key, the lit image's 2-pixel rim, about 0.58 units wide, still
        // shows red.
        EXPECT_TRUE (showsColour (canvas.getPixelAt (kKeyMargin - 1, kKeyMargin + 17), kRed));
    }
}

// No images are set here, so the look and feel's own images are drawn. The loop covers both states
// at the editor key size (68 x 34) and the setup panel key size (86 x 33).
TEST (LookAndFeel, PanelKeyImagesAreOpaqueAcrossTheKeyBounds)
{
    // With the real key images the face covers the whole key: mid-edge pixels of an editor key
    // and a setup panel key are fully opaque.
    ZodiLookAndFeel lookAndFeel;
    for (bool toggled : { false, true })
    {
        for (auto size : { juce::Point<int> { 68, 34 }, { 86, 33 } })
        {
            SCOPED_TRACE (juce::String (toggled ? "lit " : "normal ") + size.toString());
            juce::ToggleButton key;
            key.setSize (size.x, size.y);
            key.setToggleState (toggled, juce::dontSendNotification);
            const auto canvas = renderKey (lookAndFeel, key);
            const int right = kKeyMargin + size.x - 1, bottom = kKeyMargin + size.y - 1;
            const int middleX = kKeyMargin + size.x / 2, middleY = kKeyMargin + size.y / 2;
            for (auto edge : { juce::Point<int> { kKeyMargin, middleY },
                               { right, middleY },
                               { middleX, kKeyMargin },
                               { middleX, bottom },
                               { middleX, middleY } })
                EXPECT_EQ (canvas.getPixelAt (edge.x, edge.y).getAlpha(), 255) << edge.toString();
        }
    }
}

// The bit values follow from the cases: 1 top-left, 2 top-right, 4 bottom-left, 8 bottom-right, so
// 5 rounds both left corners and 10 both right ones.
TEST (LookAndFeel, RoundCornersClipOnlyTheNamedCorners)
{
    ZodiLookAndFeel lookAndFeel;
    lookAndFeel.keyImage = syntheticKeyImage();
    struct Case
    {
        int bits;
        bool topLeft, topRight, bottomLeft, bottomRight; // rounded away
    };
    const Case cases[] = {
        { 0, false, false, false, false }, { 5, true, false, true, false },  { 10, false, true, false, true },
        { 1, true, false, false, false },  { 8, false, false, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bits);
        juce::ToggleButton key;
        key.setSize (68, 34);
        key.getProperties().set ("roundCorners", c.bits);
        const auto canvas = renderKey (lookAndFeel, key);

        // A corner pixel lies wholly outside a 9-unit rounding (default radius).
        const int left = kKeyMargin, top = kKeyMargin, right = kKeyMargin + 67, bottom = kKeyMargin + 33;
        // A corner counts as rounded away only when its pixel is fully clear; any coverage means
        // it was kept.
        EXPECT_EQ (canvas.getPixelAt (left, top).getAlpha() == 0, c.topLeft);
        EXPECT_EQ (canvas.getPixelAt (right, top).getAlpha() == 0, c.topRight);
        EXPECT_EQ (canvas.getPixelAt (left, bottom).getAlpha() == 0, c.bottomLeft);
        EXPECT_EQ (canvas.getPixelAt (right, bottom).getAlpha() == 0, c.bottomRight);

        // Without bits the key is not clipped at all: the image's rim shows beside it.
        const bool clipped = c.bits != 0;
        // Setting any bit also clips the drawing to the key bounds, so the rim beside the key
        // disappears.
        EXPECT_EQ (canvas.getPixelAt (left - 1, kKeyMargin + 17).getAlpha() == 0, clipped);
        EXPECT_EQ (canvas.getPixelAt (right + 1, kKeyMargin + 17).getAlpha() == 0, clipped);
    }
}

TEST (LookAndFeel, RoundRadiusSetsTheCornerSize)
{
    ZodiLookAndFeel lookAndFeel;
    lookAndFeel.keyImage = syntheticKeyImage();
    juce::ToggleButton key;
    key.setSize (68, 34);
    // Only the top-left corner is rounded, so the two renders below differ only in radius.
    key.getProperties().set ("roundCorners", 1);

    // Pixel (2, 2): its far corner (3, 3) is 8.49 units from the centre (9, 9) of the default
    // rounding, so it is partly inside; with radius 13 it is 14.1 units from (13, 13), wholly outside.
    EXPECT_GT (renderKey (lookAndFeel, key).getPixelAt (kKeyMargin + 2, kKeyMargin + 2).getAlpha(), 0);
    // The same key is rendered again after its properties change; no other setting differs between
    // the two renders.
    key.getProperties().set ("roundRadius", 13);
    EXPECT_EQ (renderKey (lookAndFeel, key).getPixelAt (kKeyMargin + 2, kKeyMargin + 2).getAlpha(), 0);
}

TEST (LookAndFeel, TwoLineKeyTextUsesTheSmallFontWithoutTheProperty)
{
    ZodiLookAndFeel lookAndFeel;
    // With an empty key image only the legend is drawn, so every inked row belongs to the text.
    lookAndFeel.keyImage = {}; // only the text is drawn
    auto inkRuns = [&lookAndFeel] (const juce::String& text, bool smallText)
    {
        juce::ToggleButton key (text);
        key.setSize (68, 34);
        key.getProperties().set ("smallText", smallText);
        return inkRowRuns (renderKey (lookAndFeel, key));
    };

    // The same word with and without the property compares the two font sizes, independent of what
    // the text says.
    const auto small = inkRuns ("MIX", true);
    const auto large = inkRuns ("MIX", false);
    const auto twoLines = inkRuns ("MIX\n<DRY", false);
    // A single line gives one unbroken run of rows; two lines must leave a clear row between them,
    // giving two runs.
    ASSERT_EQ (small.size(), 1u);
    ASSERT_EQ (large.size(), 1u);
    ASSERT_EQ (twoLines.size(), 2u);

    // Capitals of a 14-unit font stand about 40 % taller than those of a 10-unit font.
    EXPECT_GE (runHeight (large[0]), runHeight (small[0]) + 2);
    // The first of two lines has the small capitals' height, although smallText is false: two-line
    // text chooses the small font by itself.
    EXPECT_EQ (runHeight (twoLines[0]), runHeight (small[0]));
    // Two 10-unit lines, centred on the key's middle row.
    const float middle = static_cast<float> (kKeyMargin) + 17.0f;
    // middle is row 37. The first line must end above it and the second must start at row 37 or
    // below, since the test is greater than 36.
    EXPECT_LT (static_cast<float> (twoLines[0].second), middle);
    EXPECT_GT (static_cast<float> (twoLines[1].first), middle - 1.0f);
    // The ink's midpoint is (top of line one + bottom of line two + 1) / 2, where the + 1 counts
    // the inclusive last row, and it must lie within 3 rows of 37.
    EXPECT_NEAR ((static_cast<float> (twoLines[0].first + twoLines[1].second) + 1.0f) / 2.0f, middle, 3.0f);
}

TEST (LookAndFeel, KeyTextHasTheKeyLegendColour)
{
    ZodiLookAndFeel lookAndFeel;
    lookAndFeel.keyImage = {};
    juce::ToggleButton key ("SOLO");
    key.setSize (68, 34);
    const auto canvas = renderKey (lookAndFeel, key);
    // Only fully opaque pixels are checked, because antialiased edge pixels are blended with
    // transparency and cannot match the colour exactly.
    int solid = 0;
    for (int y = 0; y < canvas.getHeight(); ++y)
        for (int x = 0; x < canvas.getWidth(); ++x)
            if (canvas.getPixelAt (x, y).getAlpha() == 255)
            {
                ++solid;
                EXPECT_EQ (canvas.getPixelAt (x, y).getARGB(), 0xff3b3630u);
            }
    // Without ink the loop above would pass with nothing checked; this makes sure some text was
    // drawn.
    EXPECT_GT (solid, 0);
}

TEST (LookAndFeel, FaderCapIndicatorLineFollowsTheSliderPosition)
{
    // A cap image of the real size whose rows above the indicator row 64 are red and the rest green;
    // the red/green edge is the indicator line.
    ZodiLookAndFeel lookAndFeel;
    // The scale and slot images are empty, so only the cap reaches the canvas and red and green
    // can only come from it.
    lookAndFeel.faderScaleImage = {};
    lookAndFeel.faderSlotImage = {};
    auto cap = solidImage (134, 185, kGreen);
    fillRegion (cap, { 0, 0, 134, 64 }, kRed);
    lookAndFeel.faderCapImage = cap;
    juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);

    const int x = 10, y = 20, width = 100, height = 300;
    struct Case
    {
        const char* name;
        float sliderPos;
        float lineFraction; // of the height, from the top
    };
    // The fractions are symmetric, 0.102 + 0.898 = 1. Positions past either end give the same line
    // as that end, so the slider position is clamped.
    const Case cases[] = {
        { "maximum", static_cast<float> (y), 0.102f },
        { "minimum", static_cast<float> (y + height), 0.898f },
        { "middle", static_cast<float> (y) + 0.5f * height, 0.5f },
        { "above the top", static_cast<float> (y) - 50.0f, 0.102f },
        { "below the bottom", static_cast<float> (y + height) + 50.0f, 0.898f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto canvas = transparentCanvas (120, 360);
        {
            juce::Graphics g (canvas);
            lookAndFeel.drawLinearSlider (g, x, y, width, height, c.sliderPos, 0.0f, 0.0f, juce::Slider::LinearVertical,
                                          slider);
        }
        // Example: maximum puts the line at 20 + 0.102 x 300 = 50.6, so row 48 must be red and row
        // 52 green; middle puts it at 170.
        const float line = static_cast<float> (y) + c.lineFraction * static_cast<float> (height);
        const int centreX = x + width / 2;
        // The rows are checked two above and one below the line, which leaves room for the blended
        // edge row or two between them.
        EXPECT_TRUE (isMostly (canvas.getPixelAt (centreX, static_cast<int> (std::floor (line)) - 2), kRed));
        EXPECT_TRUE (isMostly (canvas.getPixelAt (centreX, static_cast<int> (std::ceil (line)) + 1), kGreen));

        // The cap is 62 wide (its limit for a 100-wide slider), centred on the slider.
        const int capLeft = centreX - 31;
        // capLeft is 60 - 31 = 29: column 30 lies inside the cap and column 27 outside it. The row
        // is 4 below the line, in the green part.
        EXPECT_EQ (canvas.getPixelAt (capLeft + 1, static_cast<int> (line) + 4).getAlpha(), 255);
        EXPECT_EQ (canvas.getPixelAt (capLeft - 2, static_cast<int> (line) + 4).getAlpha(), 0);
    }
}

TEST (LookAndFeel, FaderBackdropAndSlotSpanTheSlider)
{
    ZodiLookAndFeel lookAndFeel;
    lookAndFeel.faderCapImage = {};
    // The cap image is empty, so only the backdrop (blue) and the slot (red) are drawn.
    lookAndFeel.faderScaleImage = solidImage (150, 423, kBlue);
    lookAndFeel.faderSlotImage = solidImage (12, 431, kRed);
    juce::Slider slider;
    auto canvas = transparentCanvas (120, 360);
    {
        juce::Graphics g (canvas);
        lookAndFeel.drawLinearSlider (g, 10, 20, 100, 300, 20.0f, 0.0f, 0.0f, juce::Slider::LinearVertical, slider);
    }
    // The slot keeps its native 12-unit width around the centre x = 60.
    EXPECT_TRUE (isMostly (canvas.getPixelAt (54, 170), kRed));
    EXPECT_TRUE (isMostly (canvas.getPixelAt (65, 170), kRed));
    EXPECT_TRUE (isMostly (canvas.getPixelAt (53, 170), kBlue));
    EXPECT_TRUE (isMostly (canvas.getPixelAt (66, 170), kBlue));
    // The backdrop reaches the slider's first pixel (10, 20) and its last (109, 319), so it is
    // stretched to the bounds.
    EXPECT_TRUE (isMostly (canvas.getPixelAt (10, 20), kBlue));
    EXPECT_TRUE (isMostly (canvas.getPixelAt (109, 319), kBlue));
    // Nothing is drawn left of the slider or below it: row 320 under the slot is clear, so the
    // slot stays inside the slider too.
    EXPECT_EQ (canvas.getPixelAt (9, 170).getAlpha(), 0);
    EXPECT_EQ (canvas.getPixelAt (60, 320).getAlpha(), 0);
}

TEST (LookAndFeel, BackgroundOfOddHeightMirrorsItsUpperRowsBelowTheMiddleRow)
{
    // Every row of the source has its own colour.
    const int width = 3, height = 1049;
    // Each row's number is spread over red (low byte) and green (high byte), so all 1049 rows get
    // distinct colours.
    juce::Image source (juce::Image::ARGB, width, height, true);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
            source.setPixelAt (
                x, row, juce::Colour (static_cast<juce::uint8> (row & 0xff), static_cast<juce::uint8> (row >> 8), 77));

    const auto mirrored = ZodiLookAndFeel::mirrorUpperHalf (source);
    ASSERT_EQ (mirrored.getWidth(), width);
    ASSERT_EQ (mirrored.getHeight(), height);
    for (int row = 0; row < height; ++row)
    {
        // Example: row 600 must show source row 448 (1048 - 600). Row 524, the middle one, is its
        // own mirror.
        const int distanceFromNearestEdge = std::min (row, height - 1 - row);
        const int expectedRow = distanceFromNearestEdge; // rows 0 ... 524 shown, 524 ... 1048 mirrored
        for (int x = 0; x < width; ++x)
            ASSERT_EQ (mirrored.getPixelAt (x, row), source.getPixelAt (x, expectedRow)) << "row " << row;
    }
    EXPECT_EQ (mirrored.getPixelAt (0, 524), source.getPixelAt (0, 524));
    // The bottom row repeats the top row, so the source's lower half is not shown at all.
    EXPECT_EQ (mirrored.getPixelAt (0, 1048), source.getPixelAt (0, 0));
}

TEST (LookAndFeel, PanelBackgroundIsSymmetricTopToBottom)
{
    ZodiLookAndFeel lookAndFeel;
    const auto& background = lookAndFeel.backgroundImage;
    // The image is loaded by the look and feel itself; 1049 rows put the middle at 524.
    ASSERT_TRUE (background.isValid());
    ASSERT_EQ (background.getHeight(), 1049);
    for (int row : { 0, 100, 400, 524 })
        for (int x : { 0, 25, 700, 1399 })
            EXPECT_EQ (background.getPixelAt (x, row), background.getPixelAt (x, 1048 - row)) << x << ", " << row;
}

TEST (LookAndFeel, PanelImagesLoadWithTheirDesignSizes)
{
    ZodiLookAndFeel lookAndFeel;
    struct Case
    {
        const char* name;
        // Held by reference, so each case reads the look and feel's own image member.
        const juce::Image& image;
        int width, height;
    };
    const Case cases[] = {
        { "key", lookAndFeel.keyImage, 240, 129 },
        { "lit key", lookAndFeel.keyLitImage, 240, 129 },
        { "well", lookAndFeel.wellImage, 700, 117 },
        { "fader cap", lookAndFeel.faderCapImage, 134, 185 },
        { "fader slot", lookAndFeel.faderSlotImage, 12, 431 },
        { "fader scale", lookAndFeel.faderScaleImage, 150, 423 },
        { "background", lookAndFeel.backgroundImage, 1400, 1049 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.image.getWidth(), c.width);
        EXPECT_EQ (c.image.getHeight(), c.height);
    }
}

TEST (LookAndFeel, KeyWellPlacesItsBezelAtTheInnerMargins)
{
    // A well image of the real size with the nine regions in nine greys.
    juce::Image well (juce::Image::ARGB, 700, 117, true);
    // Border columns are 0 to 16 and 684 to 699, and border rows are 0 to 17 and 97 to 116; the
    // centre tile fills what is left.
    const int columnEdges[] = { 0, 17, 684, 700 };
    const int rowEdges[] = { 0, 18, 97, 117 };
    // The greys step by 70 per column and row, beyond isMostly's tolerance of 40, so no tile can
    // pass for its neighbour.
    auto tileColour = [] (int column, int row) {
        return juce::Colour (static_cast<juce::uint8> (20 + 70 * column), static_cast<juce::uint8> (20 + 70 * row),
                             200);
    };
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            fillRegion (well,
                        { columnEdges[column], rowEdges[row], columnEdges[column + 1] - columnEdges[column],
                          rowEdges[row + 1] - rowEdges[row] },
                        tileColour (column, row));

    ZodiLookAndFeel lookAndFeel;
    lookAndFeel.wellImage = well;
    // The editor's keypad well: keys placed at x 232 and y 142 fill its inner area.
    const juce::Rectangle<float> area { 219.205f, 134.0f, 366.795f, 84.355f };

    struct Case
    {
        bool nativeBorders, skipCentre;
        int centreLeft; // first column of the centre tiles
    };
    // Scaled borders: round (219.205 + 0.024285715 * 366.795) = 228; native: round (219.205 + 17) = 236.
    const Case cases[] = { { false, false, 228 }, { true, false, 236 }, { false, true, 228 } };
    // The row checks below are the same with native borders or scaled ones, so in these cases the
    // flag changes only where the centre columns start.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.nativeBorders ? "native" : "scaled") + (c.skipCentre ? ", no centre" : ""));
        auto canvas = transparentCanvas (600, 240);
        {
            juce::Graphics g (canvas);
            lookAndFeel.drawKeyWell (g, area, c.nativeBorders, c.skipCentre);
        }
        const int middleY = 176;
        const int centreX = 400;
        EXPECT_TRUE (isMostly (canvas.getPixelAt (c.centreLeft - 1, middleY), tileColour (0, 1)));
        // The area's first column is 219, since its left edge lies at 219.205; column 218 must
        // stay clear.
        EXPECT_TRUE (isMostly (canvas.getPixelAt (219, middleY), tileColour (0, 1)));
        EXPECT_EQ (canvas.getPixelAt (218, middleY).getAlpha(), 0);
        // Rows: top 134 ... 141, middle from round (134 + 7.747) = 142, bottom from 210 for 9 rows.
        EXPECT_TRUE (isMostly (canvas.getPixelAt (centreX, 141), tileColour (1, 0)));
        EXPECT_TRUE (isMostly (canvas.getPixelAt (centreX, 210), tileColour (1, 2)));
        EXPECT_TRUE (isMostly (canvas.getPixelAt (centreX, 218), tileColour (1, 2)));
        EXPECT_EQ (canvas.getPixelAt (centreX, 219).getAlpha(), 0);
        // Column 585 is the last one the area reaches, since it ends at 586.0; 586 must be clear.
        EXPECT_TRUE (isMostly (canvas.getPixelAt (585, middleY), tileColour (2, 1)));
        EXPECT_EQ (canvas.getPixelAt (586, middleY).getAlpha(), 0);

        const auto centre = canvas.getPixelAt (centreX, middleY);
        // With skipCentre the centre stays transparent, while the border checks above still pass,
        // so only the middle tile is left out.
        if (c.skipCentre)
            EXPECT_EQ (centre.getAlpha(), 0);
        else
        {
            EXPECT_TRUE (isMostly (centre, tileColour (1, 1)));
            EXPECT_TRUE (isMostly (canvas.getPixelAt (centreX, 142), tileColour (1, 1)));
            // The centre tile must start exactly at centreLeft, right after the left border column
            // checked above.
            EXPECT_TRUE (isMostly (canvas.getPixelAt (c.centreLeft, middleY), tileColour (1, 1)));
        }
    }
}

TEST (LookAndFeel, DisplayWindowIsDarkGlassShadedFromTheTop)
{
    auto canvas = transparentCanvas (240, 160);
    {
        juce::Graphics g (canvas);
        ZodiLookAndFeel::drawLcd (g, { 20.0f, 20.0f, 200.0f, 100.0f });
    }
    // At the centre the glass colour is matched exactly, so no noise or gradient is laid over the
    // middle.
    const juce::Colour glass { 0xff2a0d07 };
    // Centre: no shading reaches it.
    EXPECT_EQ (canvas.getPixelAt (120, 70).getARGB(), glass.getARGB());
    // Row 24 (centre 4.5 units down): black at alpha 0.75 * (1 - 4.5 / 16) over the glass.
    const float darkening = 1.0f - 0.75f * (1.0f - 4.5f / 16.0f);
    const auto shaded = canvas.getPixelAt (120, 24);
    EXPECT_NEAR (shaded.getRed(), glass.getRed() * darkening, 2.0f);
    EXPECT_NEAR (shaded.getGreen(), glass.getGreen() * darkening, 2.0f);
    // Outside: the soft halo, deepest just below the window.
    EXPECT_GT (canvas.getPixelAt (120, 122).getAlpha(), 0);
    // Row 5 lies 15 units above the window and gets no halo at all.
    EXPECT_EQ (canvas.getPixelAt (120, 5).getAlpha(), 0);
}

TEST (LookAndFeel, InvalidImagesDrawNothing)
{
    // Data that does not decode gives an invalid image, like a missing one.
    const char notAnImage[] = "not an image";
    // sizeof includes the terminating zero, so all 13 bytes are offered to the decoder.
    const auto undecodable = juce::ImageCache::getFromMemory (notAnImage, static_cast<int> (sizeof (notAnImage)));
    ASSERT_FALSE (undecodable.isValid());

    ZodiLookAndFeel lookAndFeel;
    lookAndFeel.wellImage = undecodable;
    lookAndFeel.keyImage = undecodable;
    // The empty fader images stand for missing ones, next to the undecodable images set just
    // above.
    lookAndFeel.faderCapImage = {};
    lookAndFeel.faderSlotImage = {};
    lookAndFeel.faderScaleImage = {};
    juce::ToggleButton key;
    key.setSize (68, 34);
    juce::Slider slider;

    struct Case
    {
        const char* name;
        std::function<void (juce::Graphics&)> draw;
    };
    const Case cases[] = {
        { "key well",
          [&] (juce::Graphics& g) {
              lookAndFeel.drawKeyWell (g, { 10, 10, 200, 60 }, true, false);
          } },
        { "nine slice",
          [&] (juce::Graphics& g) {
              // An empty image is passed directly, so the static routine is checked without any
              // look and feel state.
              ZodiLookAndFeel::drawNineSlice (g, {}, { 10, 10, 100, 60 }, 26);
          } },
        { "key without text", [&] (juce::Graphics& g) { lookAndFeel.drawToggleButton (g, key, false, false); } },
        { "fader",
          [&] (juce::Graphics& g) {
              lookAndFeel.drawLinearSlider (g, 10, 10, 100, 60, 30.0f, 0.0f, 0.0f, juce::Slider::LinearVertical,
                                            slider);
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto canvas = transparentCanvas (240, 100);
        {
            juce::Graphics g (canvas);
            c.draw (g);
        }
        // Each draw gets a fresh canvas, so one case's ink cannot hide another's.
        EXPECT_TRUE (isBlank (canvas));
    }
    // Mirroring an empty image gives an invalid image back rather than a blank one.
    EXPECT_FALSE (ZodiLookAndFeel::mirrorUpperHalf ({}).isValid());
}

TEST (LookAndFeel, MenusLookLikeTheDisplayWithAnInvertedHighlight)
{
    ZodiLookAndFeel lookAndFeel;
    auto canvas = transparentCanvas (240, 160);
    {
        juce::Graphics g (canvas);
        ZodiLookAndFeel::drawLcd (g, { 20.0f, 20.0f, 200.0f, 100.0f });
    }
    const auto background = lookAndFeel.findColour (juce::PopupMenu::backgroundColourId);
    const auto text = lookAndFeel.findColour (juce::PopupMenu::textColourId);
    // The menu background must be exactly the colour of the display window's glass centre.
    EXPECT_EQ (background.getARGB(), canvas.getPixelAt (120, 70).getARGB());
    // The highlight swaps the two colours: text colour behind, background colour for the letters.
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::highlightedBackgroundColourId), text);
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::highlightedTextColourId), background);
    EXPECT_GT (text.getRed(), 200); // bright orange on dark glass
    EXPECT_LT (background.getBrightness(), 0.2f);

    const auto font = lookAndFeel.getPopupMenuFont();
    EXPECT_TRUE (font.isBold());
    // The menu font must be bold and use the platform's default monospaced typeface.
    EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
}
