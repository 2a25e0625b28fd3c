/*
 * Builds the setup card. It has four gain faders bound to parameters through attachments, two link
 * toggles whose state is stored as value-tree properties rather than as parameters, one key per
 * character choice, and a noise key. A fader change reaches follow, which copies it to its partner
 * while the pair is linked; the linking flag stops the copy from echoing back. Key clicks write
 * their parameter and then call sync, which resets every key and toggle without notifications.
 * paint draws the card, the display windows and the key well's first pass, and paintOverChildren
 * draws the well's second pass over the keys.
 */
#include "editor/SetupPanel.h"

#include "editor/PanelStyle.h"

namespace
{
// Link states are stored as tree properties. They are not automatable and are saved with the
// state.
const juce::Identifier kInLinked ("inLinked");
const juce::Identifier kOutLinked ("outLinked");
const char* const kCharacterId = "character";
const char* const kNoiseId = "noise";

// The order is fixed: columns 0 and 1 form the input pair and columns 2 and 3 the output pair.
// follow and linkChanged find a partner by column ^ 1 and a pair by column / 2.
const struct
{
    const char* label;
    const char* paramId;
} kColumns[] = { { "IN L", "inGainL" }, { "IN R", "inGainR" }, { "OUT L", "outLevL" }, { "OUT R", "outLevR" } };

// Key texts when the character parameter is not a choice.
const char* const kFallbackCharacters[] = { "480L", "224" };

// This radius is given to the keys through their "roundRadius" property and replaces the
// look-and-feel default.
constexpr int kKeyCornerRadius = 5;

const juce::Colour kShadow { 0x99000000 };

// The card: a rounded shape with a shadow dropped below it.
constexpr float kCorner = 12.0f;
constexpr float kShadowDrop = 4.0f;
constexpr float kOutlineInset = 0.5f;
constexpr float kOutlineThickness = 1.4f;

constexpr float kTitleFontSize = 14.0f;
constexpr float kLabelFontSize = 12.0f;
constexpr float kValueFontSize = 10.0f;
// The value window is limited to this many characters of the parameter's text.
constexpr int kValueTextLength = 8;

// Layout.
constexpr int kMargin = 14;
constexpr int kTitleHeight = 24;
constexpr int kGap = 10;
constexpr int kWellHeight = 49;
constexpr int kLinkRowHeight = 22;
constexpr int kLabelBandHeight = 30;
constexpr int kLabelInset = 4;
constexpr int kLinkSize = 22;

} // namespace

// The step order matters. The sliders get their values from the attachments before onValueChange
// is set, and sync runs last, once every key exists.
SetupPanel::SetupPanel (juce::AudioProcessorValueTreeState& state, ZodiLookAndFeel& lookAndFeel)
    : apvts (state),
      lnf (lookAndFeel)
{
    // Cleared again in the destructor so the card holds no look-and-feel pointer once it is gone.
    setLookAndFeel (&lnf);

    for (const auto& column : kColumns)
    {
        auto col = std::make_unique<Col>();
        col->label = column.label;
        col->paramId = column.paramId;
        col->slider.setSliderStyle (juce::Slider::LinearVertical);
        col->slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // A click on the track does not jump the fader to the mouse position; the cap has to be
        // dragged.
        col->slider.setSliderSnapsToMousePosition (false);
        col->attachment =
            std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (apvts, col->paramId, col->slider);
        addAndMakeVisible (col->slider);
        cols.push_back (std::move (col));
    }

    for (int pair = 0; pair < 2; ++pair)
    {
        auto link = std::make_unique<LockButton>();
        link->setClickingTogglesState (true);
        // Set without notification, so building the card does not call linkChanged or copy any
        // fader.
        link->setToggleState (linkedFlag (pair), juce::dontSendNotification);
        link->onClick = [this, pair] { linkChanged (pair); };
        addAndMakeVisible (*link);
        linkButtons.push_back (std::move (link));
    }

    // Hooked up after the attachments have set the sliders, so construction moves no partner.
    for (size_t k = 0; k < cols.size(); ++k)
        cols[k]->slider.onValueChange = [this, k] { follow ((int) k); };

    // If the parameter is missing or is not a choice, the two fallback names are used. The keys
    // then still appear, but chooseCharacter and sync do nothing with them.
    juce::StringArray characterNames (kFallbackCharacters);
    if (auto* parameter = apvts.getParameter (kCharacterId))
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
            characterNames = choice->choices;
    for (int i = 0; i < characterNames.size(); ++i)
    {
        auto key = std::make_unique<MinDurationButton> (characterNames[i]);
        key->setClickingTogglesState (false);
        key->getProperties().set ("smallText", true);
        // Only the first character key rounds its left corners and the noise key its right ones,
        // so the row reads as one rounded block.
        key->getProperties().set ("roundCorners", i == 0 ? panel::kLeftCorners : 0);
        key->getProperties().set ("roundRadius", kKeyCornerRadius);
        key->onClick = [this, i] { chooseCharacter (i); };
        addAndMakeVisible (*key);
        characterButtons.push_back (std::move (key));
    }

    // The line break makes drawToggleButton use the small text size even without the "smallText"
    // property.
    noiseButton = std::make_unique<MinDurationButton> ("SYS\nNOISE");
    noiseButton->setClickingTogglesState (false);
    noiseButton->getProperties().set ("roundCorners", panel::kRightCorners);
    noiseButton->getProperties().set ("roundRadius", kKeyCornerRadius);
    noiseButton->onClick = [this] { toggleNoise(); };
    addAndMakeVisible (*noiseButton);

    // Lights the keys and toggles to match the current parameters and stored links.
    sync();
}

SetupPanel::~SetupPanel()
{
    setLookAndFeel (nullptr);
}

bool SetupPanel::linkedFlag (int pair) const
{
    // The returned Value is void when the property was never stored. In that case the pair counts
    // as linked.
    const auto& value = apvts.state.getProperty (pair == 0 ? kInLinked : kOutLinked);
    return value.isVoid() || (bool) value;
}

void SetupPanel::sync()
{
    // Key i is lit only when it matches the choice's current index. If the parameter is not a
    // choice, the keys are left as they are.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (apvts.getParameter (kCharacterId)))
        for (size_t i = 0; i < characterButtons.size(); ++i)
            characterButtons[i]->setToggleState ((int) i == choice->getIndex(), juce::dontSendNotification);

    const auto* noise = apvts.getParameter (kNoiseId);
    // The noise parameter counts as on at a normalised value of 0.5 or more. If it is missing, the
    // key shows off.
    noiseButton->setToggleState (noise != nullptr && noise->getValue() >= 0.5f, juce::dontSendNotification);

    for (size_t pair = 0; pair < linkButtons.size(); ++pair)
        linkButtons[pair]->setToggleState (linkedFlag ((int) pair), juce::dontSendNotification);
}

void SetupPanel::linkChanged (int pair)
{
    // Clicking already flipped the toggle before onClick ran, so this is the new state.
    const bool on = linkButtons[(size_t) pair]->getToggleState();
    apvts.state.setProperty (pair == 0 ? kInLinked : kOutLinked, on, nullptr);
    if (! on)
        return;
    // Linking copies left to right; the right fader's attachment passes it on to its parameter.
    {
        const juce::ScopedValueSetter<bool> copying (linking, true);
        const auto& left = cols[(size_t) (2 * pair)]->slider;
        // Column 2 * pair is the left fader and 2 * pair + 1 the right one. With linking set, the
        // right fader's follow call returns at once.
        cols[(size_t) (2 * pair + 1)]->slider.setValue (left.getValue(), juce::sendNotificationSync);
    }
    repaint();
}

void SetupPanel::follow (int column)
{
    // The partner moved by this handler calls it in turn; that call must not move this one back.
    if (linking || ! linkButtons[(size_t) (column / 2)]->getToggleState())
        return;
    {
        const juce::ScopedValueSetter<bool> copying (linking, true);
        const auto& moved = cols[(size_t) column]->slider;
        // The XOR pairs 0 with 1 and 2 with 3, whichever side moved.
        cols[(size_t) (column ^ 1)]->slider.setValue (moved.getValue(), juce::sendNotificationSync);
    }
    repaint();
}

void SetupPanel::chooseCharacter (int index)
{
    // Maps the key index to the parameter's normalised range before writing it, so the host sees
    // the change.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (apvts.getParameter (kCharacterId)))
        choice->setValueNotifyingHost (choice->convertTo0to1 ((float) index));
    sync();
}

void SetupPanel::toggleNoise()
{
    if (auto* noise = apvts.getParameter (kNoiseId))
        noise->setValueNotifyingHost (noise->getValue() >= 0.5f ? 0.0f : 1.0f);
    sync();
}

void SetupPanel::resized()
{
    // Layout order: margin, then the title strip at the top, a gap, and the key well at the
    // bottom. The rest is left for the faders.
    auto area = getLocalBounds().reduced (kMargin);
    titleArea = area.removeFromTop (kTitleHeight);
    area.removeFromTop (kGap);
    buttonWell = area.removeFromBottom (kWellHeight).toFloat();

    std::vector<juce::Component*> keys;
    for (auto& key : characterButtons)
        keys.push_back (key.get());
    keys.push_back (noiseButton.get());
    // Every character key plus the noise key get a slot each in the well, spaced by keyInWell for
    // k of n keys.
    for (size_t k = 0; k < keys.size(); ++k)
        keys[k]->setBounds (ZodiLookAndFeel::keyInWell (buttonWell, (int) k, (int) keys.size()));

    area.removeFromBottom (kGap);
    const auto linkRow = area.removeFromTop (kLinkRowHeight);
    const auto labelBand = area.removeFromBottom (kLabelBandHeight);
    // Integer division: with an area 403 px wide each of the four columns is 100 px, and the extra
    // 3 px on the right stay empty.
    const int columnWidth = area.getWidth() / (int) cols.size();

    // Each link toggle sits on the boundary between the two columns of its pair.
    for (size_t pair = 0; pair < linkButtons.size(); ++pair)
        linkButtons[pair]->setBounds (area.getX() + (int) (2 * pair + 1) * columnWidth - kLinkSize / 2,
                                      linkRow.getCentreY() - kLinkSize / 2, kLinkSize, kLinkSize);

    for (size_t k = 0; k < cols.size(); ++k)
    {
        const int x = area.getX() + (int) k * columnWidth;
        cols[k]->slider.setBounds (x, area.getY(), columnWidth, area.getHeight());
        // Each value window sits under its column, inset 4 px on each side.
        cols[k]->labelArea =
            juce::Rectangle<int> (x, labelBand.getY(), columnWidth, labelBand.getHeight()).reduced (kLabelInset, 0);
    }
}

void SetupPanel::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (kShadow);
    // The shadow is painted first and offset 4 px down, so only its lower edge shows below the
    // card.
    g.fillRoundedRectangle (bounds.translated (0.0f, kShadowDrop), kCorner);

    {
        // The clip to the card's rounded shape is undone before the outline and windows are drawn.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path card;
        card.addRoundedRectangle (bounds, kCorner);
        g.reduceClipRegion (card);
        g.fillAll (panel::kMetalFill);
        if (lnf.backgroundImage.isValid())
        {
            // The editor's whole panel in this card's coordinates, so the card continues its metal.
            const auto* parent = getParentComponent();
            // The parent's bounds shifted by this card's position place the background exactly as
            // the editor draws it, so the metal lines up across the edge.
            const auto area =
                (parent != nullptr ? parent->getLocalBounds() - getPosition() : getLocalBounds()).toFloat();
            g.drawImage (lnf.backgroundImage, area, juce::RectanglePlacement::fillDestination);
            ZodiLookAndFeel::drawVignette (g, area);
        }
    }

    g.setColour (panel::kMetalOutline);
    g.drawRoundedRectangle (bounds.reduced (kOutlineInset), kCorner, kOutlineThickness);

    ZodiLookAndFeel::drawLcd (g, titleArea.toFloat());
    g.setColour (panel::kDisplayBright);
    g.setFont (panel::displayFont (kTitleFontSize));
    g.drawText ("SETUP", titleArea, juce::Justification::centred, true);

    for (const auto& col : cols)
    {
        ZodiLookAndFeel::drawLcd (g, col->labelArea.toFloat());
        g.setColour (panel::kDisplayBright);
        auto valueArea = col->labelArea;
        // The top half of each window holds the legend and the bottom half the parameter's current
        // text.
        const auto labelArea = valueArea.removeFromTop (valueArea.getHeight() / 2);
        g.setFont (panel::displayFont (kLabelFontSize));
        g.drawText (col->label, labelArea, juce::Justification::centred, false);

        juce::String valueText;
        if (const auto* parameter = apvts.getParameter (col->paramId))
            valueText = parameter->getText (parameter->getValue(), kValueTextLength).toUpperCase();
        g.setFont (panel::displayFont (kValueFontSize));
        g.drawText (valueText, valueArea, juce::Justification::centred, true);
    }

    // The first character key and the noise key are the two ends of the row, so their union covers
    // it.
    auto row = noiseButton->getBounds();
    if (! characterButtons.empty())
        row = row.getUnion (characterButtons.front()->getBounds());
    ZodiLookAndFeel::drawKeyRowShadow (g, row.toFloat());

    // The well's first pass goes under the keys; paintOverChildren repeats it with its last flag
    // set, over the keys.
    lnf.drawKeyWell (g, buttonWell, false, false);
}

void SetupPanel::paintOverChildren (juce::Graphics& g)
{
    lnf.drawKeyWell (g, buttonWell, false, true);
}
