// Keypad, bank and global keys, the program and bank menus, and the 30 Hz poll of the processor.
#include "editor/HalcyraEditor.h"

namespace
{
// Programs are numbered from 0 across all banks: program n sits in bank n / 10 under key n % 10.
constexpr int kProgramsPerBank = 10;
// Normalised mix change per MIX key press, and with Shift held.
constexpr float kMixStep = 0.01f;
constexpr float kFineMixStep = 0.001f;
} // namespace

// pendingProgram is negative when no load is waiting. With pending 12 and current 3, the panel
// shows 12.
int HalcyraEditor::shownProgram() const
{
    const int pending = processorRef.pendingProgram.load();
    return pending >= 0 ? pending : processorRef.currentProgram.load();
}

// The keys are re-synced at once rather than on the next timer tick, so the pressed key lights
// without delay.
void HalcyraEditor::requestProgram (int number)
{
    processorRef.requestProgramChange (number);
    syncPanelKeys();
}

// The key selects within the bank being shown, and the result is clamped to the last program. With
// program 23 shown, key 6 asks for 26, but with only 25 programs it asks for 24. An empty program
// is ignored.
void HalcyraEditor::pressNumberKey (int key)
{
    const int count = processorRef.getNumPrograms();
    const int n = juce::jlimit (0, count - 1, key + (shownProgram() / kProgramsPerBank) * kProgramsPerBank);
    if (! processorRef.isProgramEmpty (n))
        requestProgram (n);
}

// The key of the bank already shown does nothing. Otherwise the bank's first non-empty program is
// loaded, and a bank with no programs, or only empty ones, changes nothing.
void HalcyraEditor::selectBank (int bank)
{
    if (bank == shownProgram() / kProgramsPerBank)
        return;
    const int count = processorRef.getNumPrograms();
    for (int n = bank * kProgramsPerBank; n < (bank + 1) * kProgramsPerBank && n < count; ++n)
        if (! processorRef.isProgramEmpty (n))
        {
            requestProgram (n);
            return;
        }
}

// Solo is treated as on at 0.5 and above. If no "solo" parameter exists, the key does nothing.
void HalcyraEditor::toggleSolo()
{
    if (auto* solo = processorRef.apvts.getParameter ("solo"))
    {
        solo->setValueNotifyingHost (solo->getValue() >= 0.5f ? 0.0f : 1.0f);
        syncPanelKeys();
    }
}

// Solo is switched off first so that the mix change can be heard. The mix then moves by one step
// per press and is clamped, so 0.995 plus one press gives 1.0.
void HalcyraEditor::nudgeMix (int direction)
{
    auto& apvts = processorRef.apvts;
    if (auto* solo = apvts.getParameter ("solo"); solo != nullptr && solo->getValue() >= 0.5f)
    {
        solo->setValueNotifyingHost (0.0f);
        syncPanelKeys();
    }
    if (auto* mix = apvts.getParameter ("mix"))
    {
        const float step = juce::ModifierKeys::currentModifiers.isShiftDown() ? kFineMixStep : kMixStep;
        mix->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, mix->getValue() + (float) direction * step));
    }
}

// dontSendNotification keeps these state changes from firing the keys' own click handlers. The
// timer calls this every tick, so changes from elsewhere catch up within about 33 ms.
void HalcyraEditor::syncPanelKeys()
{
    const int p = shownProgram();
    for (int i = 0; i < (int) keypadButtons.size(); ++i)
        keypadButtons[(size_t) i]->setToggleState (p % kProgramsPerBank == i, juce::dontSendNotification);
    if (auto* solo = processorRef.apvts.getParameter ("solo"))
        soloButton->setToggleState (solo->getValue() >= 0.5f, juce::dontSendNotification);
    for (int b = 0; b < (int) bankButtons.size(); ++b)
        bankButtons[(size_t) b]->setToggleState (p / kProgramsPerBank == b, juce::dontSendNotification);
}

// Item ids are the program number plus one, because PopupMenu reports 0 for a dismissed menu.
// Empty programs are greyed out, the shown program is ticked, and a short last bank stops at the
// program count.
juce::PopupMenu HalcyraEditor::buildProgramMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);
    const int p = shownProgram();
    const int base = (p / kProgramsPerBank) * kProgramsPerBank;
    const int count = processorRef.getNumPrograms();
    for (int i = 1; i <= kProgramsPerBank; ++i)
    {
        const int n = base + i - 1;
        if (n >= count)
            break;
        menu.addItem (n + 1, juce::String (i) + "  " + processorRef.getProgramName (n), ! processorRef.isProgramEmpty (n), n == p);
    }
    return menu;
}

// A result of 0 means the menu was dismissed.
void HalcyraEditor::programMenuChosen (int result)
{
    if (result > 0)
        requestProgram (result - 1);
}

juce::PopupMenu HalcyraEditor::buildBankMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);
    // The bank count rounds up, so 25 programs make three banks, and it never drops below one.
    // Each bank is named by its first program's number.
    const int banks = std::max (1, (processorRef.getNumPrograms() + kProgramsPerBank - 1) / kProgramsPerBank);
    const int shownBank = shownProgram() / kProgramsPerBank;
    for (int d = 1; d <= banks; ++d)
        menu.addItem (d, juce::String (d) + "  " + processorRef.getBankName (kProgramsPerBank * (d - 1)), true, d - 1 == shownBank);
    return menu;
}

void HalcyraEditor::bankMenuChosen (int result)
{
    if (result < 1)
        return;
    // Unlike the bank keys, the bank already shown reloads its first program.
    const int count = processorRef.getNumPrograms();
    for (int n = kProgramsPerBank * (result - 1); n < kProgramsPerBank * result && n < count; ++n)
        if (! processorRef.isProgramEmpty (n))
        {
            requestProgram (n);
            return;
        }
}

void HalcyraEditor::showProgramMenu()
{
    showMenu (buildProgramMenu(), programArea, [this] (int result) { programMenuChosen (result); });
}

void HalcyraEditor::showBankMenu()
{
    showMenu (buildBankMenu(), bankArea, [this] (int result) { bankMenuChosen (result); });
}

// A change of algorithm rebinds the faders before anything else, so that the value texts read
// later in the same tick come from the new page.
void HalcyraEditor::timerCallback()
{
    bool changed = false;
    if (const int algorithm = processorRef.effectiveAlgorithmIndex(); algorithm != lastAlgorithm)
    {
        lastAlgorithm = algorithm;
        showPage (currentPage);
    }

    const int p = shownProgram();
    const auto name = processorRef.getProgramName (p);
    // Program 23 gives a bank line of "3" followed by its bank name.
    const auto bank = juce::String (p / kProgramsPerBank + 1) + "  " + processorRef.getBankName (p);
    if (name != programText || bank != bankText)
    {
        programText = name;
        bankText = bank;
        changed = true;
    }

    syncPanelKeys();
    // The setup panel is synced only while it is open.
    if (setupPanel.isVisible())
    {
        setupPanel.sync();
        setupPanel.repaint();
    }

    // refreshFaderTexts comes first in the expression so it runs even when `changed` is already
    // true.
    changed = refreshFaderTexts() || changed;
    refreshLadders();

    // Meter motion repaints only the display, and only when a segment lights or goes out.
    const int mask = meterMask (processorRef.outputMeters.levelDb (0), processorRef.outputMeters.levelDb (1));
    if (mask != lastMeterMask)
    {
        lastMeterMask = mask;
        content.repaint (lcdArea);
    }

    if (changed)
    {
        // A change of texts or names can follow a program load, so the Alt-double-click targets
        // are renewed before the full repaint.
        renewDoubleClickValues();
        repaint();
    }
}
