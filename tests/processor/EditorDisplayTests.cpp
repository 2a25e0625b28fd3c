// The display: meter thresholds and segment colours, and the texts the display lines show.
#include "editor/HalcyraEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace
{
// Meters the processor's output at a steady peak of `db` on both sides.
void meterAt (HalcyraProcessor& processor, float db)
{
    std::vector<float> block (512, juce::Decibels::decibelsToGain (db));
    processor.outputMeters.update (block.data(), block.data(), (int) block.size(), 48000.0);
}

// Centre of meter segment k of the left row, in design units: the eight segments share the
// display's right half (x 320 to 566) and the left row starts 20 units below the display's top.
juce::Point<int> segmentCentre (int k)
{
    constexpr float left = 320.0f, pitch = 246.0f / 8.0f;
    return { (int) std::lround (left + (float) k * pitch + pitch / 2.0f), 12 + 20 + 6 };
}
} // namespace

TEST (EditorMeters, ThresholdsLightSegmentsInclusively)
{
    const float below = std::nextafter (-36.0f, -100.0f);
    EXPECT_EQ (HalcyraEditor::meterMask (-36.0f, -100.0f), 0x001);
    EXPECT_EQ (HalcyraEditor::meterMask (below, below), 0);
    EXPECT_EQ (HalcyraEditor::meterMask (-36.01f, -36.01f), 0);
    EXPECT_EQ (HalcyraEditor::meterMask (3.0f, -100.0f), 0x0ff);
    EXPECT_EQ (HalcyraEditor::meterMask (std::nextafter (3.0f, 0.0f), 3.0f), 0x7f | 0xff00);
    EXPECT_EQ (HalcyraEditor::meterMask (-100.0f, -6.0f), 0x3f00);
}

TEST (EditorMeters, LitSegmentsAreBrightAndTheOverloadSegmentRed)
{
    // Left-row segment colours with the output at a steady level (null: never metered). A fresh
    // processor each time, since a meter falls slowly from its last peak.
    auto segmentsAt = [] (std::optional<float> db) {
        HalcyraProcessor processor;
        HalcyraEditor editor (processor);
        editor.setSize (600, 396);
        if (db.has_value())
            meterAt (processor, *db);
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        std::vector<juce::Colour> colours;
        for (int k = 0; k < HalcyraEditor::kMeterSegments; ++k)
            colours.push_back (image.getPixelAt (segmentCentre (k).x, segmentCentre (k).y));
        return colours;
    };

    const auto full = segmentsAt (3.0f);
    for (int k = 0; k < 7; ++k)
    {
        EXPECT_GT (full[(size_t) k].getRed(), 200) << k;
        EXPECT_NEAR (full[(size_t) k].getGreen(), 0x5a, 40) << k; // orange
    }
    EXPECT_GT (full[7].getRed(), 200);
    EXPECT_LT (full[7].getGreen(), full[0].getGreen() - 20); // the overload segment is a deeper red

    const auto quiet = segmentsAt (-36.0f);
    EXPECT_GT (quiet[0].getRed(), 200);
    for (int k = 1; k < 8; ++k)
        EXPECT_LT (quiet[(size_t) k].getRed(), 120) << k; // unlit: a dim trace on the glass

    for (const auto& c : segmentsAt ({}))
        EXPECT_LT (c.getRed(), 120);
}

TEST (EditorDisplay, LinesShowTheProgramWithinItsBankAndTheBank)
{
    HalcyraProcessor processor;
    HalcyraEditor editor (processor);
    // Before the first poll only the number shows.
    EXPECT_EQ (editor.programLine(), "1  ");
    EXPECT_TRUE (editor.bankText.isEmpty());
    const struct
    {
        int program;
        const char* number;
        const char* bank;
    } cases[] = { { 23, "4  ", "3  " }, { 0, "1  ", "1  " }, { 49, "10  ", "5  " }, { 9, "10  ", "1  " } };
    for (const auto& c : cases)
    {
        processor.setCurrentProgram (c.program);
        editor.timerCallback();
        EXPECT_EQ (editor.programLine(), c.number + processor.getProgramName (c.program).toUpperCase());
        EXPECT_EQ (editor.bankText, c.bank + processor.getBankName (c.program));
    }
}
