/*
 * Lays out the whole editor in one fixed design-size content component and scales it to the window
 * with a transform, storing the window size on every resize. The constructor builds the keypad,
 * the bottom row of keys, the faders, the gear button, a scrim and the setup panel, and wires
 * their clicks to the editor's handlers. layoutContent, hooked to the content's onResized, places
 * every child in design units. A click on one of the three display lines opens the menu that
 * displayLineAt picks. The scrim and the setup panel open and close together.
 */
#include "editor/HalcyraEditor.h"

#include "VelmoraAssets.h"
#include "editor/EditorSizeMemory.h"
#include "editor/PanelStyle.h"

#include <cmath>

namespace
{
// Prefix of the two remembered-size keys.
const juce::String kSizeKey ("Velmora");

// Key i shows kKeypad[i] and its click calls pressNumberKey (i), so the key labelled "0" sends
// index 9.
const char* const kKeypad[] = { "1", "2", "3", "4", "5", "6", "7", "8", "9", "0" };
// Button b calls selectBank (b), so this order is the bank index order.
const char* const kBankKeys[] = { "HALLS", "ROOMS", "WILD", "PLATES", "EFFECTS" };


// Corner radii of the keypad's and the bottom row's outer keys.
constexpr float kKeypadCornerRadius = 13.0f;
constexpr float kBottomRowCornerRadius = 5.0f;

// Design units of vertical drag that sweep a page fader over its whole range.
constexpr int kFaderDragTravel = 160;

// Stores the corner mask and radius as the properties "roundCorners" and "roundRadius" on the key,
// for its drawing code to read.
void setKeyCorners (juce::Component& key, int corners, float radius)
{
    key.getProperties().set ("roundCorners", corners);
    key.getProperties().set ("roundRadius", radius);
}

// The keypad: five columns over this width, starting here.
constexpr float kKeypadLeft = 232.2793f;
// With five columns the pitch is about 68.13, so column 2 starts at round (232.28 + 136.26) = 369
// and is 68 wide.
constexpr float kKeypadSpan = 340.64642f;
constexpr int kKeypadColumns = 5;
constexpr int kKeyHeight = 34;
} // namespace

HalcyraEditor::HalcyraEditor (HalcyraProcessor& p)
    : AudioProcessorEditor (p), processorRef (p), setupPanel (p.apvts, lookAndFeel)
{
    setLookAndFeel (&lookAndFeel);
    emblemImage = juce::ImageCache::getFromMemory (VelmoraAssets::velmora_png, VelmoraAssets::velmora_pngSize);
    slotOverlay.setInterceptsMouseClicks (false, false);

    for (auto& fader : faders)
        setUpFader (fader);

    for (int i = 0; i < 10; ++i)
    {
        keypadButtons[(size_t) i] = makeKey (kKeypad[i]);
        keypadButtons[(size_t) i]->onClick = [this, i] { pressNumberKey (i); };
    }
    // Keys 0 and 4 end the top row and keys 5 and 9 end the bottom row, as layoutContent places
    // them in two rows of five.
    setKeyCorners (*keypadButtons[0], panel::kTopLeft, kKeypadCornerRadius);
    setKeyCorners (*keypadButtons[4], panel::kTopRight, kKeypadCornerRadius);
    setKeyCorners (*keypadButtons[5], panel::kBottomLeft, kKeypadCornerRadius);
    setKeyCorners (*keypadButtons[9], panel::kBottomRight, kKeypadCornerRadius);

    soloButton = makeKey ("SOLO", true);
    soloButton->onClick = [this] { toggleSolo(); };
    setKeyCorners (*soloButton, panel::kLeftCorners, kBottomRowCornerRadius);
    mixDryButton = makeKey ("MIX\n<DRY", true);
    mixDryButton->onClick = [this] {
        nudgeMix (-1);
        showMixPage();
    };
    mixWetButton = makeKey ("MIX\nWET>", true);
    mixWetButton->onClick = [this] {
        nudgeMix (+1);
        showMixPage();
    };
    for (int b = 0; b < (int) std::size (kBankKeys); ++b)
    {
        bankButtons.push_back (makeKey (kBankKeys[b], true));
        bankButtons.back()->onClick = [this, b] { selectBank (b); };
    }
    // Solo gets the left corners and the last bank key the right ones, rounding only the two outer
    // ends of the bottom row.
    setKeyCorners (*bankButtons.back(), panel::kRightCorners, kBottomRowCornerRadius);
    syncPanelKeys();

    gearButton.colour = panel::kDisplayBright;
    gearButton.onClick = [this] { toggleSetupPanel(); };
    content.addAndMakeVisible (gearButton);

    // Both start hidden and are shown only by toggleSetupPanel; a click on the scrim closes the
    // panel again.
    content.addChildComponent (scrim);
    scrim.onClick = [this] { toggleSetupPanel(); };
    content.addChildComponent (setupPanel);

    // Added after the keys, so it paints its bezels above them; because it ignores mouse clicks,
    // the keys underneath still receive them.
    content.addAndMakeVisible (slotOverlay);
    slotOverlay.onPaint = [this] (juce::Graphics& g) { paintWellBezels (g); };

    addAndMakeVisible (content);
    content.onPaint = [this] (juce::Graphics& g) { paintContent (g); };
    content.onResized = [this] { layoutContent(); };
    content.onMouseDown = [this] (const juce::MouseEvent& e) {
        switch (displayLineAt (e.getPosition()))
        {
            case 0: showProgramMenu(); break;
            case 1: showBankMenu(); break;
            case 2: showPageMenu(); break;
            default: break;
        }
    };

    refreshLadders();
    showPage (0);
    startTimerHz (kTimerHz);

    setResizable (true, true);
    if (auto* c = getConstrainer())
    {
        // The ratio equals the design size, so the scale that resized computes fills both
        // dimensions without leaving a margin.
        c->setFixedAspectRatio ((double) kDesignWidth / (double) kDesignHeight);
        c->setSizeLimits (kMinWidth, kMinHeight, kMaxWidth, kMaxHeight);
    }
    // Runs last, so the remembered or default size is corrected by the aspect ratio and limits
    // that were set just above.
    zv::restoreEditorSize (*this, kSizeKey, kDefaultWidth, kDefaultHeight);
}

HalcyraEditor::~HalcyraEditor()
{
    // An open menu would outlive the window and the look and feel it draws with.
    if (menuShowing)
        juce::PopupMenu::dismissAllActiveMenus();
    // Cleared before the lookAndFeel member is destroyed, so the editor never keeps a pointer to a
    // destroyed look and feel.
    setLookAndFeel (nullptr);
}

// Adds the key to content but returns its ownership to the caller; the component name is the same
// as the label.
std::unique_ptr<MinDurationButton> HalcyraEditor::makeKey (const juce::String& text, bool smallText)
{
    auto key = std::make_unique<MinDurationButton> (text);
    key->setName (text);
    if (smallText)
        key->getProperties().set ("smallText", true);
    // Keys react to the mouse only: the host keeps the keyboard.
    key->setWantsKeyboardFocus (false);
    key->setMouseClickGrabsKeyboardFocus (false);
    content.addAndMakeVisible (*key);
    return key;
}

void HalcyraEditor::setUpFader (Fader& fader)
{
    auto& s = fader.slider;
    s.setSliderStyle (juce::Slider::LinearVertical);
    s.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    s.setSliderSnapsToMousePosition (false);
    s.suppressPaint = true;
    s.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    // A vertical drag of 160 design units sweeps the fader over its whole range.
    s.setMouseDragSensitivity (kFaderDragTravel);
    s.setWantsKeyboardFocus (false);
    s.setMouseClickGrabsKeyboardFocus (false);
    content.addAndMakeVisible (s);
}

void HalcyraEditor::resized()
{
    zv::rememberEditorSize (*this, kSizeKey);
    // The smaller ratio wins: a window twice the design width but 1.5 times its height scales by
    // 1.5. A zero scale would be singular, so it is skipped.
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
        keypadButtons[(size_t) i]->setBounds (juce::roundToInt (kKeypadLeft + (float) column * pitch), y, juce::roundToInt (pitch), kKeyHeight);
    }

    // Sits 24 units below the keypad well: 134 + 84.355 + 24 rounds to 242, so the well's bottom
    // is at 292.
    globalWell = { 14.0f, (float) juce::roundToInt (134.0f + 84.355f + 24.0f), 572.0f, 50.0f };
    std::vector<juce::Component*> bottomRow { soloButton.get(), mixDryButton.get(), mixWetButton.get() };
    for (auto& b : bankButtons)
        bottomRow.push_back (b.get());
    for (size_t k = 0; k < bottomRow.size(); ++k)
        bottomRow[k]->setBounds (ZodiLookAndFeel::keyInWell (globalWell, (int) k, (int) bottomRow.size()));

    // y = ceil (292) + 12 = 304.
    faderStripArea = { 14, (int) std::ceil (globalWell.getBottom()) + 12, 572, 70 };
    // Each cell is about 95.33 wide, so fader 1 starts at round (14 + 95.33) = 109 and is 95 wide.
    const float cell = 572.0f / 6.0f;
    for (int i = 0; i < 6; ++i)
        faders[(size_t) i].slider.setBounds (juce::roundToInt (14.0f + (float) i * cell), faderStripArea.getY(), juce::roundToInt (cell), 70);

    slotOverlay.setBounds (0, 0, kDesignWidth, kDesignHeight);
    setupPanel.setBounds (150, 37, 300, 323);
    // Placed 26 units in from the LCD's bottom-right corner, at (560, 98).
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
        // The panel is brought forward after the scrim so it ends up above the scrim; false keeps
        // keyboard focus where it was.
        scrim.toFront (false);
        setupPanel.toFront (false);
    }
}

// The three areas cover y 22–52, 54–82 and 84–110, so they never overlap; any other point returns
// -1, which the click handler ignores.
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
