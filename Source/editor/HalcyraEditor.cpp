#include "editor/HalcyraEditor.h"

#include "VelmoraAssets.h"
#include "editor/EditorSizeMemory.h"

#include <cmath>

namespace
{
// Prefix of the two remembered-size keys.
const juce::String kSizeKey ("Velmora");

const char* const kKeypad[] = { "1", "2", "3", "4", "5", "6", "7", "8", "9", "0" };
const char* const kBankKeys[] = { "HALLS", "ROOMS", "WILD", "PLATES", "EFFECTS" };

constexpr juce::uint32 kGearColour = 0xffff5a28;

// Inner margins of a key well's bezel, as fractions of its width and in design units of height:
// the bottom keys fill the well's inner area exactly.
constexpr float kWellInnerLeft = 0.024285715f;
constexpr float kWellInnerRight = 0.022857143f;
constexpr float kWellInnerTop = 7.747f;
constexpr float kWellInnerBottom = 8.608f;

// The keypad: five columns over this width, starting here.
constexpr float kKeypadLeft = 232.2793f;
constexpr float kKeypadSpan = 340.64642f;
constexpr int kKeypadColumns = 5;
constexpr int kKeyHeight = 34;

int roundToInt (float v)
{
    return (int) std::lround (v);
}
} // namespace

HalcyraEditor::HalcyraEditor (HalcyraProcessor& p)
    : AudioProcessorEditor (p), processorRef (p)
{
    setLookAndFeel (&lookAndFeel);
    emblemImage = juce::ImageCache::getFromMemory (VelmoraAssets::velmora_png, VelmoraAssets::velmora_pngSize);
    slotOverlay.setInterceptsMouseClicks (false, false);

    for (auto& fader : faders)
        content.addAndMakeVisible (fader);

    for (int i = 0; i < 10; ++i)
        content.addAndMakeVisible (*(keypadButtons[(size_t) i] = makeKey (kKeypad[i])));
    content.addAndMakeVisible (*(soloButton = makeKey ("SOLO")));
    content.addAndMakeVisible (*(mixDryButton = makeKey ("MIX\n<DRY")));
    content.addAndMakeVisible (*(mixWetButton = makeKey ("MIX\nWET>")));
    for (const char* name : kBankKeys)
    {
        bankButtons.push_back (makeKey (name));
        content.addAndMakeVisible (*bankButtons.back());
    }

    gearButton.setButtonText ({}); // the gear is drawn, not written (it comes with the setup panel)
    gearButton.setColour (juce::TextButton::buttonColourId, juce::Colour (kGearColour));
    gearButton.onClick = [this] { toggleSetupPanel(); };
    content.addAndMakeVisible (gearButton);

    content.addChildComponent (scrim);
    scrim.onClick = [this] { toggleSetupPanel(); };
    content.addChildComponent (setupPanel);

    content.addAndMakeVisible (slotOverlay);
    slotOverlay.onPaint = [this] (juce::Graphics& g) { paintWellBezels (g); };

    addAndMakeVisible (content);
    content.onPaint = [this] (juce::Graphics& g) { paintContent (g); };
    content.onResized = [this] { layoutContent(); };
    content.onMouseDown = [this] (const juce::MouseEvent& e) {
        // The display lines open their menus once those are built; the click is recorded for now.
        lastDisplayClick = displayLineAt (e.getPosition());
    };

    startTimerHz (kTimerHz);

    setResizable (true, true);
    if (auto* c = getConstrainer())
    {
        c->setFixedAspectRatio ((double) kDesignWidth / (double) kDesignHeight);
        c->setSizeLimits (kMinWidth, kMinHeight, kMaxWidth, kMaxHeight);
    }
    zv::restoreEditorSize (*this, kSizeKey, kDefaultWidth, kDefaultHeight);
}

HalcyraEditor::~HalcyraEditor()
{
    setLookAndFeel (nullptr);
}

std::unique_ptr<juce::Component> HalcyraEditor::makeKey (const juce::String& text)
{
    // An empty key face in the key's place; its legend and action come with the keypad work.
    auto key = std::make_unique<juce::ToggleButton>();
    key->setName (text);
    key->setClickingTogglesState (false);
    return key;
}

void HalcyraEditor::resized()
{
    zv::rememberEditorSize (*this, kSizeKey);
    const float scale = std::min ((float) getWidth() / (float) kDesignWidth, (float) getHeight() / (float) kDesignHeight);
    if (scale > 0.0f)
        content.setTransform (juce::AffineTransform::scale (scale));
    content.setBounds (0, 0, kDesignWidth, kDesignHeight);
}

void HalcyraEditor::layoutContent()
{
    lcdArea = { 14, 12, 572, 112 };
    programArea = { 32, 22, 268, 30 };
    bankArea = { 32, 54, 268, 28 };
    pageArea = { 32, 84, 268, 26 };

    keypadWell = { 219.205f, 134.0f, 366.795f, 84.355f };
    const float pitch = kKeypadSpan / (float) kKeypadColumns;
    for (int i = 0; i < 10; ++i)
    {
        const int column = i % kKeypadColumns;
        const int y = i < kKeypadColumns ? 142 : 142 + kKeyHeight;
        keypadButtons[(size_t) i]->setBounds (roundToInt (kKeypadLeft + (float) column * pitch), y, roundToInt (pitch), kKeyHeight);
    }

    globalWell = { 14.0f, (float) roundToInt (134.0f + 84.355f + 24.0f), 572.0f, 50.0f };
    std::vector<juce::Component*> bottomRow { soloButton.get(), mixDryButton.get(), mixWetButton.get() };
    for (auto& b : bankButtons)
        bottomRow.push_back (b.get());
    const float innerLeft = globalWell.getX() + kWellInnerLeft * globalWell.getWidth();
    const float q = (globalWell.getWidth() - kWellInnerLeft * globalWell.getWidth() - kWellInnerRight * globalWell.getWidth())
                    / (float) bottomRow.size();
    for (size_t k = 0; k < bottomRow.size(); ++k)
        bottomRow[k]->setBounds (roundToInt (innerLeft + (float) k * q), roundToInt (globalWell.getY() + kWellInnerTop),
                                 roundToInt (q), roundToInt (globalWell.getHeight() - kWellInnerTop - kWellInnerBottom));

    faderStripArea = { 14, (int) std::ceil (globalWell.getBottom()) + 12, 572, 70 };
    const float cell = 572.0f / 6.0f;
    for (int i = 0; i < 6; ++i)
        faders[(size_t) i].setBounds (roundToInt (14.0f + (float) i * cell), faderStripArea.getY(), roundToInt (cell), 70);

    slotOverlay.setBounds (0, 0, kDesignWidth, kDesignHeight);
    setupPanel.setBounds (150, 37, 300, 323);
    gearButton.setBounds (lcdArea.getRight() - 26, lcdArea.getBottom() - 26, 17, 17);
}

void HalcyraEditor::toggleSetupPanel()
{
    const bool wasVisible = setupPanel.isVisible();
    scrim.setBounds (content.getLocalBounds());
    scrim.setVisible (! wasVisible);
    setupPanel.setVisible (! wasVisible);
    if (! wasVisible)
    {
        scrim.toFront (false);
        setupPanel.toFront (false);
    }
}

int HalcyraEditor::displayLineAt (juce::Point<int> p) const
{
    if (programArea.contains (p))
        return 0;
    if (bankArea.contains (p))
        return 1;
    if (pageArea.contains (p))
        return 2;
    return -1;
}

void HalcyraEditor::timerCallback()
{
    // The display's polling of the processor comes with the display work.
}

void HalcyraEditor::paintContent (juce::Graphics& g)
{
    // The panel's own drawing (display lines, meters, legend, fader values) comes with the display
    // work; until then the panel shows its metal, the display windows and the key wells.
    constexpr juce::uint32 kOutside = 0xff141210, kPanelFallback = 0xfff2ece0;
    constexpr float kCropLeft = 0.026428571f, kCropWidth = 0.94428571f;
    g.fillAll (juce::Colour (kOutside));
    {
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path outline;
        outline.addRoundedRectangle (5.0f, 5.0f, 590.0f, 386.0f, 14.0f);
        g.reduceClipRegion (outline);
        const auto& bg = lookAndFeel.backgroundImage;
        if (bg.isValid())
        {
            const int w = bg.getWidth();
            const auto strip = bg.getClippedImage ({ roundToInt (kCropLeft * (float) w), 0,
                                                     std::max (1, roundToInt (kCropWidth * (float) w)), bg.getHeight() });
            g.drawImage (strip, juce::Rectangle<float> (0.0f, 0.0f, (float) kDesignWidth, (float) kDesignHeight),
                         juce::RectanglePlacement::fillDestination);
        }
        else
            g.fillAll (juce::Colour (kPanelFallback));
    }
    ZodiLookAndFeel::drawLcd (g, lcdArea.toFloat());
    lookAndFeel.drawKeyWell (g, keypadWell, true, false);
    lookAndFeel.drawKeyWell (g, globalWell, false, false);
    ZodiLookAndFeel::drawLcd (g, faderStripArea.toFloat());
}

void HalcyraEditor::paintWellBezels (juce::Graphics& g)
{
    lookAndFeel.drawKeyWell (g, keypadWell, true, true);
    lookAndFeel.drawKeyWell (g, globalWell, false, true);
}
