// The setup card: gain faders bound to their parameters, the left/right links and where they are
// stored, the character and noise keys, the layout of a 300 x 323 card, and the drawn buttons.
#include "editor/PanelButtons.h"
#include "editor/SetupPanel.h"
#include "processor/HalcyraProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Runs the message loop for 20 ms. Each helper that clicks or sets a value from the host calls it
// before the test reads any result.
void pumpMessages()
{
    // Clicks triggered from code arrive as posted messages.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

// Holds one processor and one look-and-feel for the whole test. The panel is optional, so a test
// can set parameters or state properties first and can reset the panel to rebuild it against
// changed state.
struct SetupPanelTest : ::testing::Test
{
    HalcyraProcessor processor;
    ZodiLookAndFeel lookAndFeel;
    std::unique_ptr<SetupPanel> panel;

    // Built on demand so that a test can prepare the parameters first.
    SetupPanel& makePanel()
    {
        // The new panel is built while any earlier one still exists; the assignment then destroys
        // the old one.
        panel = std::make_unique<SetupPanel> (processor.apvts, lookAndFeel);
        // The layout test's rectangles assume this 300 x 323 size.
        panel->setSize (300, 323);
        return *panel;
    }

    // Reads the raw atomic value in plain units, not in the normalised 0..1 form.
    float value (const char* id) const { return processor.apvts.getRawParameterValue (id)->load(); }

    void setFromHost (const char* id, float plainValue)
    {
        auto* parameter = processor.apvts.getParameter (id);
        // setValueNotifyingHost takes the normalised form, as a host automating the parameter
        // would send it, so the plain value is converted first.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
        pumpMessages();
    }

    void click (juce::Button& button)
    {
        button.triggerClick();
        pumpMessages();
    }
};

// Tolerance for plain parameter values after a round trip through the normalised range.
constexpr float kTolerance = 1.0e-3f;

// Compares only red, green and blue, each within the tolerance. Alpha is ignored, so callers check
// it separately.
bool isNear (juce::Colour pixel, juce::Colour expected, int tolerance)
{
    return std::abs (pixel.getRed() - expected.getRed()) <= tolerance
           && std::abs (pixel.getGreen() - expected.getGreen()) <= tolerance
           && std::abs (pixel.getBlue() - expected.getBlue()) <= tolerance;
}
} // namespace

TEST_F (SetupPanelTest, FreshStateLinksBothPairsSoEitherSideMovesItsPartner)
{
    auto& p = makePanel();
    // Neither link property is stored before the panel is built, so this test shows that an absent
    // property reads as linked.
    ASSERT_FALSE (processor.apvts.state.hasProperty ("inLinked"));
    ASSERT_FALSE (processor.apvts.state.hasProperty ("outLinked"));
    const struct
    {
        int pair, moved, partner;
        const char* partnerId;
        float plainValue;
    } cases[] = {
        { 0, 0, 1, "inGainR", -3.5f },
        { 0, 1, 0, "inGainL", 7.25f },
        { 1, 2, 3, "outLevR", -20.0f },
        { 1, 3, 2, "outLevL", 4.0f },
    };
    // Each case moves one fader through its slider with synchronous notification and expects the
    // partner fader and its parameter to follow. For example, moving column 0 to -3.5 must leave
    // column 1 and inGainR at -3.5.
    for (const auto& c : cases)
    {
        EXPECT_TRUE (p.linkedFlag (c.pair)) << c.pair;
        EXPECT_TRUE (p.linkButtons[(size_t) c.pair]->getToggleState()) << c.pair;
        p.cols[(size_t) c.moved]->slider.setValue (c.plainValue, juce::sendNotificationSync);
        EXPECT_NEAR (p.cols[(size_t) c.partner]->slider.getValue(), c.plainValue, kTolerance) << c.partnerId;
        EXPECT_NEAR (value (c.partnerId), c.plainValue, kTolerance) << c.partnerId;
    }
}

TEST_F (SetupPanelTest, LinkingCopiesLeftToRightAndUnlinkingChangesNothing)
{
    setFromHost ("inGainL", 3.0f);
    setFromHost ("inGainR", -2.0f);
    // Built on unequal sides: construction moves neither.
    auto& p = makePanel();
    EXPECT_NEAR (value ("inGainL"), 3.0f, kTolerance);
    EXPECT_NEAR (value ("inGainR"), -2.0f, kTolerance);

    // From the fresh linked state, one click unlinks the input pair and stores false under
    // inLinked, while the sides stay at 3 and -2.
    click (*p.linkButtons[0]);
    EXPECT_FALSE (p.linkButtons[0]->getToggleState());
    EXPECT_FALSE ((bool) processor.apvts.state["inLinked"]);
    EXPECT_NEAR (value ("inGainL"), 3.0f, kTolerance);
    EXPECT_NEAR (value ("inGainR"), -2.0f, kTolerance);

    // Output: unlink, set the sides apart, link again.
    click (*p.linkButtons[1]);
    setFromHost ("outLevL", -6.0f);
    setFromHost ("outLevR", 0.0f);
    ASSERT_NEAR (value ("outLevL"), -6.0f, kTolerance);
    ASSERT_NEAR (value ("outLevR"), 0.0f, kTolerance);
    // Relinking copies the left side onto the right, so outLevR goes from 0 to -6 and never the
    // reverse.
    click (*p.linkButtons[1]);
    EXPECT_TRUE (p.linkedFlag (1));
    EXPECT_NEAR (value ("outLevL"), -6.0f, kTolerance);
    EXPECT_NEAR (value ("outLevR"), -6.0f, kTolerance);
    click (*p.linkButtons[1]);
    EXPECT_FALSE (p.linkedFlag (1));
    EXPECT_NEAR (value ("outLevL"), -6.0f, kTolerance);
    EXPECT_NEAR (value ("outLevR"), -6.0f, kTolerance);

    // Unlinked sides move alone.
    p.cols[2]->slider.setValue (-12.0, juce::sendNotificationSync);
    EXPECT_NEAR (value ("outLevL"), -12.0f, kTolerance);
    EXPECT_NEAR (value ("outLevR"), -6.0f, kTolerance);
}

TEST_F (SetupPanelTest, HostChangeOfOneSideMovesThePartnerOnlyWhenLinked)
{
    const struct
    {
        bool linked;
        const char* changed;
        const char* partner;
        float plainValue, partnerBefore;
    } cases[] = {
        { true, "inGainR", "inGainL", 4.5f, 0.0f },
        { false, "inGainR", "inGainL", 4.5f, 0.0f },
        { true, "outLevL", "outLevR", -30.0f, -6.0f },
        { false, "outLevL", "outLevR", -30.0f, -6.0f },
    };
    // Each case sets the link flags in the state tree and puts both sides at partnerBefore, then
    // rebuilds the panel. The only change the panel then sees is the host's move of one side.
    for (const auto& c : cases)
    {
        // Dropping the old panel first means no panel is listening while the flags and starting
        // values are written.
        panel.reset();
        processor.apvts.state.setProperty ("inLinked", c.linked, nullptr);
        processor.apvts.state.setProperty ("outLinked", c.linked, nullptr);
        setFromHost (c.changed, c.partnerBefore);
        setFromHost (c.partner, c.partnerBefore);
        makePanel();
        setFromHost (c.changed, c.plainValue);
        EXPECT_NEAR (value (c.changed), c.plainValue, kTolerance) << c.changed << " linked " << c.linked;
        // When linked, the partner takes the new value (inGainL becomes 4.5); when unlinked, it
        // stays at partnerBefore.
        EXPECT_NEAR (value (c.partner), c.linked ? c.plainValue : c.partnerBefore, kTolerance)
            << c.partner << " linked " << c.linked;
    }
}

TEST_F (SetupPanelTest, CharacterKeysSetTheChoiceAndLightExactlyTheChosenKey)
{
    auto& p = makePanel();
    ASSERT_EQ (p.characterButtons.size(), 2u);
    EXPECT_EQ (p.characterButtons[0]->getButtonText(), "480L");
    EXPECT_EQ (p.characterButtons[1]->getButtonText(), "224");
    // The character parameter must be a choice parameter so that its index can be compared with
    // the key that was clicked.
    auto* character = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter ("character"));
    ASSERT_NE (character, nullptr);

    // The same key twice in a row keeps the choice and the light.
    for (int chosen : { 1, 1, 0, 1 })
    {
        // The sequence 1, 1, 0, 1 covers clicking the key already chosen and switching in both
        // directions. After each click exactly one key is lit.
        click (*p.characterButtons[(size_t) chosen]);
        EXPECT_EQ (character->getIndex(), chosen);
        for (size_t i = 0; i < p.characterButtons.size(); ++i)
            EXPECT_EQ (p.characterButtons[i]->getToggleState(), (int) i == chosen)
                << "chose " << chosen << " key " << i;
    }
}

TEST_F (SetupPanelTest, NoiseKeyTogglesNoise)
{
    auto& p = makePanel();
    EXPECT_EQ (p.noiseButton->getButtonText(), "SYS\nNOISE");
    // The starting state is read from the parameter rather than assumed, and the three clicks
    // alternate from it.
    const bool startsOn = value ("noise") >= 0.5f;
    EXPECT_EQ (p.noiseButton->getToggleState(), startsOn);
    for (bool expected : { ! startsOn, startsOn, ! startsOn })
    {
        click (*p.noiseButton);
        EXPECT_EQ (value ("noise") >= 0.5f, expected);
        EXPECT_EQ (p.noiseButton->getToggleState(), expected);
    }
}

TEST_F (SetupPanelTest, SyncFollowsChangesMadeElsewhere)
{
    auto& p = makePanel();
    // These changes are made outside the panel: character 1 selects the second key, noise 1 turns
    // noise on, and inLinked is cleared in the tree. sync is then called explicitly to bring the
    // buttons into line.
    setFromHost ("character", 1.0f);
    setFromHost ("noise", 1.0f);
    processor.apvts.state.setProperty ("inLinked", false, nullptr);
    p.sync();
    EXPECT_FALSE (p.characterButtons[0]->getToggleState());
    EXPECT_TRUE (p.characterButtons[1]->getToggleState());
    EXPECT_TRUE (p.noiseButton->getToggleState());
    EXPECT_FALSE (p.linkButtons[0]->getToggleState());
    // outLinked is never written in this test, so the output link still reads as linked.
    EXPECT_TRUE (p.linkButtons[1]->getToggleState());
}

TEST_F (SetupPanelTest, LinkStatesSurviveASavedState)
{
    const struct
    {
        bool inLinked, outLinked;
    } cases[] = { { true, false }, { false, true }, { false, false } };
    for (const auto& c : cases)
    {
        // Removing both properties returns each case to the linked default before the clicks
        // unlink the chosen pairs.
        processor.apvts.state.removeProperty ("inLinked", nullptr);
        processor.apvts.state.removeProperty ("outLinked", nullptr);
        auto& p = makePanel();
        if (! c.inLinked)
            click (*p.linkButtons[0]);
        if (! c.outLinked)
            click (*p.linkButtons[1]);

        juce::MemoryBlock saved;
        // A second processor restored from these bytes, with its own panel, must show the same
        // flags, so the flags have to be carried in the saved state.
        processor.getStateInformation (saved);
        HalcyraProcessor restored;
        restored.setStateInformation (saved.getData(), (int) saved.getSize());
        SetupPanel other (restored.apvts, lookAndFeel);
        EXPECT_EQ (other.linkedFlag (0), c.inLinked);
        EXPECT_EQ (other.linkedFlag (1), c.outLinked);
        EXPECT_EQ (other.linkButtons[0]->getToggleState(), c.inLinked);
        EXPECT_EQ (other.linkButtons[1]->getToggleState(), c.outLinked);
    }
}

TEST_F (SetupPanelTest, LayoutOfTheCard)
{
    auto& p = makePanel();
    const struct
    {
        juce::Component* component;
        juce::Rectangle<int> bounds;
    } cases[] = {
        { p.characterButtons[0].get(), { 21, 268, 86, 33 } }, { p.characterButtons[1].get(), { 107, 268, 86, 33 } },
        { p.noiseButton.get(), { 193, 268, 86, 33 } },        { p.linkButtons[0].get(), { 71, 48, 22, 22 } },
        { p.linkButtons[1].get(), { 207, 48, 22, 22 } },      { &p.cols[0]->slider, { 14, 70, 68, 150 } },
        { &p.cols[1]->slider, { 82, 70, 68, 150 } },          { &p.cols[2]->slider, { 150, 70, 68, 150 } },
        { &p.cols[3]->slider, { 218, 70, 68, 150 } },
    };
    // Bounds are in the panel's own coordinates. The three keys are each 86 wide, side by side
    // from x 21, and the four faders are each 68 wide, side by side from x 14.
    for (const auto& c : cases)
        EXPECT_EQ (c.component->getBounds(), c.bounds) << c.component->getName() << " " << c.bounds.toString();

    // Each label starts 4 pixels right of its fader (14 + 4 = 18, 82 + 4 = 86) at y 220, where the
    // 150-high faders that start at y 70 end.
    const int labelX[] = { 18, 86, 154, 222 };
    for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ (p.cols[k]->labelArea, juce::Rectangle<int> (labelX[k], 220, 60, 30)) << k;
    EXPECT_EQ (p.titleArea, juce::Rectangle<int> (14, 14, 272, 24));
    EXPECT_EQ (p.buttonWell, juce::Rectangle<float> (14.0f, 260.0f, 272.0f, 49.0f));
}

TEST_F (SetupPanelTest, PaintShowsTheCardItsTitleAndValueWindows)
{
    auto& p = makePanel();
    // Snapshot at scale 1, so image pixels match component coordinates.
    const auto image = p.createComponentSnapshot (p.getLocalBounds(), true, 1.0f);

    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "outside the rounded corner";
    const auto metal = image.getPixelAt (7, 150); // the card's margin
    EXPECT_EQ (metal.getAlpha(), 255);
    EXPECT_GT (metal.getBrightness(), 0.6f);

    // "SETUP" and each column's legend are lit display text on dark glass.
    auto hasDisplayText = [&] (juce::Rectangle<int> area)
    {
        // Scans every pixel of the area for one within 40 per channel of the display colour; a
        // single such pixel is enough.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (isNear (image.getPixelAt (x, y), juce::Colour (0xffff5a28), 40))
                    return true;
        return false;
    };
    EXPECT_TRUE (hasDisplayText (p.titleArea));
    EXPECT_LT (image.getPixelAt (p.titleArea.getX() + 8, p.titleArea.getCentreY()).getBrightness(), 0.3f);
    for (const auto& col : p.cols)
        EXPECT_TRUE (hasDisplayText (col->labelArea)) << col->label;
}

TEST (PanelButtons, GearDrawsARingWithAHoleAndEightTeethInItsColour)
{
    GearButton gear;
    EXPECT_EQ (gear.getName(), "settings");
    gear.colour = juce::Colour (0xff20c040);
    gear.setSize (40, 40);
    // R = 12 around (20, 20): ring from 5.4 to 12, teeth out to 16.08 on the axes and diagonals.
    const struct
    {
        bool highlighted, down;
        float alpha;
    } states[] = { { false, false, 0.85f }, { true, false, 1.0f }, { false, true, 0.55f }, { true, true, 0.55f } };
    // The alpha depends on state: 0.85 idle, 1.0 highlighted, and 0.55 whenever pressed, whether
    // highlighted or not.
    for (const auto& s : states)
    {
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        juce::Graphics g (image);
        gear.paintButton (g, s.highlighted, s.down);
        // (28, 20) is 8 from the centre, inside the ring that spans 5.4 to 12. (20, 6) is 14 above
        // the centre, in the top tooth, and the centre itself falls in the hole.
        const auto ring = image.getPixelAt (28, 20);
        EXPECT_TRUE (isNear (ring, gear.colour, 4)) << ring.toDisplayString (true);
        EXPECT_NEAR (ring.getAlpha(), s.alpha * 255.0f, 3.0f);
        EXPECT_TRUE (isNear (image.getPixelAt (20, 6), gear.colour, 4)) << "top tooth";
        EXPECT_EQ (image.getPixelAt (20, 20).getAlpha(), 0) << "hole";
        // Radius 14 at 22.5 degrees: between two teeth.
        EXPECT_EQ (image.getPixelAt (25, 7).getAlpha(), 0) << "gap";
    }
}

TEST (PanelButtons, LockShowsItsStateThroughShackleAndStrength)
{
    LockButton lock;
    EXPECT_EQ (lock.getName(), "link");
    lock.setSize (50, 50);
    // m = 50: body 31 x 23 from (9.5, 28), stroke 5. Closed shackle: arc of radius 10.54 round
    // (25, 28), then a straight run from its top to (35.54, 28). Open: arc round (19.2, 23.57), its
    // run ending at (29.74, 26.73), and a left leg down x 8.66.
    const juce::Point<int> body { 20, 44 }, closedRun { 33, 25 }, openTop { 19, 13 }, openLeg { 8, 25 };
    // Here the alpha also depends on the toggle: 0.9 on, 0.45 off, 1.0 highlighted while off, and
    // 0.55 pressed while on.
    const struct
    {
        bool on, highlighted, down;
        float alpha;
    } states[] = {
        { true, false, false, 0.9f },
        { false, false, false, 0.45f },
        { false, true, false, 1.0f },
        { true, false, true, 0.55f },
    };
    for (const auto& s : states)
    {
        lock.setToggleState (s.on, juce::dontSendNotification);
        juce::Image image (juce::Image::ARGB, 50, 50, true);
        juce::Graphics g (image);
        lock.paintButton (g, s.highlighted, s.down);
        // (20, 44) lies inside the body, which starts at (9.5, 28) and is 31 wide.
        const auto bodyPixel = image.getPixelAt (body.x, body.y);
        EXPECT_TRUE (isNear (bodyPixel, lock.colour, 4)) << bodyPixel.toDisplayString (true);
        EXPECT_NEAR (bodyPixel.getAlpha(), s.alpha * 255.0f, 3.0f) << s.on << s.highlighted << s.down;
        // Each probe point lies on only one shackle. The closed run must be drawn only when on,
        // and the open top and left leg only when off.
        EXPECT_EQ (image.getPixelAt (closedRun.x, closedRun.y).getAlpha() > 0, s.on);
        EXPECT_EQ (image.getPixelAt (openTop.x, openTop.y).getAlpha() > 0, ! s.on);
        EXPECT_EQ (image.getPixelAt (openLeg.x, openLeg.y).getAlpha() > 0, ! s.on);
        // The keyhole darkens the body below its centre line.
        EXPECT_LT (image.getPixelAt (25, 37).getBrightness(), bodyPixel.getBrightness());
    }
}
