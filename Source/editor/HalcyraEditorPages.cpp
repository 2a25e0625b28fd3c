// Pages: which parameters the six faders edit, the reverb-time and size ladders, the page menu.
#include "editor/HalcyraEditor.h"

namespace
{
// These are compared against the ids in the page tables, so they must match those spellings.
const juce::String kMixId ("mix");
const juce::String kSoloId ("solo");
const juce::String kRtmId ("rtm");
const juce::String kSizeId ("siz");
// Used for the size ladder before the size parameter can be read.
constexpr float kFallbackSizeMetres = 27.0f;
// A size this close to the one the ladders were built for keeps them.
constexpr float kLadderSizeTolerance = 0.0001f;

// Converts from the normalised 0..1 value to the parameter's own range, the units the slider and
// getLoadedDefault use.
float realValue (const juce::RangedAudioParameter& p)
{
    return p.convertFrom0to1 (p.getValue());
}
} // namespace

PageTable HalcyraEditor::currentPages() const
{
    return pagesForAlgorithm (processorRef.effectiveAlgorithmIndex());
}

// A pre-echo cell's trailing number is compared with the running program's pre-echo count. With
// two pre-echoes, "pdel3" gives "" and its cell reads "N/A".
juce::String HalcyraEditor::cellId (const PageDef& page, int cell) const
{
    const juce::String id (page.ids[cell]);
    // Pre-echo cells beyond the running program's pre-echoes are hidden.
    if (id.startsWith ("plv") || id.startsWith ("pdel"))
        if (id.getTrailingIntValue() > processorRef.getPreEchoCount())
            return {};
    return id;
}

// The index is clamped to the current table. Each fader is unbound, relabelled, then bound to its
// cell's parameter or disabled if the cell has none.
void HalcyraEditor::showPage (int index)
{
    const auto pages = currentPages();
    currentPage = juce::jlimit (0, pages.count - 1, index);
    const auto& page = pages.pages[currentPage];
    auto& apvts = processorRef.apvts;

    for (int i = 0; i < kNumFaders; ++i)
    {
        auto& fader = faders[(size_t) i];
        // Unbind first: a slider is never attached to two parameters.
        fader.attachment.reset();
        fader.label = page.labels[i];
        const auto id = cellId (page, i);
        auto* parameter = id.isEmpty() ? nullptr : apvts.getParameter (id);
        if (parameter != nullptr)
        {
            fader.slider.setEnabled (true);
            if (id == kRtmId)
            {
                // The faders point at the editor's own ladder arrays, so when refreshLadders
                // rewrites them, every bound fader follows in place. Only the size ladder's count
                // has to be updated.
                fader.slider.steps = rtmLadder;
                fader.slider.numSteps = kRtmLadderSteps;
            }
            else if (id == kSizeId)
            {
                fader.slider.steps = sizeLadder;
                fader.slider.numSteps = sizeLadderCount;
            }
            else
            {
                fader.slider.steps = nullptr;
                fader.slider.numSteps = 0;
            }
            // The ladder is chosen before attaching, so the attachment's first value sync already
            // goes through the ladder mapping.
            fader.attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (apvts, id, fader.slider);
            // Alt-double-click returns the value from the last loaded state, with the parameter's
            // current value as the fallback.
            fader.slider.setDoubleClickReturnValue (true, processorRef.getLoadedDefault (id, realValue (*parameter)),
                                                    juce::ModifierKeys::altModifier);
        }
        else
        {
            fader.slider.setEnabled (false);
            fader.slider.steps = nullptr;
            fader.slider.numSteps = 0;
        }
        // Grabbing the mix fader always leaves solo.
        fader.slider.onDragStart = [this, id] {
            if (id != kMixId)
                return;
            if (auto* solo = processorRef.apvts.getParameter (kSoloId); solo != nullptr && solo->getValue() >= 0.5f)
            {
                solo->setValueNotifyingHost (0.0f);
                syncPanelKeys();
            }
        };
    }
    repaint();
}

// Values are uppercased parameter texts of at most 8 characters. A cell with no parameter reads
// "N/A". The result is true if any cell's text differs from before.
bool HalcyraEditor::refreshFaderTexts()
{
    const auto pages = currentPages();
    const auto& page = pages.pages[juce::jlimit (0, pages.count - 1, currentPage)];
    bool changed = false;
    for (int i = 0; i < kNumFaders; ++i)
    {
        juce::String text ("N/A");
        const auto id = cellId (page, i);
        if (auto* parameter = id.isEmpty() ? nullptr : processorRef.apvts.getParameter (id))
            text = parameter->getText (parameter->getValue(), 8).toUpperCase();
        auto& fader = faders[(size_t) i];
        if (text != fader.valueText)
        {
            fader.valueText = text;
            changed = true;
        }
    }
    return changed;
}

void HalcyraEditor::renewDoubleClickValues()
{
    const auto pages = currentPages();
    const auto& page = pages.pages[juce::jlimit (0, pages.count - 1, currentPage)];
    for (int i = 0; i < kNumFaders; ++i)
    {
        const auto id = cellId (page, i);
        if (auto* parameter = id.isEmpty() ? nullptr : processorRef.apvts.getParameter (id))
            faders[(size_t) i].slider.setDoubleClickReturnValue (
                true, processorRef.getLoadedDefault (id, realValue (*parameter)), juce::ModifierKeys::altModifier);
    }
}

// The ladders are rebuilt only when the mode or size has moved. ladderMode starts at -1, so the
// first call always builds them. A missing "mode" counts as index 0.
void HalcyraEditor::refreshLadders()
{
    auto& apvts = processorRef.apvts;
    const auto* mode = dynamic_cast<juce::AudioParameterChoice*> (apvts.getParameter ("mode"));
    const int m = mode != nullptr ? mode->getIndex() : 0;
    const auto* size = apvts.getRawParameterValue (kSizeId);
    const float v = size != nullptr ? size->load() : kFallbackSizeMetres;
    // The tolerance avoids a rebuild on every tick from tiny float differences in the size value.
    if (m == ladderMode && std::abs (v - ladderSize) < kLadderSizeTolerance)
        return;
    ladderMode = m;
    ladderSize = v;
    sizeLadderCount = buildLadders (m, v, rtmLadder, sizeLadder);
    for (auto& fader : faders)
    {
        // Only faders that currently show the size ladder take the new count. Every laddered fader
        // is repainted, because its step values may have changed.
        if (fader.slider.steps == sizeLadder)
            fader.slider.numSteps = sizeLadderCount;
        if (fader.slider.steps != nullptr)
            fader.slider.repaint();
    }
}

void HalcyraEditor::showPageMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);
    const auto pages = currentPages();
    for (int i = 0; i < pages.count; ++i)
        menu.addItem (i + 1, pages.pages[i].title, true, i == currentPage);
    // Item ids are page indices plus one, and a result of 0 (dismissed) leaves the page as it is.
    showMenu (std::move (menu), pageArea, [this] (int result) {
        if (result > 0)
            showPage (result - 1);
    });
}

// Pages are searched in table order and the first match wins. If no page has a mix cell, the page
// stays as it is.
void HalcyraEditor::showMixPage()
{
    const auto pages = currentPages();
    for (int p = 0; p < pages.count; ++p)
        for (const char* id : pages.pages[p].ids)
            if (kMixId == id)
            {
                showPage (p);
                return;
            }
}

// `area` is in the content component's coordinates and is converted to screen space for the menu.
// menuShowing is cleared when any result arrives, including 0 for a dismissal.
void HalcyraEditor::showMenu (juce::PopupMenu menu, juce::Rectangle<int> area, std::function<void (int)> chosen)
{
    const auto screenArea = content.localAreaToGlobal (area);
    juce::Component::SafePointer<HalcyraEditor> safeThis (this);
    menuShowing = true;
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&content).withTargetScreenArea (screenArea),
                        [safeThis, chosen = std::move (chosen)] (int result) {
                            // A result that arrives after the editor closed is dropped.
                            if (safeThis == nullptr)
                                return;
                            safeThis->menuShowing = false;
                            chosen (result);
                        });
}
