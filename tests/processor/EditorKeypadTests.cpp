// The keypad, bank and global keys, the program and bank menus, and the keys' minimum lit time.
#include "editor/HalcyraEditor.h"

#include <gtest/gtest.h>

namespace
{
// Runs the message loop for the given time so deferred program changes, posted messages and the
// keys' lit timers get delivered before a test checks the result.
void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Long enough for a deferred program change (14 ms) to land, with room for a busy machine.
constexpr int kSettleMs = 150;

// Each test gets a fresh processor and a fresh editor for it, so one test's program, page and key
// states never carry into the next.
struct EditorKeys : ::testing::Test
{
    HalcyraProcessor processor;
    std::unique_ptr<HalcyraEditor> editor;
    void SetUp() override { editor = std::make_unique<HalcyraEditor> (processor); }

    // Loads the program directly and then polls the editor once by hand, so the display and key
    // states reflect it without waiting for the editor's own timer.
    void loadProgram (int n)
    {
        processor.setCurrentProgram (n);
        editor->timerCallback();
    }
    // `triggerClick` goes through the button's normal click path. The pump afterwards gives a
    // deferred program change time to land before the caller reads the current program.
    void click (juce::Button& key)
    {
        key.triggerClick();
        pump (kSettleMs);
    }
    // Finds a bank key by its caption. It throws when no key matches, which fails the test instead
    // of returning a dangling reference.
    MinDurationButton& bankKey (const juce::String& name)
    {
        for (auto& b : editor->bankButtons)
            if (b->getButtonText() == name)
                return *b;
        throw std::runtime_error ("no bank key " + name.toStdString());
    }
    float value (const char* id) { return processor.apvts.getParameter (id)->getValue(); }
    void setValue (const char* id, float normalised) { processor.apvts.getParameter (id)->setValueNotifyingHost (normalised); }
};
} // namespace

// Programs come in banks of ten. Key "0" is the tenth program of the shown bank, so from 47 it
// gives 49 and from 0 it gives 9; from 23 key "1" gives 20. A bank key for the bank already shown
// keeps the program (HALLS from 7 stays at 7), while another bank key jumps to that bank's first
// program (ROOMS gives 10, WILD from 45 gives 20).
TEST_F (EditorKeys, NumberAndBankKeysPickProgramsInTheShownBank)
{
    const struct
    {
        int from;
        const char* key;
        int expected;
    } cases[] = {
        { 47, "5", 44 },      { 47, "0", 49 },     { 0, "0", 9 },         { 23, "1", 20 },
        { 7, "HALLS", 7 },    { 7, "ROOMS", 10 },  { 7, "EFFECTS", 40 },  { 45, "WILD", 20 },
    };
    for (const auto& c : cases)
    {
        loadProgram (c.from);
        juce::Button* key = nullptr;
        for (auto& k : editor->keypadButtons)
            if (k->getButtonText() == c.key)
                key = k.get();
        // Captions that match no keypad key are treated as bank names.
        click (key != nullptr ? *key : bankKey (c.key));
        EXPECT_EQ (processor.getCurrentProgram(), c.expected) << c.from << " then " << c.key;
    }
}

TEST_F (EditorKeys, DisplayAndKeysShowAProgramThatIsStillOnItsWay)
{
    // The request is made right after loading program 0. The editor must already show program 33
    // from `pendingProgram`: key "4" (index 3) in bank 4 (index 3), before the processor has
    // switched.
    loadProgram (0);
    processor.requestProgramChange (33); // not prepared: loads after a short mute
    ASSERT_EQ (processor.pendingProgram.load(), 33);
    editor->timerCallback();
    EXPECT_TRUE (editor->programLine().startsWith ("4  ")) << editor->programLine();
    EXPECT_EQ (editor->programText, processor.getProgramName (33));
    EXPECT_EQ (editor->bankText, "4  " + processor.getBankName (33));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (editor->keypadButtons[(size_t) i]->getToggleState(), i == 3) << i;
    for (int b = 0; b < 5; ++b)
        EXPECT_EQ (editor->bankButtons[(size_t) b]->getToggleState(), b == 3) << b;
    // Only after the pump has the deferred change actually landed.
    pump (kSettleMs);
    EXPECT_EQ (processor.getCurrentProgram(), 33);

    // Program 23 is the fourth program of the third bank, so the line starts "4  " and the bank
    // text starts "3  ".
    loadProgram (23);
    EXPECT_TRUE (editor->programLine().startsWith ("4  "));
    EXPECT_TRUE (editor->programLine().endsWith (processor.getProgramName (23).toUpperCase()));
    EXPECT_TRUE (editor->bankText.startsWith ("3  "));
}

TEST_F (EditorKeys, SoloTogglesAndMixKeysNudgeTheMixLeavingSolo)
{
    setValue ("solo", 0.0f);
    click (*editor->soloButton);
    EXPECT_GE (value ("solo"), 0.5f);
    EXPECT_TRUE (editor->soloButton->getToggleState());
    click (*editor->soloButton);
    EXPECT_LT (value ("solo"), 0.5f);

    const struct
    {
        float from;
        int direction;
        bool fine;
        float expected;
    } cases[] = {
        { 0.5f, +1, false, 0.51f }, { 0.005f, -1, false, 0.0f }, { 0.995f, +1, false, 1.0f }, { 0.5f, -1, true, 0.499f },
    };
    for (const auto& c : cases)
    {
        setValue ("mix", c.from);
        // Solo is switched on before every nudge, so each case also checks that touching mix turns
        // solo off.
        setValue ("solo", 1.0f);
        // Shift is faked through the global modifier state: with shift a nudge moves 0.001 instead
        // of 0.01. It is reset at once so later cases and tests see no modifier. From 0.005 a
        // coarse step down clamps to 0, and from 0.995 a coarse step up clamps to 1.
        juce::ModifierKeys::currentModifiers = c.fine ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier) : juce::ModifierKeys();
        editor->nudgeMix (c.direction);
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
        // The parameter stores its value on its own grid; the nudge must land within a tenth of a step.
        EXPECT_NEAR (value ("mix"), c.expected, 0.0001f) << c.from << " " << c.direction;
        EXPECT_LT (value ("solo"), 0.5f);
    }
    // The MIX keys also bring the page with the mix fader.
    editor->showPage (2);
    click (*editor->mixWetButton);
    EXPECT_EQ (editor->currentPage, 0);
}

// With program 23 shown, the program menu lists programs 20 to 29, numbered 1 to 10 within the
// bank. Each item's ID is the program plus one, so ID 0 can mean "dismissed". The bank menu's IDs
// run 1 to 5, each item is named after its bank's first program, and bank 3 is ticked.
TEST_F (EditorKeys, ProgramAndBankMenusListTheShownBankAndRequestTheChoice)
{
    loadProgram (23);
    int items = 0;
    const auto programMenu = editor->buildProgramMenu();
    for (juce::PopupMenu::MenuItemIterator it (programMenu); it.next();)
    {
        const auto& item = it.getItem();
        const int n = 20 + items++;
        EXPECT_EQ (item.itemID, n + 1);
        EXPECT_EQ (item.text, juce::String (n - 19) + "  " + processor.getProgramName (n));
        EXPECT_EQ (item.isTicked, n == 23);
        EXPECT_TRUE (item.isEnabled);
    }
    EXPECT_EQ (items, 10);

    items = 0;
    const auto bankMenu = editor->buildBankMenu();
    for (juce::PopupMenu::MenuItemIterator it (bankMenu); it.next();)
    {
        const auto& item = it.getItem();
        ++items;
        EXPECT_EQ (item.itemID, items);
        EXPECT_EQ (item.text, juce::String (items) + "  " + processor.getBankName (10 * (items - 1)));
        EXPECT_EQ (item.isTicked, items == 3);
    }
    EXPECT_EQ (items, 5);

    // ID 13 requests program 12, and bank ID 5 requests program 40, the first program of the fifth
    // bank. ID 0 from either menu changes nothing.
    editor->programMenuChosen (13);
    pump (kSettleMs);
    EXPECT_EQ (processor.getCurrentProgram(), 12);
    editor->programMenuChosen (0); // dismissed
    editor->bankMenuChosen (5);
    pump (kSettleMs);
    EXPECT_EQ (processor.getCurrentProgram(), 40);
    editor->bankMenuChosen (0);
    pump (kSettleMs);
    EXPECT_EQ (processor.getCurrentProgram(), 40);
}

// A press shorter than the minimum stays lit for the minimum after release. A press held longer
// than the minimum goes dark on release.
TEST (MinDurationButton, AQuickPressStaysLitForItsMinimumTimeAndALongOneUntilRelease)
{
    MinDurationButton key ("1");
    key.setState (juce::Button::buttonDown);
    EXPECT_TRUE (key.isLit());
    key.setState (juce::Button::buttonNormal);
    EXPECT_TRUE (key.isLit()); // released at once: still lit
    EXPECT_FALSE (key.getToggleState()); // clicking never toggles it
    // Three times the minimum leaves room for a busy message loop to fire the button's timer.
    pump ((int) MinDurationButton::kMinLitMs * 3);
    EXPECT_FALSE (key.isLit());

    key.setState (juce::Button::buttonDown);
    pump ((int) MinDurationButton::kMinLitMs * 2);
    EXPECT_TRUE (key.isLit()); // held
    key.setState (juce::Button::buttonNormal);
    EXPECT_FALSE (key.isLit()); // held past the minimum: dark on release
}

TEST (MinDurationButton, TheLookAndFeelDrawsALitKeyAsPressed)
{
    ZodiLookAndFeel lnf;
    MinDurationButton key ("1");
    key.setLookAndFeel (&lnf);
    key.setBounds (0, 0, 68, 34);
    // Samples one pixel on the key's face, away from its border, to compare how the key is drawn
    // in each state.
    auto face = [&key] { return key.createComponentSnapshot (key.getLocalBounds()).getPixelAt (10, 8); };
    const auto normal = face();
    key.setState (juce::Button::buttonDown);
    key.setState (juce::Button::buttonNormal);
    ASSERT_TRUE (key.isLit());
    EXPECT_NE (face(), normal);
    key.setToggleState (true, juce::dontSendNotification);
    // By now the momentary lit time has run out, so the face can only differ from the normal one
    // because of the toggle state.
    pump ((int) MinDurationButton::kMinLitMs * 3);
    const auto toggled = face();
    EXPECT_NE (toggled, normal);
    // Detaches the look-and-feel so the key no longer refers to it when the test's locals are
    // destroyed.
    key.setLookAndFeel (nullptr);
}
