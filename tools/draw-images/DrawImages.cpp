// velmora-draw-images: draws the editor's eight embedded PNG images into a folder.
//
//     velmora-draw-images <output-folder>
//
// Every image is drawn at the pixel size the editor expects, with the opaque areas, colours and
// nine-slice borders the look and feel relies on. All texture comes from seeded noise
// and the drawing uses only the software renderer and paths (no fonts), so every run writes the
// same bytes.
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
//==================================================================================================
// Seeded noise: xorshift32 with an approximately normal deviate from the sum of four uniforms
// (no transcendental functions, so the sequence is exact everywhere).
class Noise
{
public:
    explicit Noise (uint32_t seed) : state (seed != 0 ? seed : 0x9e3779b9u) {}

    float uniform() // [0, 1)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (float) (state >> 8) * (1.0f / 16777216.0f);
    }

    float normal() // mean 0, standard deviation 1
    {
        return (uniform() + uniform() + uniform() + uniform() - 2.0f) * 1.7320508f;
    }

private:
    uint32_t state;
};

//==================================================================================================
// A colour as floats, 0 ... 255 per channel.
struct Rgb
{
    float r, g, b;

    Rgb operator* (float k) const { return { r * k, g * k, b * k }; }
    Rgb operator+ (const Rgb& o) const { return { r + o.r, g + o.g, b + o.b }; }
    Rgb operator- (const Rgb& o) const { return { r - o.r, g - o.g, b - o.b }; }
};

Rgb mix (const Rgb& a, const Rgb& b, float t)
{
    return a + (b - a) * t;
}

float clamp01 (float v)
{
    return std::min (1.0f, std::max (0.0f, v));
}

float smoothstep (float edge0, float edge1, float v)
{
    const float t = clamp01 ((v - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

juce::uint8 toByte (float v)
{
    return (juce::uint8) std::lround (std::min (255.0f, std::max (0.0f, v)));
}

// A float RGBA canvas (straight alpha, colour 0 ... 255, alpha 0 ... 1) for per-pixel drawing.
struct Canvas
{
    Canvas (int width, int height)
        : w (width), h (height), rgb ((size_t) (w * h), Rgb { 0, 0, 0 }), alpha ((size_t) (w * h), 0.0f) {}

    int w, h;
    std::vector<Rgb> rgb;
    std::vector<float> alpha;

    size_t at (int x, int y) const { return (size_t) (y * w + x); }

    // Composites colour c with coverage a over the pixel.
    void over (int x, int y, const Rgb& c, float a)
    {
        if (x < 0 || y < 0 || x >= w || y >= h || a <= 0.0f)
            return;
        const size_t i = at (x, y);
        const float below = alpha[i] * (1.0f - a);
        const float out = a + below;
        rgb[i] = out > 0.0f ? (c * a + rgb[i] * below) * (1.0f / out) : c;
        alpha[i] = out;
    }

    juce::Image toImage() const
    {
        juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const size_t i = at (x, y);
                data.setPixelColour (x, y, juce::Colour (toByte (rgb[i].r), toByte (rgb[i].g), toByte (rgb[i].b),
                                                         toByte (alpha[i] * 255.0f)));
            }
        return image;
    }
};

//==================================================================================================
// Coverage masks rendered by the framework's anti-aliasing rasteriser, and blurs over them.
using Mask = std::vector<float>;

Mask renderMask (int w, int h, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::SingleChannel, w, h, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        paint (g);
    }
    Mask mask ((size_t) (w * h), 0.0f);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            mask[(size_t) (y * w + x)] = (float) *data.getPixelPointer (x, y) / 255.0f;
    return mask;
}

// One box-blur pass of the given radius along rows or along columns; zero outside the image.
void boxBlurPass (Mask& m, int w, int h, int radius, bool alongRows)
{
    const int lines = alongRows ? h : w;
    const int length = alongRows ? w : h;
    std::vector<float> line ((size_t) length), out ((size_t) length);
    const float scale = 1.0f / (float) (2 * radius + 1);
    for (int l = 0; l < lines; ++l)
    {
        for (int i = 0; i < length; ++i)
            line[(size_t) i] = alongRows ? m[(size_t) (l * w + i)] : m[(size_t) (i * w + l)];
        double sum = 0.0;
        for (int i = -radius; i <= radius; ++i)
            if (i >= 0 && i < length)
                sum += line[(size_t) i];
        for (int i = 0; i < length; ++i)
        {
            out[(size_t) i] = (float) sum * scale;
            const int add = i + radius + 1, drop = i - radius;
            if (add < length)
                sum += line[(size_t) add];
            if (drop >= 0)
                sum -= line[(size_t) drop];
        }
        for (int i = 0; i < length; ++i)
            (alongRows ? m[(size_t) (l * w + i)] : m[(size_t) (i * w + l)]) = out[(size_t) i];
    }
}

// Three box passes each way: close to a Gaussian of standard deviation about radius.
void blur (Mask& m, int w, int h, int radius)
{
    for (int pass = 0; pass < 3; ++pass)
    {
        boxBlurPass (m, w, h, radius, true);
        boxBlurPass (m, w, h, radius, false);
    }
}

// Adds noise to the colour of the opaque pixels of an image that pass a test. Only opaque pixels
// are touched: their stored (premultiplied) colour is exact, so nothing else loses precision.
void addToOpaque (juce::Image& image, const std::function<bool (int, int)>& wanted,
                  const std::function<float (int, int)>& amount)
{
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const float n = amount (x, y); // drawn for every pixel, so the sequence never depends on the image
            const auto c = data.getPixelColour (x, y);
            if (c.getAlpha() != 255 || ! wanted (x, y))
                continue;
            const auto channel = [n] (juce::uint8 v) { return toByte ((float) v + n); };
            data.setPixelColour (x, y, juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue())));
        }
}

// Brushed streaks: per row, white noise smoothed along x, normalised to unit deviation.
std::vector<float> brushedStreaks (int w, int h, uint32_t seed, int length)
{
    Noise noise (seed);
    Mask m ((size_t) (w * h));
    for (auto& v : m)
        v = noise.normal();
    for (int pass = 0; pass < 2; ++pass)
        boxBlurPass (m, w, h, length, true);
    double sumSquares = 0.0;
    for (float v : m)
        sumSquares += (double) v * v;
    const float scale = (float) (1.0 / std::sqrt (sumSquares / (double) m.size() + 1e-12));
    for (auto& v : m)
        v *= scale;
    return m;
}

juce::Image newImage (int w, int h)
{
    return juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
}

juce::Colour colour (const Rgb& c, float a = 1.0f)
{
    return juce::Colour (toByte (c.r), toByte (c.g), toByte (c.b)).withAlpha (a);
}

//==================================================================================================
// "background_clear.png", 1400 x 1049: brushed pale blue-grey panel, vertical gradient from near
// white through pale blue-grey to grey-green, a brighter band along the top, darker rails at
// x 18 ... 33 and 1362 ... 1377.
juce::Image drawBackground()
{
    constexpr int W = 1400, H = 1049;
    const Rgb top { 234, 238, 239 }, middle { 193, 209, 214 }, bottom { 153, 165, 164 };
    constexpr int bandRows = 14;

    const auto streaks = brushedStreaks (W, H, 0x5eed0001u, 22);
    Noise rowNoise (0x5eed0002u), fine (0x5eed0003u);
    std::vector<float> rowOffset ((size_t) H);
    for (auto& v : rowOffset)
        v = rowNoise.normal();

    // Broad horizontal sheen and a slight fall-off towards the sides.
    std::vector<float> sheen ((size_t) W);
    for (int x = 0; x < W; ++x)
    {
        const float u = ((float) x - 0.34f * W) / (0.28f * W);
        const float side = ((float) x - 0.5f * W) / (0.5f * W);
        sheen[(size_t) x] = 1.0f + 0.014f * std::exp (-u * u) - 0.012f * side * side;
    }

    // Rails: left edge in shadow, right edge catching the light.
    const auto rail = [] (int x) -> float
    {
        for (int start : { 18, 1362 })
        {
            const int i = x - start;
            if (i < 0 || i > 15)
                continue;
            if (i == 0)
                return 0.70f;
            if (i == 1)
                return 0.80f;
            if (i == 15)
                return 1.035f;
            if (i == 14)
                return 0.93f;
            const float u = (float) (i - 2) / 11.0f; // rounded rail body: a soft highlight off-centre
            return 0.86f + 0.035f * std::sin (juce::MathConstants<float>::pi * u) * (1.0f - 0.4f * u);
        }
        return 1.0f;
    };

    Canvas c (W, H);
    for (int y = 0; y < H; ++y)
    {
        const float t = (float) y / (float) (H - 1);
        Rgb base = t < 0.5f ? mix (top, middle, smoothstep (0.0f, 1.0f, t / 0.5f) * 0.35f + 0.65f * t / 0.5f)
                            : mix (middle, bottom, (t - 0.5f) / 0.5f);

        // Brighter band along the top edge with a soft lower edge and a faint shadow line under it.
        float band = 0.0f;
        if (y < bandRows)
            band = 0.42f - 0.06f * (float) y / (float) bandRows;
        else if (y < bandRows + 4)
            band = 0.34f * (1.0f - (float) (y - bandRows + 1) / 5.0f);
        base = mix (base, Rgb { 255, 255, 255 }, band);
        if (y == bandRows + 4)
            base = base * 0.975f;
        else if (y == bandRows + 5)
            base = base * 0.99f;
        if (y == 0)
            base = base * 0.96f;

        for (int x = 0; x < W; ++x)
        {
            const float n = 0.75f * rowOffset[(size_t) y] + 1.9f * streaks[(size_t) (y * W + x)] + 0.45f * fine.normal();
            const Rgb shaded = base * (sheen[(size_t) x] * rail (x));
            c.rgb[c.at (x, y)] = shaded + Rgb { n, n, n * 1.03f };
            c.alpha[c.at (x, y)] = 1.0f;
        }
    }
    return c.toImage();
}

//==================================================================================================
// "buttons_slot.png", 700 x 117: the recessed key well. Thin silver bezel with a dark outline,
// rounded corners; dark semi-transparent teal-grey interior (69, 82, 82 at alpha 122). Nine-slice
// borders 17 left, 16 right, 18 top, 20 bottom: the bezel and the opening's rounded corners lie
// inside the borders, so the centre tile is the plain interior.
juce::Image drawKeyWell()
{
    constexpr int W = 700, H = 117;
    const juce::Rectangle<float> outer (4.0f, 4.0f, (float) W - 8.0f, (float) H - 9.0f);     // to x 696, y 112
    const juce::Rectangle<float> opening (11.0f, 12.0f, (float) W - 22.0f, (float) H - 25.0f); // to x 689, y 104
    constexpr float outerCorner = 9.0f, openingCorner = 6.0f;

    auto image = newImage (W, H);
    {
        juce::Graphics g (image);

        // The panel around the well: a faint shadow above, a light lip below (a recess in metal).
        g.setColour (juce::Colours::white.withAlpha (0.55f));
        g.drawRoundedRectangle (outer.expanded (0.6f).translated (0.0f, 1.4f), outerCorner + 0.6f, 1.4f);
        g.setColour (juce::Colour (0xff1c2426).withAlpha (0.16f));
        g.drawRoundedRectangle (outer.expanded (0.8f).translated (0.0f, -0.8f), outerCorner + 0.8f, 1.2f);

        // Silver bezel ring.
        juce::Path ring;
        ring.addRoundedRectangle (outer, outerCorner);
        ring.addRoundedRectangle (opening, openingCorner);
        ring.setUsingNonZeroWinding (false);
        juce::ColourGradient silver (juce::Colour (0xfff6f8f9), 0.0f, outer.getY(),
                                     juce::Colour (0xffd9e0e3), 0.0f, outer.getBottom(), false);
        silver.addColour (0.30, juce::Colour (0xffe3e9eb));
        silver.addColour (0.55, juce::Colour (0xffbcc6ca));
        silver.addColour (0.82, juce::Colour (0xffc9d2d5));
        g.setGradientFill (silver);
        g.fillPath (ring);

        // Side shading of the bezel: a little darker towards the left and right ends.
        juce::ColourGradient ends (juce::Colours::black.withAlpha (0.07f), outer.getX(), 0.0f,
                                   juce::Colours::black.withAlpha (0.07f), outer.getRight(), 0.0f, false);
        ends.addColour (0.04, juce::Colours::transparentBlack);
        ends.addColour (0.96, juce::Colours::transparentBlack);
        g.setGradientFill (ends);
        g.fillPath (ring);

        // Highlight along the bezel's top inside the outline.
        g.setColour (juce::Colours::white.withAlpha (0.7f));
        g.drawLine (outer.getX() + outerCorner, outer.getY() + 1.2f, outer.getRight() - outerCorner, outer.getY() + 1.2f, 1.0f);

        // Interior.
        g.setColour (juce::Colour (69, 82, 82).withAlpha ((juce::uint8) 122));
        g.fillRoundedRectangle (opening, openingCorner);

        // Inner shadow along the opening's top and sides, kept within the border rows and columns.
        {
            juce::Graphics::ScopedSaveState state (g);
            juce::Path inside;
            inside.addRoundedRectangle (opening, openingCorner);
            g.reduceClipRegion (inside);
            juce::ColourGradient topShadow (juce::Colour (0xff0a1012).withAlpha (0.42f), 0.0f, opening.getY(),
                                            juce::Colour (0xff0a1012).withAlpha (0.0f), 0.0f, 18.0f, false);
            g.setGradientFill (topShadow);
            g.fillRect (opening.withBottom (18.0f));
            juce::ColourGradient leftShadow (juce::Colour (0xff0a1012).withAlpha (0.22f), opening.getX(), 0.0f,
                                             juce::Colour (0xff0a1012).withAlpha (0.0f), 17.0f, 0.0f, false);
            g.setGradientFill (leftShadow);
            g.fillRect (opening.withRight (17.0f));
            juce::ColourGradient rightShadow (juce::Colour (0xff0a1012).withAlpha (0.16f), opening.getRight(), 0.0f,
                                              juce::Colour (0xff0a1012).withAlpha (0.0f), (float) W - 16.0f, 0.0f, false);
            g.setGradientFill (rightShadow);
            g.fillRect (opening.withLeft ((float) W - 16.0f));
            juce::ColourGradient bottomLight (juce::Colours::white.withAlpha (0.10f), 0.0f, opening.getBottom(),
                                              juce::Colours::white.withAlpha (0.0f), 0.0f, (float) H - 20.0f, false);
            g.setGradientFill (bottomLight);
            g.fillRect (opening.withTop ((float) H - 20.0f));
        }

        // Dark outlines: the outer edge of the bezel and the lip of the opening.
        g.setColour (juce::Colour (0xff2e3739).withAlpha (0.88f));
        g.drawRoundedRectangle (outer.reduced (0.5f), outerCorner - 0.5f, 1.2f);
        g.setColour (juce::Colour (0xff151b1d).withAlpha (0.92f));
        g.drawRoundedRectangle (opening, openingCorner, 1.6f);
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        g.drawRoundedRectangle (opening.expanded (1.5f).translated (0.0f, 0.6f), openingCorner + 1.5f, 0.8f);
    }

    // Brushed grain on the bezel only (the interior stays an even tint).
    const auto streaks = brushedStreaks (W, H, 0x5eed0101u, 10);
    addToOpaque (
        image, [] (int x, int y) { return ! (x >= 12 && x < W - 12 && y >= 13 && y < H - 14); },
        [&] (int x, int y) { return 2.2f * streaks[(size_t) (y * W + x)]; });
    return image;
}

//==================================================================================================
// "button_no_dot.png" and "button_no_dot_hover.png", 240 x 129: a key face with rounded corners,
// opaque over x faceLeft ... 237, y 12 ... 116, and a soft shadow below. Nine-slice corners 26.
juce::Image drawKey (bool lit)
{
    constexpr int W = 240, H = 129;
    const float faceLeft = lit ? 2.0f : 3.0f;
    const juce::Rectangle<float> face (faceLeft, 12.0f, 238.0f - faceLeft, 105.0f);
    constexpr float corner = 12.0f;

    // Soft shadow, lower and wider for the raised key, closer for the lit (pressed) one.
    Canvas shadowed (W, H);
    {
        const auto shape = face.reduced (lit ? 3.0f : 2.0f, 0.0f).translated (0.0f, lit ? 2.5f : 4.5f);
        auto mask = renderMask (W, H, [&] (juce::Graphics& g) { g.fillRoundedRectangle (shape, corner); });
        blur (mask, W, H, lit ? 2 : 3);
        const float strength = lit ? 0.34f : 0.46f;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                shadowed.over (x, y, Rgb { 22, 30, 34 }, strength * mask[shadowed.at (x, y)]);
    }
    auto image = shadowed.toImage();

    const Rgb faceTop = lit ? Rgb { 193, 225, 229 } : Rgb { 208, 219, 225 };
    const Rgb faceMid = lit ? Rgb { 172, 208, 212 } : Rgb { 186, 200, 207 };
    const Rgb faceLow = lit ? Rgb { 156, 193, 198 } : Rgb { 167, 181, 188 };
    {
        juce::Graphics g (image);

        // Rim: a thin dark line just outside the face.
        g.setColour (juce::Colour (0xff28343a).withAlpha (lit ? 0.42f : 0.36f));
        g.drawRoundedRectangle (face.expanded (0.5f), corner + 0.5f, 1.0f);

        // Face, lighter towards the top.
        juce::ColourGradient body (colour (faceTop), 0.0f, face.getY(), colour (faceLow), 0.0f, face.getBottom(), false);
        body.addColour (0.45, colour (faceMid));
        g.setGradientFill (body);
        g.fillRoundedRectangle (face, corner);

        juce::Graphics::ScopedSaveState state (g);
        juce::Path facePath;
        facePath.addRoundedRectangle (face, corner);
        g.reduceClipRegion (facePath);

        // Gently convex: the left and right ends a shade darker.
        juce::ColourGradient sides (juce::Colours::black.withAlpha (0.06f), face.getX(), 0.0f,
                                    juce::Colours::black.withAlpha (0.07f), face.getRight(), 0.0f, false);
        sides.addColour (0.16, juce::Colours::transparentBlack);
        sides.addColour (0.84, juce::Colours::transparentBlack);
        g.setGradientFill (sides);
        g.fillRect (face);

        if (lit)
        {
            // A soft glow from inside the lit key.
            juce::ColourGradient glow (juce::Colour (0xffe8ffff).withAlpha (0.16f), face.getCentreX(), face.getCentreY(),
                                       juce::Colour (0xffe8ffff).withAlpha (0.0f), face.getX() + 10.0f, face.getY(), true);
            g.setGradientFill (glow);
            g.fillRect (face);
        }

        // Bevel: bright upper edge, shaded lower edge.
        juce::ColourGradient upper (juce::Colours::white.withAlpha (0.55f), 0.0f, face.getY(),
                                    juce::Colours::white.withAlpha (0.0f), 0.0f, face.getY() + 7.0f, false);
        g.setGradientFill (upper);
        g.fillRect (face.withHeight (7.0f));
        juce::ColourGradient lower (juce::Colour (0xff1e282c).withAlpha (0.0f), 0.0f, face.getBottom() - 9.0f,
                                    juce::Colour (0xff1e282c).withAlpha (0.20f), 0.0f, face.getBottom(), false);
        g.setGradientFill (lower);
        g.fillRect (face.withTop (face.getBottom() - 9.0f));

        // Fine edge line: light along the top, fading out downwards.
        juce::ColourGradient edge (juce::Colours::white.withAlpha (0.45f), 0.0f, face.getY(),
                                   juce::Colours::white.withAlpha (0.05f), 0.0f, face.getBottom(), false);
        g.setGradientFill (edge);
        g.drawRoundedRectangle (face.reduced (1.0f), corner - 1.0f, 1.2f);
    }

    Noise noise (lit ? 0x5eed0202u : 0x5eed0201u);
    addToOpaque (
        image, [] (int, int) { return true; }, [&] (int, int) { return 0.8f * noise.normal(); });
    return image;
}

//==================================================================================================
// "fader.png", 134 x 185: a black fader cap seen from the front. Opaque body within x 32 ... 101,
// y 2 ... 127; ribbed grip; a glowing cyan-green indicator line centred on row 64 (glow over rows
// 60 ... 70); below the body a translucent shadow fading out towards row 185.
juce::Image drawFaderCap()
{
    constexpr int W = 134, H = 185;
    const juce::Rectangle<float> body (32.0f, 2.0f, 70.0f, 126.0f);
    constexpr float corner = 5.0f;
    constexpr float indicatorRow = 64.0f;

    Canvas c (W, H);

    // Shadow: the cap's silhouette blurred and dropped, fading out by the last row.
    {
        const auto shape = body.withTrimmedTop (6.0f).withBottom ((float) H + 8.0f).expanded (1.0f, 0.0f);
        auto mask = renderMask (W, H, [&] (juce::Graphics& g) { g.fillRoundedRectangle (shape, 10.0f); });
        blur (mask, W, H, 5);
        for (int y = 0; y < H; ++y)
        {
            const float fade = std::pow (clamp01 (1.0f - ((float) y - 124.0f) / (float) (H - 1 - 124)), 1.3f);
            const float strength = 0.6f * (y < 124 ? 1.0f : fade);
            for (int x = 0; x < W; ++x)
                c.over (x, y, Rgb { 8, 12, 14 }, strength * mask[c.at (x, y)]);
        }
    }

    // Body.
    const auto coverage = renderMask (W, H, [&] (juce::Graphics& g) { g.fillRoundedRectangle (body, corner); });
    Noise noise (0x5eed0301u);
    const Rgb black { 15, 16, 18 };
    const Rgb glowColour { 40, 235, 170 };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            const float n = noise.normal();
            const float a = coverage[c.at (x, y)];
            if (a <= 0.0f)
                continue;

            // Across: a rounded front, a soft highlight a third in from the left, dark ends.
            const float u = ((float) x + 0.5f - body.getX()) / body.getWidth(); // 0 ... 1
            const float hl = std::exp (-((u - 0.33f) * (u - 0.33f)) / 0.02f);
            const float edge = smoothstep (0.0f, 0.12f, u) * smoothstep (0.0f, 0.12f, 1.0f - u);
            Rgb col = black * (0.55f + 0.45f * edge) + Rgb { 16, 17, 19 } * hl;

            // Down: top and bottom bevels, ribs above and below the indicator channel.
            const float yy = (float) y + 0.5f;
            const int row = y;
            if (row <= 4)
                col = col + Rgb { 52, 54, 58 } * (row == 3 ? 1.0f : 0.45f);
            else if (row >= 124)
                col = col * 0.6f + Rgb { 6, 6, 7 } * (float) (row - 123);
            else if ((row >= 9 && row <= 55) || (row >= 74 && row <= 119))
            {
                const int phase = (row - 9) % 5;
                if (phase == 0)
                    col = col + Rgb { 30, 32, 35 } * (0.6f + 0.4f * hl);
                else if (phase == 1)
                    col = col + Rgb { 12, 13, 14 };
                else if (phase == 3)
                    col = col * 0.55f;
            }
            else if (row >= 57 && row <= 72)
                col = col * 0.7f; // the recessed channel holding the indicator

            if (row == 56 || row == 73)
                col = col + Rgb { 26, 28, 30 }; // the channel's lit lips

            // The indicator line and its glow.
            const float d = (yy - (indicatorRow + 0.5f)) / 1.6f;
            const float line = 0.8f * std::exp (-d * d) * (0.7f + 0.3f * edge);
            const float dg = (yy - (indicatorRow + 0.5f)) / 4.0f;
            const float glow = 0.3f * std::exp (-dg * dg) * (0.6f + 0.4f * edge);
            col = col + glowColour * (line + glow);
            if (std::abs (yy - (indicatorRow + 0.5f)) < 0.75f)
                col = col + Rgb { 70, 20, 30 } * edge; // a whiter core

            col = col + Rgb { 1, 1, 1 } * (0.7f * n);
            c.over (x, y, col, a);
        }
    return c.toImage();
}

//==================================================================================================
// "fader_slot.png", 12 x 431: a narrow groove, dark centre columns between lighter edges.
juce::Image drawFaderSlot()
{
    constexpr int W = 12, H = 431;
    const std::array<Rgb, W> columns { Rgb { 141, 151, 150 }, Rgb { 106, 114, 114 }, Rgb { 68, 73, 74 },
                                        Rgb { 75, 80, 80 },   Rgb { 76, 81, 81 },   Rgb { 76, 81, 81 },
                                        Rgb { 76, 81, 81 },   Rgb { 76, 81, 81 },   Rgb { 75, 80, 80 },
                                        Rgb { 74, 79, 79 },   Rgb { 118, 127, 127 }, Rgb { 141, 151, 150 } };
    Canvas c (W, H);
    Noise noise (0x5eed0401u);
    for (int y = 0; y < H; ++y)
    {
        const float ends = 1.0f - 0.08f * (1.0f - smoothstep (0.0f, 4.0f, (float) std::min (y, H - 1 - y)));
        for (int x = 0; x < W; ++x)
        {
            const float n = 0.8f * noise.normal();
            const Rgb col = columns[(size_t) x] * (x >= 2 && x <= 9 ? ends : 1.0f);
            c.rgb[c.at (x, y)] = col + Rgb { n, n, n };
            c.alpha[c.at (x, y)] = 1.0f;
        }
    }
    return c.toImage();
}

//==================================================================================================
// "fader_scale.png", 150 x 423: a flat blue-grey backdrop; the rightmost five columns are
// transparent except at the ends and for a mark at half height.
juce::Image drawFaderScale()
{
    constexpr int W = 150, H = 423;
    constexpr int stripLeft = W - 5, endRows = 4, markRow = H / 2; // 211
    const Rgb backdrop { 128, 142, 144 };
    Canvas c (W, H);
    Noise noise (0x5eed0501u);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            const float n = 0.7f * noise.normal();
            const bool inStrip = x >= stripLeft;
            const bool isEnd = y < endRows || y >= H - endRows;
            const bool isMark = std::abs (y - markRow) <= 1;
            if (inStrip && ! isEnd && ! isMark)
                continue;
            Rgb col = backdrop;
            if (inStrip && isMark)
                col = Rgb { 86, 97, 99 };
            c.rgb[c.at (x, y)] = col + Rgb { n, n, n };
            c.alpha[c.at (x, y)] = 1.0f;
        }
    return c.toImage();
}

//==================================================================================================
// "velmora.png", 340 x 344: "Velmora" as a dark slanted script on a transparent background. The
// letters are centre lines of cubic strokes written with a broad nib held at 40 degrees: every
// short piece of the flattened line sweeps the nib, and the union of those sweeps is the ink.
class Script
{
public:
    // Letter coordinates: x to the right, y up from the baseline, x-height 40.
    void letter (float advance, const std::function<void (Script&)>& strokes)
    {
        strokes (*this);
        pen += advance;
    }

    void move (float x, float y)
    {
        const auto p = map (x, y);
        if (! path.isEmpty() && path.getCurrentPosition().getDistanceFrom (p) < 0.01f)
            return; // a joined letter continues the line
        path.startNewSubPath (p);
    }

    void curve (float x1, float y1, float x2, float y2, float x3, float y3)
    {
        path.cubicTo (map (x1, y1), map (x2, y2), map (x3, y3));
    }

    juce::Path path;

private:
    static constexpr float slant = 0.32f;
    float pen = 0.0f;

    juce::Point<float> map (float x, float y) const { return { pen + x + slant * y, -y }; }
};

juce::Path nibSweep (const juce::Path& centreLine, float nibLength, float nibWidth, float angleDegrees)
{
    const float angle = juce::degreesToRadians (angleDegrees);
    const juce::Point<float> along (std::cos (angle) * 0.5f * nibLength, -std::sin (angle) * 0.5f * nibLength);
    const juce::Point<float> across (std::sin (angle) * 0.5f * nibWidth, std::cos (angle) * 0.5f * nibWidth);
    const std::array<juce::Point<float>, 4> nib { along + across, along - across, -along - across, -along + across };

    juce::Path ink;
    const auto addHull = [&] (juce::Point<float> p, juce::Point<float> q)
    {
        std::vector<juce::Point<float>> points;
        for (const auto& corner : nib)
        {
            points.push_back (p + corner);
            points.push_back (q + corner);
        }
        std::sort (points.begin(), points.end(), [] (auto a, auto b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
        const auto cross = [] (auto o, auto a, auto b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
        std::vector<juce::Point<float>> hull (2 * points.size());
        size_t k = 0;
        for (size_t i = 0; i < points.size(); ++i)
        {
            while (k >= 2 && cross (hull[k - 2], hull[k - 1], points[i]) <= 0.0f)
                --k;
            hull[k++] = points[i];
        }
        for (size_t i = points.size() - 1, t = k + 1; i > 0; --i)
        {
            while (k >= t && cross (hull[k - 2], hull[k - 1], points[i - 1]) <= 0.0f)
                --k;
            hull[k++] = points[i - 1];
        }
        hull.resize (k - 1);
        ink.startNewSubPath (hull[0]);
        for (size_t i = 1; i < hull.size(); ++i)
            ink.lineTo (hull[i]);
        ink.closeSubPath();
    };

    juce::PathFlatteningIterator it (centreLine, {}, 0.15f);
    while (it.next())
        addHull ({ it.x1, it.y1 }, { it.x2, it.y2 });
    ink.setUsingNonZeroWinding (true);
    return ink;
}

juce::Image drawWordmark()
{
    constexpr int W = 340, H = 344;
    Script s;

    // V: an entry curl, the down stroke to the point, the up stroke ending in a hook.
    s.letter (66.0f, [] (Script& t)
    {
        t.move (-4, 66);
        t.curve (0, 78, 10, 86, 17, 80);
        t.curve (22, 74, 24, 40, 28, 2);
        t.curve (29, -2, 31, -2, 33, 4);
        t.curve (40, 30, 50, 62, 60, 80);
        t.curve (64, 88, 72, 90, 76, 82);
    });
    // e
    s.letter (28.0f, [] (Script& t)
    {
        t.move (0, 8);
        t.curve (8, 12, 19, 18, 22, 27);
        t.curve (25, 36, 19, 42, 13, 40);
        t.curve (5, 37, 1, 24, 2, 14);
        t.curve (3, 3, 11, -2, 18, 1);
        t.curve (22, 3, 25, 7, 28, 11);
    });
    // l
    s.letter (26.0f, [] (Script& t)
    {
        t.move (0, 11);
        t.curve (7, 24, 16, 56, 18, 74);
        t.curve (19, 86, 12, 90, 9, 82);
        t.curve (6, 70, 6, 30, 8, 10);
        t.curve (9, 1, 15, -2, 20, 2);
        t.curve (23, 5, 25, 8, 26, 11);
    });
    // m
    s.letter (58.0f, [] (Script& t)
    {
        t.move (0, 11);
        t.curve (4, 24, 7, 36, 10, 39);
        t.curve (12, 41, 13, 34, 12, 26);
        t.curve (11, 16, 10, 6, 9, 0);
        t.curve (12, 22, 17, 40, 24, 39);
        t.curve (29, 38, 28, 22, 26, 0);
        t.curve (29, 22, 35, 40, 42, 39);
        t.curve (47, 38, 45, 18, 45, 8);
        t.curve (45, 0, 51, -2, 55, 4);
        t.curve (56, 6, 57, 9, 58, 11);
    });
    // o: joined at the top on its way out.
    s.letter (34.0f, [] (Script& t)
    {
        t.move (0, 11);
        t.curve (5, 26, 13, 38, 22, 39);
        t.curve (13, 42, 4, 30, 4, 17);
        t.curve (4, 4, 12, -2, 19, 1);
        t.curve (27, 5, 30, 19, 28, 29);
        t.curve (27, 37, 23, 40, 20, 37);
        t.curve (24, 35, 29, 34, 34, 35);
    });
    // r
    s.letter (30.0f, [] (Script& t)
    {
        t.move (0, 35);
        t.curve (3, 37, 6, 43, 9, 41);
        t.curve (11, 39, 11, 34, 16, 35);
        t.curve (19, 36, 17, 20, 15, 6);
        t.curve (15, 0, 21, -2, 25, 3);
        t.curve (27, 6, 29, 9, 30, 11);
    });
    // a, ending in a rising tail.
    s.letter (46.0f, [] (Script& t)
    {
        t.move (0, 11);
        t.curve (6, 26, 14, 38, 24, 38);
        t.curve (15, 42, 4, 30, 4, 17);
        t.curve (4, 4, 11, -2, 17, 2);
        t.curve (22, 5, 25, 16, 27, 26);
        t.curve (28, 32, 28, 37, 28, 40);
        t.curve (27, 28, 25, 12, 26, 5);
        t.curve (27, -1, 33, -2, 38, 3);
        t.curve (41, 6, 44, 11, 47, 16);
    });

    // Fit the word into the image with a margin, centred.
    constexpr float margin = 18.0f;
    auto bounds = s.path.getBounds();
    const float scale = ((float) W - 2.0f * margin - 10.0f) / bounds.getWidth();
    s.path.applyTransform (juce::AffineTransform::translation (-bounds.getCentreX(), -bounds.getCentreY())
                               .scaled (scale)
                               .translated ((float) W * 0.5f, (float) H * 0.5f));

    const auto ink = nibSweep (s.path, 9.5f, 2.2f, 38.0f);
    auto image = newImage (W, H);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colour (57, 53, 48));
        g.fillPath (ink);
    }
    return image;
}

//==================================================================================================
bool writePng (const juce::File& folder, const char* name, const juce::Image& image)
{
    const auto file = folder.getChildFile (name);
    juce::MemoryOutputStream bytes;
    if (! juce::PNGImageFormat().writeImageToStream (image, bytes))
        return false;
    if (! file.replaceWithData (bytes.getData(), bytes.getDataSize()))
        return false;
    std::printf ("%s: %d x %d, %d bytes\n", file.getFullPathName().toRawUTF8(), image.getWidth(), image.getHeight(),
                 (int) bytes.getDataSize());
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: velmora-draw-images <output-folder>\n");
        return 2;
    }
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    if (! folder.createDirectory())
    {
        std::fprintf (stderr, "velmora-draw-images: cannot create %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }

    struct Drawn
    {
        const char* name;
        std::function<juce::Image()> draw;
    };
    const std::array<Drawn, 8> images { Drawn { "fader.png", drawFaderCap },
                                        Drawn { "fader_slot.png", drawFaderSlot },
                                        Drawn { "fader_scale.png", drawFaderScale },
                                        Drawn { "background_clear.png", drawBackground },
                                        Drawn { "buttons_slot.png", drawKeyWell },
                                        Drawn { "button_no_dot.png", [] { return drawKey (false); } },
                                        Drawn { "button_no_dot_hover.png", [] { return drawKey (true); } },
                                        Drawn { "velmora.png", drawWordmark } };
    for (const auto& image : images)
        if (! writePng (folder, image.name, image.draw()))
        {
            std::fprintf (stderr, "velmora-draw-images: cannot write %s\n", image.name);
            return 1;
        }
    return 0;
}
