#include "editor/PanelButtons.h"

namespace
{
constexpr float kPi = juce::MathConstants<float>::pi;

// Alphas of the drawn shapes by button state.
constexpr float kDownAlpha = 0.55f;
constexpr float kHighlightedAlpha = 1.0f;
constexpr float kGearIdleAlpha = 0.85f;
constexpr float kLockOnAlpha = 0.9f;
constexpr float kLockOffAlpha = 0.45f;

// Cog, in units of its ring radius R (itself a fraction of the smaller side): a ring with a
// hole, and eight rounded teeth standing out of it.
constexpr float kGearRadius = 0.3f;
constexpr float kGearHole = 0.45f;
constexpr int kGearTeeth = 8;
constexpr float kToothHalfWidth = 0.17f;
constexpr float kToothTop = 1.34f;
constexpr float kToothHeight = 0.55f;
constexpr float kToothCorner = 0.1f;

// Padlock, in units of the smaller side m unless noted.
constexpr float kBodyWidth = 0.62f;
constexpr float kBodyHeight = 0.46f;
constexpr float kBodyDrop = 0.06f; // body top below the centre
constexpr float kBodyCorner = 0.09f;
constexpr float kShackleRadius = 0.34f; // of the body width
constexpr float kOpenShiftX = 0.55f;    // open shackle's shift, of its radius
constexpr float kOpenShiftY = 0.42f;
constexpr float kOpenRightDrop = 0.3f; // open shackle's free end hangs this far below its centre
constexpr float kShackleThickness = 0.1f;
constexpr float kKeyholeSize = 0.11f;
constexpr float kKeyholeDrop = 0.3f; // of the body height
constexpr float kKeyholeAlpha = 0.45f;
} // namespace

void GearButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto centre = bounds.getCentre();
    const float r = kGearRadius * juce::jmin (bounds.getWidth(), bounds.getHeight());

    juce::Path ring;
    ring.setUsingNonZeroWinding (false);
    ring.addEllipse (centre.x - r, centre.y - r, 2.0f * r, 2.0f * r);
    const float hole = kGearHole * r;
    ring.addEllipse (centre.x - hole, centre.y - hole, 2.0f * hole, 2.0f * hole);

    juce::Path tooth;
    tooth.addRoundedRectangle (-kToothHalfWidth * r, -kToothTop * r, 2.0f * kToothHalfWidth * r, kToothHeight * r,
                               kToothCorner * r);
    juce::Path teeth;
    for (int k = 0; k < kGearTeeth; ++k)
        teeth.addPath (tooth, juce::AffineTransform::rotation ((float) k * 2.0f * kPi / (float) kGearTeeth)
                                  .translated (centre.x, centre.y));

    g.setColour (colour.withAlpha (down ? kDownAlpha : (highlighted ? kHighlightedAlpha : kGearIdleAlpha)));
    g.fillPath (ring);
    g.fillPath (teeth);
}

void LockButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const bool on = getToggleState();
    const auto bounds = getLocalBounds().toFloat();
    const float m = juce::jmin (bounds.getWidth(), bounds.getHeight());
    const float bw = kBodyWidth * m;
    const float bh = kBodyHeight * m;
    const float cx = bounds.getCentreX();
    const float by = bounds.getCentreY() + kBodyDrop * m;

    const float r = kShackleRadius * bw;
    const float dx = on ? 0.0f : kOpenShiftX * r;
    const float dy = on ? 0.0f : kOpenShiftY * r;
    const float sx = cx - dx;
    const float sy = by - dy;
    juce::Path shackle;
    shackle.addCentredArc (sx, sy, r, r, 0.0f, kPi, 2.0f * kPi, true);
    shackle.lineTo (sx + r, sy + (on ? 0.0f : kOpenRightDrop * r));
    shackle.startNewSubPath (sx - r, sy);
    shackle.lineTo (sx - r, by);

    float alpha = on ? kLockOnAlpha : kLockOffAlpha;
    if (down)
        alpha = kDownAlpha;
    else if (highlighted)
        alpha = kHighlightedAlpha;
    g.setColour (colour.withAlpha (alpha));
    g.strokePath (shackle, juce::PathStrokeType (kShackleThickness * m, juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));
    g.fillRoundedRectangle (cx - bw / 2.0f, by, bw, bh, kBodyCorner * m);

    const float keyhole = kKeyholeSize * m;
    g.setColour (juce::Colours::black.withAlpha (kKeyholeAlpha));
    g.fillEllipse (cx - keyhole / 2.0f, by + kKeyholeDrop * bh, keyhole, keyhole);
}
