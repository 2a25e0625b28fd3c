/*
 * Draws the report picture: a title, then the bands' decay curves in the upper panel and the
 * magnitude response in the lower one, and encodes the image as PNG. Each panel maps values to
 * pixels through Scale objects, draws grid lines and labels through the grid helpers, strokes the
 * data into a clip set to the panel, and is framed and labelled by drawFrame. The decay panel's
 * time axis ends when every curve has fallen below -80 dB, rounded up to a 1-2-5 step. The
 * response panel shows the 60 dB below its top grid line on a log frequency axis up to half the
 * sample rate.
 */
#include "ReportPlot.h"

#include <cmath>

namespace decayreport
{
namespace
{
// Lowest level shown on the decay curves.
constexpr double kCurveFloorDb = -80.0;
// Range of levels shown below the response's top grid line.
constexpr double kResponseRangeDb = 60.0;
constexpr float kMargin = 80.0f;
constexpr float kTitleHeight = 50.0f;
constexpr float kPanelGap = 90.0f;

// Bands beyond the seventh cycle back through these colours by index modulo the count.
const juce::Colour kBandColours[] = { juce::Colour (0xff1f77b4), juce::Colour (0xffff7f0e), juce::Colour (0xff2ca02c),
                                      juce::Colour (0xffd62728), juce::Colour (0xff9467bd), juce::Colour (0xff8c564b),
                                      juce::Colour (0xffe377c2) };

// Maps values onto one side of a panel, linearly or on a log scale.
struct Scale
{
    double lo, hi;
    float from, to;
    bool logarithmic = false;

    // Linear example: lo -80, hi 0, from 500, to 50 maps -20 to p = 0.75 and pixel 162.5; on a log
    // scale, lo 10 and hi 1000 put 100 halfway; log scales need v and lo above zero.
    float operator() (double v) const
    {
        const double p = logarithmic ? std::log (v / lo) / std::log (hi / lo) : (v - lo) / (hi - lo);
        return from + (float) p * (to - from);
    }
};

// The smallest step of the 1-2-5 series that cuts the range into at most maxSteps.
double niceStep (double range, int maxSteps)
{
    // e.g. range 3.7 with 12 steps: 0.1 gives 37 and 0.2 gives 18.5, both too many, so 0.5 (7.4
    // steps) is returned; steps never go below 0.001.
    for (double decade = 0.001;; decade *= 10.0)
        for (const double m : { 1.0, 2.0, 5.0 })
            if (range / (m * decade) <= maxSteps)
                return m * decade;
}

juce::String hzText (double hz)
{
    // Kilohertz values get a "k" suffix; lower ones are rounded to whole hertz.
    return hz >= 1000.0 ? juce::String (hz / 1000.0, 0) + "k" : juce::String (juce::roundToInt (hz));
}

void drawFrame (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& xLabel, const juce::String& yLabel)
{
    g.setColour (juce::Colours::black);
    g.drawRect (r, 1.0f);
    g.setFont (16.0f);
    g.drawText (xLabel, r.withY (r.getBottom() + 28.0f).withHeight (24.0f), juce::Justification::centred);
    // The saved state undoes the rotation when the function returns, so later drawing is unturned.
    juce::Graphics::ScopedSaveState rotated (g);
    // Turns a quarter turn anticlockwise about a point 62 px left of the panel's middle, so the y
    // label reads bottom to top.
    g.addTransform (
        juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, r.getX() - 62.0f, r.getCentreY()));
    g.drawText (yLabel, juce::Rectangle<float> (r.getHeight(), 24.0f).withCentre ({ r.getX() - 62.0f, r.getCentreY() }),
                juce::Justification::centred);
}

void drawGridX (juce::Graphics& g, juce::Rectangle<float> r, const Scale& x, double value, const juce::String& label)
{
    g.setColour (juce::Colour (0xffdddddd));
    g.drawVerticalLine (juce::roundToInt (x (value)), r.getY(), r.getBottom());
    g.setColour (juce::Colours::black);
    g.setFont (14.0f);
    // The label is centred under its grid line, 12 px below the panel.
    g.drawText (label, juce::Rectangle<float> (60.0f, 20.0f).withCentre ({ x (value), r.getBottom() + 12.0f }),
                juce::Justification::centred);
}

void drawGridY (juce::Graphics& g, juce::Rectangle<float> r, const Scale& y, double value)
{
    g.setColour (juce::Colour (0xffdddddd));
    g.drawHorizontalLine (juce::roundToInt (y (value)), r.getX(), r.getRight());
    g.setColour (juce::Colours::black);
    g.setFont (14.0f);
    // Level labels sit right-aligned in a 40 px box just left of the panel, centred on their line.
    g.drawText (juce::String (juce::roundToInt (value)),
                juce::Rectangle<float> (r.getX() - 46.0f, y (value) - 10.0f, 40.0f, 20.0f),
                juce::Justification::centredRight);
}

// Time at which every band's curve has fallen below the lowest level shown.
double curvesEnd (const DecayAnalysis& analysis)
{
    // Finds the highest index at which any band is still above the floor; if none is, it stays 0
    // and the axis spans one step.
    size_t last = 0;
    for (const auto& band : analysis.bands)
        for (size_t i = 0; i < band.curveDb.size(); ++i)
            if (band.curveDb[i] > kCurveFloorDb)
                last = std::max (last, i);
    // Capped at the impulse response's length.
    return std::min (analysis.lengthSeconds, (double) (last + 1) * kCurveStepSeconds);
}

void drawDecayCurves (juce::Graphics& g, juce::Rectangle<float> r, const DecayAnalysis& analysis)
{
    // At least 10 ms, so the axis never has a zero range.
    const double end = std::max (curvesEnd (analysis), 0.01);
    const double step = niceStep (end, 12);
    // The axis end is rounded up to a whole step: 3.7 s with step 0.5 gives 4.0 s.
    const Scale x { 0.0, std::ceil (end / step) * step, r.getX(), r.getRight() };
    const Scale y { kCurveFloorDb, 0.0, r.getBottom(), r.getY() };

    g.setColour (juce::Colour (0xfff2f2f2));
    g.fillRect (juce::Rectangle<float>::leftTopRightBottom (r.getX(), y (kFitStartDb), r.getRight(), y (kFitEndDb)));
    // Half a step of slack keeps the last grid line despite rounding in the repeated addition;
    // labels get 2, 1 or 0 decimals for steps below 0.1, below 1 and larger.
    for (double t = 0.0; t <= x.hi + step / 2; t += step)
        drawGridX (g, r, x, t, juce::String (t, step < 0.1 ? 2 : step < 1.0 ? 1 : 0));
    // Nine lines, from -80 to 0 dB.
    for (double db = kCurveFloorDb; db <= 0.0; db += 10.0)
        drawGridY (g, r, y, db);
    g.setColour (juce::Colours::grey);
    g.setFont (13.0f);
    g.drawText ("fit range", juce::Rectangle<float> (r.getX() + 6.0f, y (kFitStartDb), 80.0f, 18.0f),
                juce::Justification::centredLeft);

    {
        // The clip keeps curves inside the panel; it is lifted at the end of this block, before
        // the legend and frame.
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (r.toNearestInt());
        for (size_t b = 0; b < analysis.bands.size(); ++b)
        {
            const auto& curve = analysis.bands[b].curveDb;
            juce::Path path;
            // Points past the axis end are not added, and levels are held at 10 dB under the floor
            // so the curve runs off the bottom and is clipped.
            for (size_t i = 0; i < curve.size() && (double) i * kCurveStepSeconds <= x.hi; ++i)
            {
                const juce::Point<float> p { x ((double) i * kCurveStepSeconds),
                                             y (std::max ((double) curve[i], kCurveFloorDb - 10.0)) };
                i == 0 ? path.startNewSubPath (p) : path.lineTo (p);
            }
            g.setColour (kBandColours[b % std::size (kBandColours)]);
            g.strokePath (path, juce::PathStrokeType (2.0f));
        }
    }

    // Legend: band, colour and reverb time.
    const float rowHeight = 22.0f;
    // The legend sits in the top right, with one 22 px row per band plus 12 px padding.
    auto legend = juce::Rectangle<float> (r.getRight() - 230.0f, r.getY() + 12.0f, 218.0f,
                                          rowHeight * (float) analysis.bands.size() + 12.0f);
    g.setColour (juce::Colours::white);
    g.fillRect (legend);
    g.setColour (juce::Colours::grey);
    g.drawRect (legend, 1.0f);
    g.setFont (14.0f);
    for (size_t b = 0; b < analysis.bands.size(); ++b)
    {
        const auto& band = analysis.bands[b];
        const auto row = juce::Rectangle<float> (legend.getX() + 8.0f, legend.getY() + 6.0f + rowHeight * (float) b,
                                                 legend.getWidth() - 16.0f, rowHeight);
        g.setColour (kBandColours[b % std::size (kBandColours)]);
        g.fillRect (row.withWidth (24.0f).withSizeKeepingCentre (24.0f, 4.0f));
        g.setColour (juce::Colours::black);
        g.drawText (bandName (band.centreHz), row.withTrimmedLeft (32.0f), juce::Justification::centredLeft);
        // The T60 figure is right-aligned in the row, opposite the band name.
        g.drawText (band.t60Seconds ? "T60 " + juce::String (*band.t60Seconds, 2) + " s" : juce::String ("T60 n/a"),
                    row, juce::Justification::centredRight);
    }
    // Drawn last so the border and labels lie over the curves.
    drawFrame (g, r, "Time (s)", "Energy decay curve (dB)");
}

void drawMagnitudeResponse (juce::Graphics& g, juce::Rectangle<float> r, const std::vector<ResponsePoint>& response,
                   double sampleRate)
{
    double top = -200.0;
    for (const auto& p : response)
        top = std::max (top, p.db);
    // The top grid line is the peak rounded up to 10 dB, e.g. -13 dB gives -10 and -3.2 gives 0;
    // an empty response uses 0.
    top = response.empty() ? 0.0 : std::ceil (top / 10.0) * 10.0;
    const Scale x { kResponseLowestHz, sampleRate / 2.0, r.getX(), r.getRight(), true };
    const Scale y { top - kResponseRangeDb, top, r.getBottom(), r.getY() };

    // Lines fall at 2, 5 and 10 times each decade within range; at 48 kHz the highest is 20 kHz,
    // as 50 kHz lies above the 24 kHz end.
    for (double decade = 10.0; decade < sampleRate / 2.0; decade *= 10.0)
        for (const double m : { 2.0, 5.0, 10.0 })
            if (decade * m >= kResponseLowestHz && decade * m <= sampleRate / 2.0)
                drawGridX (g, r, x, decade * m, hzText (decade * m));
    // Seven lines, 10 dB apart, from 60 dB below the top to the top.
    for (double db = top - kResponseRangeDb; db <= top; db += 10.0)
        drawGridY (g, r, y, db);

    juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (r.toNearestInt());
    juce::Path path;
    for (size_t i = 0; i < response.size(); ++i)
    {
        // Points far below the range are held 10 dB under it, so the line leaves the bottom and is
        // clipped.
        const juce::Point<float> p { x (response[i].hz), y (std::max (response[i].db, top - kResponseRangeDb - 10.0)) };
        i == 0 ? path.startNewSubPath (p) : path.lineTo (p);
    }
    g.setColour (juce::Colour (0xff203060));
    g.strokePath (path, juce::PathStrokeType (1.5f));
}
} // namespace

juce::Image drawReportPlot (const DecayAnalysis& analysis, const std::vector<ResponsePoint>& response,
                            const juce::String& title)
{
    // The image is RGB without alpha, so the white fill below is its background.
    juce::Image image (juce::Image::RGB, kPlotWidth, kPlotHeight, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colours::black);
    g.setFont (juce::Font (18.0f, juce::Font::bold));
    g.drawText (title, juce::Rectangle<float> (kMargin, 10.0f, (float) kPlotWidth - 2.0f * kMargin, 30.0f),
                juce::Justification::centred);

    // Leaves kMargin on the left for the level labels and 30 px on the right.
    const float width = (float) kPlotWidth - kMargin - 30.0f;
    // Two equal panels share the height left after the title, the gap and 60 px below; at 900 px
    // high each is (900 - 50 - 90 - 60) / 2 = 350 px.
    const float panelHeight = ((float) kPlotHeight - kTitleHeight - kPanelGap - 60.0f) / 2.0f;
    const juce::Rectangle<float> curves (kMargin, kTitleHeight, width, panelHeight);
    const juce::Rectangle<float> responsePanel (kMargin, curves.getBottom() + kPanelGap, width, panelHeight);
    drawDecayCurves (g, curves, analysis);
    drawMagnitudeResponse (g, responsePanel, response, analysis.sampleRate);
    // The response panel's frame is drawn here; the curves panel draws its own.
    drawFrame (g, responsePanel, "Frequency (Hz)", "Magnitude (dB)");
    return image;
}

juce::MemoryBlock encodePng (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    // The PNG is encoded into memory, leaving writing the file to the caller.
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}
} // namespace decayreport
