// The editor driven by mouse events sent through its window's peer, as the windowing system
// delivers them: keypad and bank keys, the page faders, the setup panel and the display's menu,
// with the panel at its design size and scaled up.
#include "editor/HalcyraEditor.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>

namespace
{
using Mouse = juce::MouseInputSource;
using Point = juce::Point<float>;

// Window widths the panel is tried at: its design size, and scaled by 1.5.
constexpr int kWindowWidths[] = { 600, 900 };

// Event times: gestures this far apart are never read as one double-click; within a gesture,
// events come this close (two presses this close make a double-click).
constexpr juce::int64 kGestureSpacingMs = 1000;
constexpr juce::int64 kEventStepMs = 40;
constexpr int kDragSteps = 4;
// Windows open off the screen, where no pointer of the display's other clients can reach them and
// they hide no other window.
const juce::Point<int> kWindowOrigin { -4000, -4000 };
// Long enough for a deferred program change and the messages a click posts; the short pump
// delivers what is already posted. A wait for something expected gives up after the patience.
constexpr int kSettleMs = 100;
constexpr int kShortPumpMs = 20;
constexpr juce::uint32 kPatienceMs = 5000;

// Key and fader geometry in design units.
constexpr float kKeyWidth = 68.0f, kKeyHeight = 34.0f;
constexpr float kKeyColumnX[] = { 232.0f, 300.0f, 369.0f, 437.0f, 505.0f };
constexpr float kUpperKeyRowY = 142.0f, kLowerKeyRowY = 176.0f, kBottomRowY = 250.0f;
constexpr float kFaderX[] = { 14.0f, 109.0f, 205.0f, 300.0f, 395.0f, 491.0f };
constexpr float kFaderY = 304.0f, kFaderWidth = 95.0f, kFaderHeight = 70.0f;
// Design units of drag that sweep a page fader's whole range.
constexpr float kFaderSweep = 160.0f;
constexpr int kMixCell = 5;
// Mix runs from 0 to 100 %; the drags start from the middle.
constexpr float kMixMax = 100.0f, kDragStartMix = 50.0f;
constexpr float kMixTolerance = 0.01f;
// A drag over a third of a fader's travel, and the least a 50-unit drag moves an input gain.
constexpr float kFaderNudge = 60.0f;
constexpr float kGainDrag = 50.0f, kLeastGainMoveDb = 1.0f;
// Characters the display's value cells allow a parameter's text.
constexpr int kValueTextLength = 8;
const Point kGearCentre { 560.0f + 8.5f, 98.0f + 8.5f };
const Point kSetupOrigin { 150.0f, 37.0f };
// The "IN L" gain fader's centre, in the setup panel's own coordinates.
const Point kInLeftCentre { 14.0f + 34.0f, 70.0f + 75.0f };
// A point on the display's program line.
const Point kProgramLine { 100.0f, 37.0f };

Point keyCentre (float left, float top)
{
    return { left + kKeyWidth / 2.0f, top + kKeyHeight / 2.0f };
}

// Keys "1" to "9" then "0": index 0 to 9.
Point numberKey (int index)
{
    return keyCentre (kKeyColumnX[index % 5], index < 5 ? kUpperKeyRowY : kLowerKeyRowY);
}

// HALLS, ROOMS, WILD, PLATES, EFFECTS: bank 0 to 4, under the keypad columns.
Point bankKey (int bank)
{
    return keyCentre (kKeyColumnX[bank], kBottomRowY);
}

Point faderCentre (int cell)
{
    return { kFaderX[cell] + kFaderWidth / 2.0f, kFaderY + kFaderHeight / 2.0f };
}

void pump (int milliseconds = kSettleMs)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Pumps messages until `done` holds, or the patience runs out on a loaded machine.
bool pumpUntil (const std::function<bool()>& done)
{
    const auto deadline = juce::Time::getMillisecondCounter() + kPatienceMs;
    while (! done() && juce::Time::getMillisecondCounter() < deadline)
        pump (kShortPumpMs);
    return done();
}

// A popup menu is the only modal component these tests can open.
bool menuIsOpen()
{
    return juce::Component::getNumCurrentlyModalComponents() > 0;
}

// One clock for every test: the mouse source remembers recent presses across editors.
juce::int64 nextGestureTime()
{
    static juce::int64 clock = juce::Time::currentTimeMillis();
    return clock += kGestureSpacingMs;
}

float plainValue (HalcyraProcessor& p, const char* id)
{
    return p.apvts.getRawParameterValue (id)->load();
}

void setPlainValue (HalcyraProcessor& p, const char* id, float value)
{
    auto* parameter = p.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

struct EditorInteraction : ::testing::Test
{
    HalcyraProcessor processor;
    std::unique_ptr<HalcyraEditor> editor;

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        editor.reset();
        pump (kShortPumpMs);
    }

    // A fresh editor in a window of its own, `width` pixels wide with the panel's proportions.
    void openWindow (int width)
    {
        editor.reset();
        editor = std::make_unique<HalcyraEditor> (processor);
        editor->setBounds ({ kWindowOrigin.x, kWindowOrigin.y, width,
                             width * HalcyraEditor::kDesignHeight / HalcyraEditor::kDesignWidth });
        editor->setVisible (true);
        editor->addToDesktop (0);
        ASSERT_NE (editor->getPeer(), nullptr);
        pump (kShortPumpMs);
    }

    // Window pixels of a design point, from the window's width alone: a panel that scaled its
    // children wrongly sends these events to the wrong place.
    Point toPeer (Point design) const
    {
        const float scale = (float) editor->getWidth() / (float) HalcyraEditor::kDesignWidth;
        return design * scale * editor->getDesktopScaleFactor();
    }

    void send (Point design, juce::ModifierKeys buttons, juce::int64 timeMs)
    {
        editor->getPeer()->handleMouseEvent (Mouse::InputSourceType::mouse, toPeer (design), buttons,
                                             Mouse::defaultPressure, Mouse::defaultOrientation, timeMs);
    }

    void press (Point design, juce::int64 timeMs) { send (design, juce::ModifierKeys::leftButtonModifier, timeMs); }

    void release (Point design, juce::int64 timeMs) { send (design, juce::ModifierKeys(), timeMs); }

    void click (Point design)
    {
        const auto t = nextGestureTime();
        press (design, t);
        release (design, t + kEventStepMs);
    }

    void doubleClick (Point design)
    {
        auto t = nextGestureTime();
        for (int i = 0; i < 2; ++i)
        {
            press (design, t);
            release (design, t += kEventStepMs);
            t += kEventStepMs;
        }
    }

    // The normalised values of the parameters under a page's six cells (0 for an empty cell).
    std::array<float, HalcyraEditor::kNumFaders> normalisedValues (const PageDef& page)
    {
        std::array<float, HalcyraEditor::kNumFaders> values {};
        for (int i = 0; i < HalcyraEditor::kNumFaders; ++i)
            if (auto* parameter = processor.apvts.getParameter (page.ids[i]))
                values[(size_t) i] = parameter->getValue();
        return values;
    }

    // Highlights item `index` of the open menu from the keyboard and chooses it.
    void chooseMenuItem (int index)
    {
        auto* menu = juce::Component::getCurrentlyModalComponent();
        ASSERT_NE (menu, nullptr);
        ASSERT_NE (menu->getPeer(), nullptr);
        for (int i = 0; i <= index; ++i)
            menu->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::downKey));
        menu->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    }

    // Press, move by `up` design units upwards (negative: downwards) in a few steps, release.
    void dragUp (Point from, float up)
    {
        auto t = nextGestureTime();
        press (from, t);
        for (int step = 1; step <= kDragSteps; ++step)
            press (from.translated (0.0f, -up * (float) step / (float) kDragSteps), t += kEventStepMs);
        release (from.translated (0.0f, -up), t + kEventStepMs);
    }
};
} // namespace

TEST_F (EditorInteraction, BankKeyThenNumberKeyLoadsThatProgramAndTheDisplayFollows)
{
    // A bank key loads the bank's first program, except that the bank already shown keeps its
    // program; a number key then picks within the shown bank. In order, from program 0.
    const struct
    {
        int bank, afterBank, key, program;
    } cases[] = {
        { 0, 0, 4, 4 }, { 1, 10, 2, 12 }, { 4, 40, 9, 49 }, { 2, 20, 0, 20 }, { 0, 0, 4, 4 }, { 0, 4, 6, 6 }
    };
    for (const int width : kWindowWidths)
    {
        processor.setCurrentProgram (0);
        ASSERT_NO_FATAL_FAILURE (openWindow (width));
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (width) + " px, bank " + juce::String (c.bank) + " key " + juce::String (c.key));
            click (bankKey (c.bank));
            EXPECT_TRUE (pumpUntil ([&] { return processor.pendingProgram.load() < 0; }));
            EXPECT_EQ (processor.getCurrentProgram(), c.afterBank);
            click (numberKey (c.key));
            EXPECT_TRUE (pumpUntil ([&] { return processor.pendingProgram.load() < 0; }));
            EXPECT_EQ (processor.getCurrentProgram(), c.program);
            EXPECT_EQ (processor.pendingProgram.load(), -1);

            editor->timerCallback();
            EXPECT_EQ (editor->programText, processor.getProgramName (c.program));
            EXPECT_EQ (editor->bankText, juce::String (c.bank + 1) + "  " + processor.getBankName (c.program));
            EXPECT_TRUE (editor->programLine().startsWith (juce::String (c.key + 1) + "  "));
            for (int k = 0; k < 10; ++k)
                EXPECT_EQ (editor->keypadButtons[(size_t) k]->getToggleState(), k == c.key) << k;
            for (int b = 0; b < 5; ++b)
                EXPECT_EQ (editor->bankButtons[(size_t) b]->getToggleState(), b == c.bank) << b;
        }
    }
}

TEST_F (EditorInteraction, DraggingTheMixFaderMovesMixByItsTravelAndDoubleClickRestoresTheProgramValue)
{
    // Every drag starts from 50 %; 160 design units of travel sweep the whole 0 to 100 %.
    const struct
    {
        float up;
        const char* text;
    } drags[] = { { 40.0f, "75.0 %" }, { 80.0f, "100.0 %" }, { -64.0f, "10.0 %" }, { 120.0f, "100.0 %" } };
    for (const int width : kWindowWidths)
    {
        // Another program at each size, so the value a double-click restores differs.
        processor.setCurrentProgram (width == kWindowWidths[0] ? 12 : 3);
        ASSERT_NO_FATAL_FAILURE (openWindow (width));
        editor->timerCallback();
        ASSERT_STREQ (editor->currentPages().pages[0].ids[kMixCell], "mix");
        const float programMix = plainValue (processor, "mix");
        ASSERT_FLOAT_EQ (processor.getLoadedDefault ("mix", -1.0f), programMix);

        for (const auto& d : drags)
        {
            SCOPED_TRACE (juce::String (width) + " px, drag up " + juce::String (d.up));
            setPlainValue (processor, "mix", kDragStartMix);
            setPlainValue (processor, "solo", 1.0f);
            dragUp (faderCentre (kMixCell), d.up);
            const float expected = juce::jlimit (0.0f, kMixMax, kDragStartMix + kMixMax * d.up / kFaderSweep);
            EXPECT_NEAR (plainValue (processor, "mix"), expected, kMixTolerance);
            EXPECT_EQ (plainValue (processor, "solo"), 0.0f); // grabbing mix leaves solo
            editor->timerCallback();
            EXPECT_EQ (editor->faders[(size_t) kMixCell].valueText, d.text);
        }

        ASSERT_GT (std::abs (plainValue (processor, "mix") - programMix), kMixTolerance);
        doubleClick (faderCentre (kMixCell));
        EXPECT_FLOAT_EQ (plainValue (processor, "mix"), programMix) << width;
        editor->timerCallback();
        auto* mix = processor.apvts.getParameter ("mix");
        EXPECT_EQ (editor->faders[(size_t) kMixCell].valueText,
                   mix->getText (mix->convertTo0to1 (programMix), kValueTextLength).toUpperCase());
    }
}

TEST_F (EditorInteraction, EachPageFaderDragsItsOwnParameterOnly)
{
    ASSERT_NO_FATAL_FAILURE (openWindow (600));
    editor->timerCallback();
    const auto& page = editor->currentPages().pages[0];
    for (int cell = 0; cell < HalcyraEditor::kNumFaders; ++cell)
    {
        if (processor.apvts.getParameter (page.ids[cell]) == nullptr)
            continue;
        SCOPED_TRACE (page.ids[cell]);
        // Towards the middle of the fader's travel, so there is room to move.
        auto& slider = editor->faders[(size_t) cell].slider;
        const bool inUpperHalf = slider.valueToProportionOfLength (slider.getValue()) >= 0.5;
        const auto before = normalisedValues (page);
        dragUp (faderCentre (cell), inUpperHalf ? -kFaderNudge : kFaderNudge);
        const auto after = normalisedValues (page);
        for (int i = 0; i < HalcyraEditor::kNumFaders; ++i)
        {
            if (i != cell)
                EXPECT_EQ (after[(size_t) i], before[(size_t) i]) << page.ids[i];
            else if (inUpperHalf)
                EXPECT_LT (after[(size_t) i], before[(size_t) i]);
            else
                EXPECT_GT (after[(size_t) i], before[(size_t) i]);
        }
    }
}

TEST_F (EditorInteraction, SetupPanelOpensOnTheGearAndClosesOnAClickElsewhere)
{
    for (const int width : kWindowWidths)
    {
        SCOPED_TRACE (width);
        ASSERT_NO_FATAL_FAILURE (openWindow (width));
        const int program = processor.getCurrentProgram();
        setPlainValue (processor, "solo", 0.0f);
        click (kGearCentre);
        ASSERT_TRUE (editor->setupPanel.isVisible());
        EXPECT_TRUE (editor->scrim.isVisible());

        // The input pair is linked: dragging IN L moves IN R along.
        setPlainValue (processor, "inGainL", 0.0f);
        const float outputs[] = { plainValue (processor, "outLevL"), plainValue (processor, "outLevR") };
        dragUp (kSetupOrigin + kInLeftCentre, kGainDrag);
        EXPECT_GT (plainValue (processor, "inGainL"), kLeastGainMoveDb);
        EXPECT_EQ (plainValue (processor, "inGainR"), plainValue (processor, "inGainL"));
        EXPECT_EQ (plainValue (processor, "outLevL"), outputs[0]);
        EXPECT_EQ (plainValue (processor, "outLevR"), outputs[1]);

        // The card's metal, its title and the gap above its keys: the panel stays open.
        for (auto p : { Point (157.0f, 187.0f), Point (300.0f, 63.0f), Point (300.0f, 292.0f) })
        {
            click (p);
            EXPECT_TRUE (editor->setupPanel.isVisible()) << p.toString();
        }

        // Outside the card (it covers x 150 to 450, y 37 to 360 and so keys "1" to "4"), a click
        // lands on the scrim: it closes the panel and presses nothing underneath. Key "5" would
        // load program 4, SOLO would switch solo on, the program line would open a menu.
        const Point outside[] = { numberKey (4), keyCentre (28.0f, kBottomRowY), kProgramLine };
        for (const auto& p : outside)
        {
            SCOPED_TRACE (p.toString());
            if (! editor->setupPanel.isVisible())
                click (kGearCentre);
            ASSERT_TRUE (editor->setupPanel.isVisible());
            click (p);
            pump();
            EXPECT_FALSE (editor->setupPanel.isVisible());
            EXPECT_FALSE (editor->scrim.isVisible());
            EXPECT_EQ (processor.getCurrentProgram(), program);
            EXPECT_EQ (processor.pendingProgram.load(), -1);
            EXPECT_EQ (plainValue (processor, "solo"), 0.0f);
            EXPECT_FALSE (menuIsOpen());
        }

        // And the gear itself closes it again.
        click (kGearCentre);
        ASSERT_TRUE (editor->setupPanel.isVisible());
        click (kGearCentre);
        EXPECT_FALSE (editor->setupPanel.isVisible());
        EXPECT_FALSE (editor->scrim.isVisible());
    }
}

TEST_F (EditorInteraction, ProgramLineOpensTheProgramMenu)
{
    ASSERT_NO_FATAL_FAILURE (openWindow (600));
    ASSERT_EQ (processor.getCurrentProgram(), 0);
    click (kProgramLine);
    EXPECT_TRUE (pumpUntil (menuIsOpen));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_TRUE (pumpUntil ([] { return ! menuIsOpen(); }));
    pump();
    EXPECT_EQ (processor.getCurrentProgram(), 0); // dismissed, nothing chosen

    // The menu lists the shown bank: its second item is program 1.
    click (kProgramLine);
    ASSERT_TRUE (pumpUntil (menuIsOpen));
    chooseMenuItem (1);
    EXPECT_TRUE (pumpUntil ([&] { return processor.getCurrentProgram() == 1; }));
    EXPECT_FALSE (menuIsOpen());
}

TEST_F (EditorInteraction, ClosingTheEditorClosesItsMenuAndLoadsNothing)
{
    ASSERT_NO_FATAL_FAILURE (openWindow (600));
    click (kProgramLine);
    ASSERT_TRUE (pumpUntil (menuIsOpen));
    editor.reset();
    pump();
    EXPECT_FALSE (menuIsOpen());
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.pendingProgram.load(), -1);
}
