// The editor's pages and faders: which parameter each fader edits in every algorithm, hidden
// pre-echo and empty cells, the reverb-time and size ladders, and the fader gestures.
#include "editor/HalcyraEditor.h"
#include "editor/LadderSlider.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A fresh processor and editor for each test. The helpers read and drive parameters through the
// processor's value tree.
struct EditorPages : ::testing::Test
{
    HalcyraProcessor processor;
    std::unique_ptr<HalcyraEditor> editor;
    void SetUp() override { editor = std::make_unique<HalcyraEditor> (processor); }

    // Dereferences the lookup without checking, so `id` must name an existing parameter.
    juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor.apvts.getParameter (id); }
    // A fader's slider moved to the far end of its range: the parameter it drives follows.
    juce::String parameterDrivenBy (int fader)
    {
        auto& slider = editor->faders[(size_t) fader].slider;
        // Records every ranged parameter's normalised value by ID, so that any parameter the
        // slider moves can be found afterwards.
        std::map<juce::String, float> before;
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                before[ranged->paramID] = ranged->getValue();
        // Chooses the opposite end of the range from the current value, so the slider always moves
        // unless its minimum equals its maximum.
        const double target = slider.getValue() == slider.getMaximum() ? slider.getMinimum() : slider.getMaximum();
        // The synchronous notification makes the slider's change reach the parameter before the
        // second scan reads it.
        slider.setValue (target, juce::sendNotificationSync);
        juce::String moved;
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                if (ranged->getValue() != before[ranged->paramID] && ranged->paramID != "inGainR" && ranged->paramID != "outLevR")
                    moved += (moved.isEmpty() ? "" : ",") + ranged->paramID;
        // Returns the changed IDs joined by commas: empty when nothing moved, and more than one ID
        // when the fader also moved something else. Either case fails the caller's equality check.
        return moved;
    }
};
} // namespace

TEST_F (EditorPages, EveryFaderDrivesTheParameterItsCellNames)
{
    // Algorithms in the order of the page tables: Reverb, Random, Ambience, Twin Delays, Effects.
    const int pageCounts[] = { 4, 4, 2, 4, 3 };
    // Program 0 is reloaded before each algorithm is forced, so every algorithm is checked from
    // the same starting state.
    for (int algorithm = 0; algorithm < 5; ++algorithm)
    {
        processor.setCurrentProgram (0);
        processor.setAlgorithm (algorithm);
        ASSERT_EQ (processor.effectiveAlgorithmIndex(), algorithm);
        editor->timerCallback(); // the editor notices the algorithm on its next poll
        ASSERT_EQ (editor->currentPages().count, pageCounts[algorithm]);
        for (int page = 0; page < pageCounts[algorithm]; ++page)
        {
            editor->showPage (page);
            const auto& def = editor->currentPages().pages[page];
            for (int cell = 0; cell < 6; ++cell)
            {
                // An empty ID marks a cell with no parameter, or one hidden for this program. Its
                // slider must be disabled, and only cells that have an ID are driven.
                const auto id = editor->cellId (def, cell);
                const auto& fader = editor->faders[(size_t) cell];
                EXPECT_EQ (fader.label, juce::String (def.labels[cell]));
                if (id.isEmpty())
                {
                    EXPECT_FALSE (fader.slider.isEnabled()) << algorithm << "/" << page << "/" << cell;
                    continue;
                }
                ASSERT_NE (processor.apvts.getParameter (id), nullptr) << id;
                EXPECT_TRUE (fader.slider.isEnabled()) << id;
                EXPECT_EQ (parameterDrivenBy (cell), id) << algorithm << "/" << page << "/" << cell;
            }
        }
    }
}

TEST_F (EditorPages, PreEchoCellsBeyondTheProgramsPreEchoesAreEmpty)
{
    // With only two pre-echoes, cells 0 and 1 of pages 2 and 3 stay live. Cells 2 to 5 are
    // disabled and read "N/A".
    processor.setCurrentProgram (10); // a room: two pre-echoes
    ASSERT_EQ (processor.effectiveAlgorithmIndex(), 0);
    ASSERT_EQ (processor.getPreEchoCount(), 2);
    editor->timerCallback();
    for (int page : { 2, 3 })
    {
        editor->showPage (page);
        editor->timerCallback();
        for (int cell = 0; cell < 6; ++cell)
        {
            const auto& fader = editor->faders[(size_t) cell];
            EXPECT_EQ (fader.slider.isEnabled(), cell < 2) << page << "/" << cell;
            EXPECT_EQ (fader.valueText == "N/A", cell >= 2) << page << "/" << cell;
            EXPECT_FALSE (fader.label.isEmpty()); // hidden cells keep their labels
        }
    }
    // Empty cells show no label over "N/A".
    processor.setAlgorithm (2);
    editor->timerCallback();
    editor->showPage (1);
    editor->timerCallback();
    // Ambience's second page has an empty fifth cell, unlike a hidden pre-echo cell, which keeps
    // its label.
    EXPECT_TRUE (editor->faders[4].label.isEmpty());
    EXPECT_EQ (editor->faders[4].valueText, "N/A");
    EXPECT_FALSE (editor->faders[4].slider.isEnabled());
}

TEST_F (EditorPages, PageIndexIsClampedIntoTheNewAlgorithmsTable)
{
    processor.setCurrentProgram (0);
    editor->timerCallback();
    editor->showPage (3);
    ASSERT_EQ (editor->currentPage, 3);
    // Page 3 does not exist in a two-page table, so the next poll clamps the page index to the
    // last page, 1. A later `showPage` clamps -4 to 0 and 99 to 1.
    processor.setAlgorithm (2); // Ambience has two pages
    editor->timerCallback();
    EXPECT_EQ (editor->currentPage, 1);
    EXPECT_EQ (editor->faders[0].label, "SPN");
    editor->showPage (-4);
    EXPECT_EQ (editor->currentPage, 0);
    editor->showPage (99);
    EXPECT_EQ (editor->currentPage, 1);
}

TEST_F (EditorPages, MixKeysShowTheFirstPageWithAMixCell)
{
    // For each algorithm, the index of the first page with a mix cell: Random has it on page 1 and
    // Twin Delays on page 3. Starting on page 2 makes each jump observable; for Ambience the start
    // is clamped to page 1.
    const int mixPage[] = { 0, 1, 0, 3, 0 };
    for (int algorithm = 0; algorithm < 5; ++algorithm)
    {
        processor.setAlgorithm (algorithm);
        editor->timerCallback();
        editor->showPage (2);
        editor->showMixPage();
        EXPECT_EQ (editor->currentPage, mixPage[algorithm]) << algorithm;
    }
}

TEST_F (EditorPages, FaderTextFollowsTheParameterAndGrabbingMixLeavesSolo)
{
    processor.setCurrentProgram (0);
    editor->timerCallback();
    editor->showPage (0);
    auto& mix = parameter ("mix");
    mix.setValueNotifyingHost (mix.convertTo0to1 (25.0f));
    editor->timerCallback();
    // The value text is the parameter's own text, at most 8 characters, in upper case. A mix of 25
    // % therefore starts with "25".
    EXPECT_EQ (editor->faders[5].valueText, mix.getText (mix.getValue(), 8).toUpperCase());
    EXPECT_TRUE (editor->faders[5].valueText.startsWith ("25")) << editor->faders[5].valueText;

    parameter ("solo").setValueNotifyingHost (1.0f);
    // Calling `onDragStart` directly runs the gesture hook without mouse events: the reverb-time
    // fader leaves solo alone, while the mix fader clears both the parameter and the solo key's
    // toggle.
    editor->faders[0].slider.onDragStart(); // reverb time: solo stays
    EXPECT_GE (parameter ("solo").getValue(), 0.5f);
    editor->faders[5].slider.onDragStart();
    EXPECT_LT (parameter ("solo").getValue(), 0.5f);
    EXPECT_FALSE (editor->soloButton->getToggleState());
}

TEST_F (EditorPages, DoubleClickReturnsToTheValueTheLastLoadHeld)
{
    processor.setCurrentProgram (0);
    editor->timerCallback();
    editor->showPage (0);
    const float loadedMix = parameter ("mix").convertFrom0to1 (parameter ("mix").getValue());
    // The mix is moved to whichever of 10 or 90 lies farther from the loaded value, so the
    // double-click target cannot match the current value by chance.
    parameter ("mix").setValueNotifyingHost (parameter ("mix").convertTo0to1 (loadedMix > 50.0f ? 10.0f : 90.0f));
    editor->timerCallback();
    auto& slider = editor->faders[5].slider;
    ASSERT_TRUE (slider.isDoubleClickReturnEnabled());
    EXPECT_NEAR (slider.getDoubleClickReturnValue(), loadedMix, 0.01);
}

TEST (LadderSlider, MapsTravelToEqualSegmentsAndSnapsToTheNearestStep)
{
    const float steps[] = { 1.0f, 2.0f, 4.0f };
    LadderSlider slider;
    slider.setRange (0.0, 10.0);
    slider.steps = steps;
    slider.numSteps = 3;
    const struct
    {
        double proportion, value;
    } travel[] = { { 0.0, 1.0 }, { 0.25, 1.5 }, { 0.5, 2.0 }, { 0.75, 3.0 }, { 1.0, 4.0 }, { -1.0, 1.0 }, { 2.0, 4.0 } };
    for (const auto& t : travel)
        EXPECT_DOUBLE_EQ (slider.proportionOfLengthToValue (t.proportion), t.value) << t.proportion;
    EXPECT_DOUBLE_EQ (slider.valueToProportionOfLength (3.0), 0.75);
    EXPECT_DOUBLE_EQ (slider.valueToProportionOfLength (0.5), 0.0);
    EXPECT_DOUBLE_EQ (slider.valueToProportionOfLength (9.0), 1.0);

    EXPECT_DOUBLE_EQ (slider.snapValue (2.9, juce::Slider::absoluteDrag), 2.0);
    EXPECT_DOUBLE_EQ (slider.snapValue (3.0, juce::Slider::absoluteDrag), 2.0); // a tie goes to the lower step
    EXPECT_DOUBLE_EQ (slider.snapValue (3.1, juce::Slider::velocityDrag), 4.0);

    // One step, or steps that do not rise, leave a plain slider.
    const float flat[] = { 3.0f, 3.0f };
    // Without a usable ladder the slider falls back to its linear 0 to 10 range, where a quarter
    // of the travel is 2.5 and values are not snapped.
    for (auto [ladder, count] : { std::pair<const float*, int> { steps, 1 }, { flat, 2 } })
    {
        slider.steps = ladder;
        slider.numSteps = count;
        EXPECT_DOUBLE_EQ (slider.proportionOfLengthToValue (0.25), 2.5);
        EXPECT_DOUBLE_EQ (slider.snapValue (7.3, juce::Slider::absoluteDrag), 7.3);
    }
}

TEST (Ladders, SpanTheFamilysTimesAtTheNearestSize)
{
    float rtm[kRtmLadderSteps];
    float size[kSizeLadderCapacity];
    const struct
    {
        int mode;
        float size, first, last;
        int sizeSteps;
    } cases[] = {
        { 0, 27.0f, 0.16f, 44.95f, 32 },  // Reverb, 27 m
        { 0, 4.5f, 0.02f, 6.53f, 32 },    // halfway between 4 and 5 m: the smaller size
        { 1, 39.0f, 0.23f, 63.75f, 39 },  // Random, largest size
        { 2, 10.0f, 0.05f, 15.93f, 41 },  // Ambience
        { 3, 27.0f, 0.16f, 44.95f, 32 },  // any other mode uses the Reverb family
    };
    for (const auto& c : cases)
    {
        // `buildLadders` fills the reverb-time ladder and returns how many size steps it wrote.
        // The reverb-time ladder must rise strictly from each step to the next.
        EXPECT_EQ (buildLadders (c.mode, c.size, rtm, size), c.sizeSteps) << c.mode;
        EXPECT_NEAR (rtm[0], c.first, 1e-4f) << c.mode << " " << c.size;
        EXPECT_NEAR (rtm[kRtmLadderSteps - 1], c.last, 1e-3f) << c.mode << " " << c.size;
        for (int j = 1; j < kRtmLadderSteps; ++j)
            ASSERT_GT (rtm[j], rtm[j - 1]) << c.mode << " step " << j;
    }
    // The Reverb ladder keeps the reverb-time control's own logarithmic spacing: the ratio of
    // neighbouring steps is the ratio of neighbouring nodes raised to a common power.
    buildLadders (0, 27.0f, rtm, size);
    // `power` is the log span of this ladder's ends divided by the log span of the reverb-time
    // nodes' ends. Its first step ratio must equal that power applied to the first two nodes'
    // ratio.
    const double power = std::log (44.95 / 0.16) / std::log (61.715 / 0.225);
    EXPECT_NEAR (std::log (rtm[1] / rtm[0]), power * std::log (0.275 / 0.225), 1e-3);
    // The Reverb size ladder runs from 4 m to 38 m over its 32 entries.
    EXPECT_EQ (size[0], 4.0f);
    EXPECT_EQ (size[31], 38.0f);

    // The smallest Ambience size starts at zero seconds: no usable ladder, a plain fader.
    buildLadders (2, 1.0f, rtm, size);
    LadderSlider slider;
    slider.steps = rtm;
    slider.numSteps = kRtmLadderSteps;
    EXPECT_FALSE (slider.ladderActive());
}

// At 27 m the reverb-time fader uses the editor's own ladder, whose first step is 0.16 s, as the
// Ladders test found for the same size.
TEST_F (EditorPages, ReverbTimeFaderStepsThroughTheLadderOfTheCurrentSize)
{
    processor.setCurrentProgram (0);
    processor.setAlgorithm (0);
    parameter ("siz").setValueNotifyingHost (parameter ("siz").convertTo0to1 (27.0f));
    editor->timerCallback();
    editor->showPage (0);
    auto& rtmFader = editor->faders[0].slider;
    ASSERT_EQ (rtmFader.steps, editor->rtmLadder);
    EXPECT_NEAR (rtmFader.proportionOfLengthToValue (0.0), 0.16, 1e-4);
    // A drag snaps to the ladder's steps.
    EXPECT_DOUBLE_EQ (rtmFader.snapValue (rtmFader.proportionOfLengthToValue (0.5) + 0.001, juce::Slider::absoluteDrag),
                      (double) editor->rtmLadder[32]);

    // A new size rebuilds the ladder on the next poll.
    parameter ("siz").setValueNotifyingHost (parameter ("siz").convertTo0to1 (4.0f));
    editor->timerCallback();
    EXPECT_NEAR (editor->rtmLadder[kRtmLadderSteps - 1], 6.53f, 1e-3f);
    EXPECT_EQ (editor->faders[3].slider.numSteps, editor->sizeLadderCount);
}
