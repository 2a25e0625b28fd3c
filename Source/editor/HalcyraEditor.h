#pragma once

#include "editor/LadderSlider.h"
#include "editor/MinDurationButton.h"
#include "editor/PageTables.h"
#include "editor/PanelButtons.h"
#include "editor/SetupPanel.h"
#include "editor/ZodiContent.h"
#include "editor/ZodiLookAndFeel.h"
#include "processor/HalcyraProcessor.h"

#include <array>
#include <memory>
#include <vector>

// The plug-in window: one 600 x 396 panel, scaled as a whole to the window. Below the display
// sit the keypad, the bank and global keys and six invisible faders over the display's value
// cells; the gear opens the setup panel.
class HalcyraEditor : public juce::AudioProcessorEditor,
                      private juce::Timer
{
public:
    static constexpr int kDesignWidth = 600;
    static constexpr int kDesignHeight = 396;
    static constexpr int kMinWidth = 300, kMinHeight = 198;
    static constexpr int kMaxWidth = 1200, kMaxHeight = 792;
    static constexpr int kDefaultWidth = 480, kDefaultHeight = 317;
    static constexpr int kTimerHz = 30;
    static constexpr int kNumFaders = 6;

    explicit HalcyraEditor (HalcyraProcessor&);
    ~HalcyraEditor() override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    // Places every child of the panel and stores the drawing rectangles (design units).
    void layoutContent();
    // Shows or hides the setup panel together with the scrim that closes it on a click elsewhere.
    void toggleSetupPanel();

    // Which display line a panel point hits: 0 program, 1 bank, 2 page, -1 none.
    int displayLineAt (juce::Point<int> panelPoint) const;

    // Pages and faders
    PageTable currentPages() const;
    // The id a cell edits, or "" for an empty cell or a pre-echo the running program lacks.
    juce::String cellId (const PageDef&, int cell) const;
    void showPage (int index);
    void refreshLadders();
    void showPageMenu();
    // Shows the first page with a "mix" cell.
    void showMixPage();

    // Keypad, banks and programs
    // The program the display shows: the one waiting to load, else the current one.
    int shownProgram() const;
    void pressNumberKey (int key);
    void selectBank (int bank);
    void toggleSolo();
    void nudgeMix (int direction);
    void syncPanelKeys();
    void showProgramMenu();
    void showBankMenu();
    // The program and bank menus' items, and what choosing item id `result` does.
    juce::PopupMenu buildProgramMenu();
    juce::PopupMenu buildBankMenu();
    void programMenuChosen (int result);
    void bankMenuChosen (int result);

    // What the display's program line reads.
    juce::String programLine() const;
    // Lit segments of the two meters: bit k left, bit 8 + k right, for each threshold k.
    static int meterMask (float leftDb, float rightDb);
    // The lowest level that lights each meter segment, in dB.
    static constexpr int kMeterSegments = 8;
    static constexpr float kMeterThresholdsDb[kMeterSegments] = { -36.0f, -30.0f, -24.0f, -18.0f, -12.0f, -6.0f, 0.0f, 3.0f };

    // Catches clicks over the whole panel while the setup panel is open.
    class ClickAwayScrim : public juce::Component
    {
    public:
        ClickAwayScrim() { setInterceptsMouseClicks (true, false); }
        std::function<void()> onClick;
        void mouseDown (const juce::MouseEvent&) override
        {
            if (onClick)
                onClick();
        }
    };

    using LadderSlider = ::LadderSlider;

    struct Fader
    {
        LadderSlider slider;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
        juce::String label;     // cell label on the display
        juce::String valueText; // the bound parameter's value text, "N/A" when unbound
    };

    HalcyraProcessor& processorRef;
    ZodiLookAndFeel lookAndFeel;
    juce::Image emblemImage;
    ZodiContent content;
    SlotOverlay slotOverlay;
    std::array<Fader, kNumFaders> faders;
    std::array<std::unique_ptr<MinDurationButton>, 10> keypadButtons;
    std::unique_ptr<MinDurationButton> soloButton, mixDryButton, mixWetButton;
    std::vector<std::unique_ptr<MinDurationButton>> bankButtons;
    int lastMeterMask = -1;
    float rtmLadder[kRtmLadderSteps] {};
    float sizeLadder[kSizeLadderCapacity] {};
    int sizeLadderCount = 0;
    int ladderMode = -1;
    float ladderSize = -1.0f;
    GearButton gearButton;
    SetupPanel setupPanel;
    ClickAwayScrim scrim;
    int currentPage = 0;
    int lastAlgorithm = -1;
    juce::String programText, bankText;

    juce::Rectangle<int> lcdArea, faderStripArea, programArea, bankArea, pageArea;
    juce::Rectangle<float> keypadWell, globalWell;

    // One tick of the 30 Hz poll that keeps the panel in step with the processor.
    void timerCallback() override;

private:
    void paintContent (juce::Graphics&);
    void paintWellBezels (juce::Graphics&);
    void paintMeters (juce::Graphics&);
    void paintLegend (juce::Graphics&);
    void paintKeyShadowsAndBracket (juce::Graphics&);
    void paintFaderCells (juce::Graphics&);
    void setUpFader (Fader&);
    std::unique_ptr<MinDurationButton> makeKey (const juce::String& text, bool smallText = false);
    // Renews the fader value texts; true when one changed.
    bool refreshFaderTexts();
    // Points every bound fader's double-click at the value the last loaded state held.
    void renewDoubleClickValues();
    void requestProgram (int number);
    void showMenu (juce::PopupMenu, juce::Rectangle<int> area, std::function<void (int)> chosen);
    // A menu of this editor is open (menus are not closed with their target component).
    bool menuShowing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalcyraEditor)
};
