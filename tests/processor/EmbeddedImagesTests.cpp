// The embedded images: sizes, the generated resource interface, and the pixel
// properties the look and feel's drawing relies on.
#include <BinaryData.h>
#include <VelmoraAssets.h>

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
struct Resource
{
    // Generated symbol name, original file name, the embedded bytes and their count, and the pixel
    // size the PNG header must declare.
    const char* name;
    const char* fileName;
    const char* data;
    int size;
    int width, height;
};

const std::vector<Resource>& panelResources()
{
    // This is a function-local static, built on first use. Its order must match BinaryData's
    // generated lists, which ResourceNameAndFileNameListsInTableOrder compares index by index.
    static const std::vector<Resource> resources {
        { "fader_png", "fader.png", BinaryData::fader_png, BinaryData::fader_pngSize, 134, 185 },
        { "fader_slot_png", "fader_slot.png", BinaryData::fader_slot_png, BinaryData::fader_slot_pngSize, 12, 431 },
        { "fader_scale_png", "fader_scale.png", BinaryData::fader_scale_png, BinaryData::fader_scale_pngSize, 150, 423 },
        { "background_clear_png", "background_clear.png", BinaryData::background_clear_png,
          BinaryData::background_clear_pngSize, 1400, 1049 },
        { "buttons_slot_png", "buttons_slot.png", BinaryData::buttons_slot_png, BinaryData::buttons_slot_pngSize, 700, 117 },
        { "button_no_dot_png", "button_no_dot.png", BinaryData::button_no_dot_png, BinaryData::button_no_dot_pngSize,
          240, 129 },
        { "button_no_dot_hover_png", "button_no_dot_hover.png", BinaryData::button_no_dot_hover_png,
          BinaryData::button_no_dot_hover_pngSize, 240, 129 },
    };
    return resources;
}

// Kept apart from the panel table because it comes from the other generated namespace, whose lists
// hold a single entry.
const Resource wordmark { "velmora_png", "velmora.png", VelmoraAssets::velmora_png, VelmoraAssets::velmora_pngSize, 340, 344 };

juce::Image decode (const char* data, int size)
{
    // The decoder is chosen from the data itself. If the data cannot be decoded, the result is an
    // invalid image, which callers test with isValid.
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

bool hasPngSignature (const char* data, int size)
{
    static const unsigned char signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    // A null pointer or fewer than eight bytes returns false before memcmp, so the comparison
    // never reads beyond the given size.
    return data != nullptr && size >= 8 && std::memcmp (data, signature, sizeof (signature)) == 0;
}

// Mean red, green, blue and alpha (0 ... 255) over a rectangle of pixels.
struct Mean
{
    double r = 0, g = 0, b = 0, a = 0;
    // BT.709 luma weights, which sum to 1, so the result stays on the same 0 to 255 scale as the
    // channels.
    double luminance() const { return 0.2126 * r + 0.7152 * g + 0.0722 * b; }
};

Mean mean (const juce::Image& image, juce::Rectangle<int> area)
{
    // Sums every pixel in the area and divides by the count. For an empty area the count stays 0,
    // the division is skipped, and all four means come back as 0.
    Mean m;
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            m.r += c.getRed();
            m.g += c.getGreen();
            m.b += c.getBlue();
            m.a += c.getAlpha();
            ++count;
        }
    if (count > 0)
    {
        m.r /= count;
        m.g /= count;
        m.b /= count;
        m.a /= count;
    }
    return m;
}

int alphaAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getAlpha();
}
} // namespace

TEST (EmbeddedImages, EveryImageIsAn8BitRgbaPngOfItsTableSize)
{
    // Taken by value, so appending the wordmark changes this copy and not the shared static table.
    auto all = panelResources();
    all.push_back (wordmark);
    for (const auto& resource : all)
    {
        SCOPED_TRACE (resource.fileName);
        // Inside the loop, an ASSERT failure ends the whole test at the first bad resource;
        // SCOPED_TRACE names which one it was.
        ASSERT_TRUE (hasPngSignature (resource.data, resource.size));
        // IHDR: width and height (big-endian) at bytes 16 and 20, bit depth 8, colour type 6 (RGBA).
        const auto* bytes = reinterpret_cast<const unsigned char*> (resource.data);
        // The header reads below go up to byte 25, so the data must be longer than that before any
        // byte is indexed.
        ASSERT_GT (resource.size, 26);
        EXPECT_EQ (0, std::memcmp (bytes + 12, "IHDR", 4));
        // Four bytes are combined most significant first: bytes 0, 0, 0x05, 0x78 give 5 * 256 +
        // 120 = 1400, the background's width.
        EXPECT_EQ (resource.width, (bytes[16] << 24) | (bytes[17] << 16) | (bytes[18] << 8) | bytes[19]);
        EXPECT_EQ (resource.height, (bytes[20] << 24) | (bytes[21] << 16) | (bytes[22] << 8) | bytes[23]);
        EXPECT_EQ (8, bytes[24]);
        EXPECT_EQ (6, bytes[25]);

        const auto image = decode (resource.data, resource.size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (resource.width, image.getWidth());
        EXPECT_EQ (resource.height, image.getHeight());
        EXPECT_TRUE (image.hasAlphaChannel());

        // The way the editor loads them.
        const auto cached = juce::ImageCache::getFromMemory (resource.data, resource.size);
        // The cache must report the same size as a fresh decode for the same bytes.
        EXPECT_EQ (resource.width, cached.getWidth());
        EXPECT_EQ (resource.height, cached.getHeight());
    }
}

TEST (EmbeddedImages, ResourceNameAndFileNameListsInTableOrder)
{
    const auto& resources = panelResources();
    // A count mismatch stops the test before either generated list is indexed past its end.
    ASSERT_EQ ((int) resources.size(), BinaryData::namedResourceListSize);
    for (size_t i = 0; i < resources.size(); ++i)
    {
        EXPECT_STREQ (resources[i].name, BinaryData::namedResourceList[i]);
        EXPECT_STREQ (resources[i].fileName, BinaryData::originalFilenames[i]);
    }
    ASSERT_EQ (1, VelmoraAssets::namedResourceListSize);
    EXPECT_STREQ ("velmora_png", VelmoraAssets::namedResourceList[0]);
    EXPECT_STREQ ("velmora.png", VelmoraAssets::originalFilenames[0]);
}

TEST (EmbeddedImages, GetNamedResourceLooksUpResourceNamesOnly)
{
    // size is set to -1 before every call, so each check shows that a failed lookup writes 0
    // instead of leaving it untouched.
    int size = -1;
    const char* data = BinaryData::getNamedResource ("fader_png", size);
    EXPECT_EQ (BinaryData::fader_png, data);
    EXPECT_EQ (BinaryData::fader_pngSize, size);
    EXPECT_TRUE (hasPngSignature (data, size));

    size = -1;
    // Lookup is by symbol name only; the original file name is not a key.
    EXPECT_EQ (nullptr, BinaryData::getNamedResource ("fader.png", size));
    EXPECT_EQ (0, size);
    size = -1;
    EXPECT_EQ (nullptr, BinaryData::getNamedResource ("", size));
    EXPECT_EQ (0, size);
    size = -1;
    EXPECT_EQ (nullptr, BinaryData::getNamedResource (nullptr, size));
    EXPECT_EQ (0, size);
    size = -1;
    EXPECT_EQ (nullptr, BinaryData::getNamedResource ("velmora_png", size)); // the other namespace's
    EXPECT_EQ (0, size);

    for (const auto& resource : panelResources())
    {
        SCOPED_TRACE (resource.name);
        const std::string copy (resource.name); // compared by hash, so any copy of the text works
        size = -1;
        EXPECT_EQ (resource.data, BinaryData::getNamedResource (copy.c_str(), size));
        EXPECT_EQ (resource.size, size);
    }

    size = -1;
    // Each namespace finds its own resources and returns null with size 0 for the other's.
    EXPECT_EQ (VelmoraAssets::velmora_png, VelmoraAssets::getNamedResource ("velmora_png", size));
    EXPECT_EQ (VelmoraAssets::velmora_pngSize, size);
    size = -1;
    EXPECT_EQ (nullptr, VelmoraAssets::getNamedResource ("fader_png", size));
    EXPECT_EQ (0, size);
}

TEST (EmbeddedImages, OriginalFilenameLookupComparesTheNamePointer)
{
    const std::string copy ("fader_png");
    // Lookup here matches the pointer, not the text: a copy of the same characters is not found,
    // and neither is null.
    EXPECT_EQ (nullptr, BinaryData::getNamedResourceOriginalFilename (copy.c_str()));
    EXPECT_EQ (nullptr, BinaryData::getNamedResourceOriginalFilename (nullptr));
    // Index 0 is fader_png, following the table order checked above.
    EXPECT_STREQ ("fader.png", BinaryData::getNamedResourceOriginalFilename (BinaryData::namedResourceList[0]));
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        EXPECT_EQ (BinaryData::originalFilenames[i],
                   BinaryData::getNamedResourceOriginalFilename (BinaryData::namedResourceList[i]));

    const std::string assetCopy ("velmora_png");
    EXPECT_EQ (nullptr, VelmoraAssets::getNamedResourceOriginalFilename (assetCopy.c_str()));
    EXPECT_STREQ ("velmora.png", VelmoraAssets::getNamedResourceOriginalFilename (VelmoraAssets::namedResourceList[0]));
}

TEST (EmbeddedImages, KeyFacesAreOpaqueInsideTheirFaceRectanglesOnly)
{
    struct Key
    {
        const char* data;
        int size;
        // Where the opaque face begins: column 3 in the normal image and column 2 in the lit one.
        // The other face edges are shared.
        int faceLeft;
    };
    for (const auto& key : { Key { BinaryData::button_no_dot_png, BinaryData::button_no_dot_pngSize, 3 },
                             Key { BinaryData::button_no_dot_hover_png, BinaryData::button_no_dot_hover_pngSize, 2 } })
    {
        SCOPED_TRACE (key.faceLeft);
        const auto image = decode (key.data, key.size);
        ASSERT_EQ (240, image.getWidth());
        ASSERT_EQ (129, image.getHeight());
        // The face bounds are inclusive. corner is the size of the nine-slice corner tiles, inside
        // which the face's rounding may leave partial alpha.
        constexpr int faceRight = 237, faceTop = 12, faceBottom = 116, corner = 26;

        // Opaque over the face rectangle; its rounded corners lie within the nine-slice corners.
        int notOpaque = 0;
        for (int y = faceTop; y <= faceBottom; ++y)
            for (int x = key.faceLeft; x <= faceRight; ++x)
            {
                // Pixels in the four 26 by 26 corner tiles are skipped. (3, 12) lies in the
                // top-left tile, while (100, 12) does not and must be fully opaque.
                const bool inCornerTile = (x < corner || x >= 240 - corner) && (y < corner || y >= 129 - corner);
                if (! inCornerTile && alphaAt (image, x, y) != 255)
                    ++notOpaque;
            }
        EXPECT_EQ (0, notOpaque);

        // Not opaque anywhere outside the face rectangle (shadow and rim only).
        int opaqueOutside = 0;
        for (int y = 0; y < 129; ++y)
            for (int x = 0; x < 240; ++x)
            {
                // Every pixel of the whole image outside the face rectangle must have alpha below
                // 255.
                const bool inFace = x >= key.faceLeft && x <= faceRight && y >= faceTop && y <= faceBottom;
                if (! inFace && alphaAt (image, x, y) == 255)
                    ++opaqueOutside;
            }
        EXPECT_EQ (0, opaqueOutside);

        // Transparent at the face rectangle's top corners (rounded off) and at the image corners.
        EXPECT_LE (alphaAt (image, key.faceLeft, faceTop), 16);
        EXPECT_LE (alphaAt (image, faceRight, faceTop), 16);
        for (const auto& p : { juce::Point<int> (0, 0), { 239, 0 }, { 0, 128 }, { 239, 128 } })
            EXPECT_LE (alphaAt (image, p.x, p.y), 4) << p.x << ", " << p.y;

        // A soft shadow below the face.
        const int below = alphaAt (image, 120, faceBottom + 3);
        EXPECT_GT (below, 10);
        EXPECT_LT (below, 255);
    }

    // Face colours: pale blue-grey, and tinted cyan when lit; lighter towards the top.
    const auto normal = decode (BinaryData::button_no_dot_png, BinaryData::button_no_dot_pngSize);
    const auto lit = decode (BinaryData::button_no_dot_hover_png, BinaryData::button_no_dot_hover_pngSize);
    // Covers x 30 to 209 and y 20 to 109, well inside the face and clear of the corner tiles and
    // the legend-free border.
    const auto normalFace = mean (normal, { 30, 20, 180, 90 });
    const auto litFace = mean (lit, { 30, 20, 180, 90 });
    EXPECT_NEAR (185.0, normalFace.r, 12.0);
    EXPECT_NEAR (199.0, normalFace.g, 12.0);
    EXPECT_NEAR (206.0, normalFace.b, 12.0);
    EXPECT_NEAR (177.0, litFace.r, 12.0);
    EXPECT_NEAR (212.0, litFace.g, 12.0);
    EXPECT_NEAR (216.0, litFace.b, 12.0);
    // With the expected means, the lit face's green-over-red is 212 - 177 = 35 against the normal
    // face's 199 - 185 = 14, a margin of 21, above the required 10.
    EXPECT_GT (litFace.g - litFace.r, normalFace.g - normalFace.r + 10.0);
    // Rows 22 to 31 must be brighter than rows 100 to 109 of the normal face.
    EXPECT_GT (mean (normal, { 30, 22, 180, 10 }).luminance(), mean (normal, { 30, 100, 180, 10 }).luminance());
}

TEST (EmbeddedImages, KeyWellHasAnEvenSemiTransparentInteriorInsideItsBorders)
{
    const auto image = decode (BinaryData::buttons_slot_png, BinaryData::buttons_slot_pngSize);
    ASSERT_EQ (700, image.getWidth());
    ASSERT_EQ (117, image.getHeight());

    // The centre tile of the nine-slice (borders 17, 16, 18, 20) is the plain interior.
    int off = 0;
    // The bounds follow the borders (left 17, right 16, top 18, bottom 20), so x runs 17 to 683
    // and y 18 to 96. Every third row and seventh column is sampled.
    for (int y = 18; y < 117 - 20; y += 3)
        for (int x = 17; x < 700 - 16; x += 7)
        {
            const auto c = image.getPixelAt (x, y);
            if (std::abs (c.getRed() - 69) > 4 || std::abs (c.getGreen() - 82) > 4 || std::abs (c.getBlue() - 82) > 4
                || std::abs (c.getAlpha() - 122) > 3)
                ++off;
        }
    EXPECT_EQ (0, off);

    // The bezel: opaque and light at the middle of each side, dark outline outside it,
    // transparent image corners.
    for (const auto& p : { juce::Point<int> (7, 58), { 692, 58 }, { 350, 8 }, { 350, 108 } })
    {
        const auto c = image.getPixelAt (p.x, p.y);
        EXPECT_EQ (255, c.getAlpha()) << p.x << ", " << p.y;
        EXPECT_GT (c.getPerceivedBrightness(), 0.6f) << p.x << ", " << p.y;
    }
    // Column 4 lies outside the bezel point at column 7, where the dark outline must be.
    EXPECT_LT (image.getPixelAt (4, 58).getPerceivedBrightness(), 0.5f);
    for (const auto& p : { juce::Point<int> (0, 0), { 699, 0 }, { 0, 116 }, { 699, 116 } })
        EXPECT_LE (alphaAt (image, p.x, p.y), 4) << p.x << ", " << p.y;
}

TEST (EmbeddedImages, PanelIsOpaqueNearWhiteAtTheTopAndDarkensDownwards)
{
    const auto image = decode (BinaryData::background_clear_png, BinaryData::background_clear_pngSize);
    ASSERT_EQ (1400, image.getWidth());
    ASSERT_EQ (1049, image.getHeight());

    // Columns 37 to 1358. The 37 columns trimmed on the left and 41 on the right are left out of
    // the colour checks.
    const juce::Rectangle<int> cropped (37, 0, 1322, 1049); // the part the editor shows
    const auto top = mean (image, cropped.withY (24).withHeight (6));
    EXPECT_NEAR (234.0, top.r, 5.0);
    EXPECT_NEAR (238.0, top.g, 5.0);
    EXPECT_NEAR (239.0, top.b, 5.0);
    // Alpha never exceeds 255, so a mean of exactly 255 proves every pixel is fully opaque.
    EXPECT_EQ (255.0, mean (image, { 0, 0, 1400, 1049 }).a);

    // Starts above any possible luminance so the first row always passes; each later band must
    // then be darker than the one before.
    double previous = 256.0;
    for (int y : { 30, 130, 230, 330, 430, 524, 700, 900, 1040 })
    {
        const double lum = mean (image, cropped.withY (y).withHeight (8)).luminance();
        EXPECT_LT (lum, previous) << "row " << y;
        previous = lum;
    }
    const auto middle = mean (image, cropped.withY (520).withHeight (10));
    EXPECT_NEAR (193.0, middle.r, 8.0);
    EXPECT_NEAR (209.0, middle.g, 8.0);
    EXPECT_NEAR (214.0, middle.b, 8.0);
    const auto bottom = mean (image, cropped.withY (1040).withHeight (9));
    EXPECT_NEAR (153.0, bottom.r, 8.0);
    EXPECT_NEAR (165.0, bottom.g, 8.0);
    EXPECT_NEAR (164.0, bottom.b, 8.0);

    // A brighter band along the top edge; darker rails near both sides.
    EXPECT_GT (mean (image, cropped.withY (2).withHeight (8)).luminance(), top.luminance() + 3.0);
    for (int railX : { 20, 1364 })
    {
        // Each 11-column strip is compared with the strip 24 columns to its right: 44 for the left
        // rail, 1388 for the right.
        const double rail = mean (image, { railX, 200, 11, 100 }).luminance();
        const double beside = mean (image, { railX + 24, 200, 11, 100 }).luminance();
        EXPECT_LT (rail, beside - 10.0) << "rail at " << railX;
    }

    // Brushed: neighbouring pixels along a row vary a little, never by much.
    const auto row = mean (image, cropped.withY (300).withHeight (1));
    int far = 0;
    // Loops over the same columns as the cropped row. Each green value must stay within 12 of that
    // row's mean.
    for (int x = 37; x < 1359; ++x)
        if (std::abs (image.getPixelAt (x, 300).getGreen() - row.g) > 12)
            ++far;
    EXPECT_EQ (0, far);
}

TEST (EmbeddedImages, FaderCapBodyAndIndicatorLine)
{
    const auto image = decode (BinaryData::fader_png, BinaryData::fader_pngSize);
    ASSERT_EQ (134, image.getWidth());
    ASSERT_EQ (185, image.getHeight());

    // The opaque body within x 32 ... 101, y 2 ... 127 (corners rounded a little).
    int notOpaque = 0;
    for (int y = 2; y <= 127; ++y)
        for (int x = 32; x <= 101; ++x)
        {
            // Six pixels at each end are treated as corner zones: x 32 to 37 or 96 to 101,
            // combined with y 2 to 7 or 122 to 127.
            const bool nearCorner = (x < 38 || x > 95) && (y < 8 || y > 121);
            if (! nearCorner && alphaAt (image, x, y) != 255)
                ++notOpaque;
        }
    EXPECT_EQ (0, notOpaque);
    int opaqueOutside = 0;
    for (int y = 0; y < 185; ++y)
        for (int x = 0; x < 134; ++x)
            if ((x < 32 || x > 101 || y < 2 || y > 127) && alphaAt (image, x, y) == 255)
                ++opaqueOutside;
    EXPECT_EQ (0, opaqueOutside);

    // Dark body; the indicator row 64 brighter and greener than the grip at rows 40 and 90.
    const juce::Rectangle<int> across (40, 0, 54, 1);
    const auto line = mean (image, across.withY (64));
    for (int y : { 40, 90 })
    {
        const auto grip = mean (image, across.withY (y));
        EXPECT_LT (grip.luminance(), 60.0) << "row " << y;
        EXPECT_GT (line.luminance(), grip.luminance() + 60.0) << "row " << y;
        // The indicator's green-over-red must exceed the grip's by more than 40, giving the tint
        // its colour, not just its brightness.
        EXPECT_GT (line.g - line.r, grip.g - grip.r + 40.0) << "row " << y;
    }
    EXPECT_GT (line.g, line.r);
    EXPECT_GT (line.b, line.r); // cyan-green
    EXPECT_GT (line.luminance(), mean (image, across.withY (60)).luminance());
    EXPECT_GT (line.luminance(), mean (image, across.withY (69)).luminance());

    // Translucent shadow below the body, fading out by the last row.
    const int under = alphaAt (image, 67, 135);
    EXPECT_GT (under, 40);
    EXPECT_LT (under, 255);
    EXPECT_LT (alphaAt (image, 67, 165), under);
    // Row 184 is the image's last row.
    EXPECT_LE (alphaAt (image, 67, 184), 4);
}

TEST (EmbeddedImages, FaderSlotAndScale)
{
    const auto slot = decode (BinaryData::fader_slot_png, BinaryData::fader_slot_pngSize);
    ASSERT_EQ (12, slot.getWidth());
    ASSERT_EQ (431, slot.getHeight());
    // The top, middle and bottom of the slot. Columns 0 and 11 are its outer edges, and 3 to 8 its
    // dark channel.
    for (int y : { 10, 215, 420 })
    {
        for (int x : { 0, 11 })
            EXPECT_NEAR (146.0, mean (slot, { x, y, 1, 1 }).luminance(), 8.0) << x << ", " << y;
        for (int x = 3; x <= 8; ++x)
        {
            const auto c = slot.getPixelAt (x, y);
            EXPECT_EQ (255, c.getAlpha());
            for (int v : { (int) c.getRed(), (int) c.getGreen(), (int) c.getBlue() })
                EXPECT_TRUE (v >= 71 && v <= 85) << x << ", " << y << ": " << v;
        }
    }

    const auto scale = decode (BinaryData::fader_scale_png, BinaryData::fader_scale_pngSize);
    ASSERT_EQ (150, scale.getWidth());
    ASSERT_EQ (423, scale.getHeight());
    // Columns 0 to 144 over every row. A mean alpha of 255 means all of them are opaque.
    const auto backdrop = mean (scale, { 0, 0, 145, 423 });
    EXPECT_NEAR (128.0, backdrop.r, 2.0);
    EXPECT_NEAR (142.0, backdrop.g, 2.0);
    EXPECT_NEAR (144.0, backdrop.b, 2.0);
    EXPECT_EQ (255.0, backdrop.a);

    // The right five columns: transparent between the ends except for the mark at half height.
    constexpr int half = 423 / 2;
    int wrong = 0;
    for (int y = 4; y < 423 - 4; ++y)
        for (int x = 145; x < 150; ++x)
        {
            const bool mark = std::abs (y - half) <= 1;
            if (mark ? alphaAt (scale, x, y) != 255 : alphaAt (scale, x, y) != 0)
                ++wrong;
        }
    EXPECT_EQ (0, wrong);
}

TEST (EmbeddedImages, WordmarkIsADarkScriptOnTransparent)
{
    const auto image = decode (VelmoraAssets::velmora_png, VelmoraAssets::velmora_pngSize);
    ASSERT_EQ (340, image.getWidth());
    ASSERT_EQ (344, image.getHeight());
    // ink counts fully opaque pixels and clear fully transparent ones. Partly transparent edge
    // pixels count in neither, and only ink is colour-checked.
    int ink = 0, clear = 0, wrongColour = 0;
    for (int y = 0; y < 344; ++y)
        for (int x = 0; x < 340; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (c.getAlpha() == 0)
                ++clear;
            if (c.getAlpha() == 255)
            {
                ++ink;
                if (std::abs (c.getRed() - 57) > 2 || std::abs (c.getGreen() - 53) > 2 || std::abs (c.getBlue() - 48) > 2)
                    ++wrongColour;
            }
        }
    EXPECT_GT (ink, 2000);
    // More than half of the 116960 pixels must be fully transparent.
    EXPECT_GT (clear, 340 * 344 / 2);
    EXPECT_EQ (0, wrongColour);
    for (const auto& p : { juce::Point<int> (0, 0), { 339, 0 }, { 0, 343 }, { 339, 343 } })
        EXPECT_EQ (0, alphaAt (image, p.x, p.y));
}
