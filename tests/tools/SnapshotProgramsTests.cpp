// velmora-snapshot across the banks: the program shows on the display's program line and the lit
// bank key, and leaves alone the parts of the picture it has no business changing.
#include "support/ToolRun.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace
{
// The first program of each bank: the same key "1" lights in every picture.
constexpr int kPrograms[] = { 0, 10, 20, 30, 40 };

// The picture at the tool's default scale, where pixels are design units.
constexpr int kWidth = 600, kHeight = 396;
constexpr int kToolTimeoutMs = 60000;

// Regions of the picture.
const juce::Rectangle<int> kProgramLine { 32, 22, 268, 30 };
// The bank keys: each picture lights a different one.
const juce::Rectangle<int> kBankKeys { 232, 250, 341, 34 };
// Places the program leaves alone: the wordmark legend, the keys "2" to "5" and "7" to "0" (never
// lit here), and the display's meters, which stay dark without audio.
const juce::Rectangle<int> kUnaffected[] = { { 20, 178, 210, 36 }, { 300, 142, 273, 68 }, { 320, 20, 250, 48 } };

bool runSnapshot (const juce::StringArray& args, juce::String& output)
{
    const auto run = runTool (VELMORA_SNAPSHOT_EXE, args, kToolTimeoutMs);
    output = run.output;
    return run.exitCode == 0;
}

int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++count;
    return count;
}

struct SnapshotPrograms : ::testing::Test
{
    juce::TemporaryFile folder;
    void SetUp() override { ASSERT_TRUE (folder.getFile().createDirectory()); }
    void TearDown() override { folder.getFile().deleteRecursively(); }
};
} // namespace

TEST_F (SnapshotPrograms, EachBankChangesTheProgramLineAndNothingElseItShouldNot)
{
    std::vector<juce::Image> pictures;
    for (int program : kPrograms)
    {
        const auto file = folder.getFile().getChildFile ("program" + juce::String (program) + ".png");
        juce::String output;
        ASSERT_TRUE (runSnapshot ({ "--program", juce::String (program), file.getFullPathName() }, output)) << output;
        pictures.push_back (juce::ImageFileFormat::loadFrom (file));
        ASSERT_TRUE (pictures.back().isValid()) << program;
        ASSERT_EQ (pictures.back().getBounds(), juce::Rectangle<int> (0, 0, kWidth, kHeight)) << program;
    }

    for (size_t i = 0; i < pictures.size(); ++i)
        for (size_t j = i + 1; j < pictures.size(); ++j)
        {
            SCOPED_TRACE ("programs " + juce::String (kPrograms[i]) + " and " + juce::String (kPrograms[j]));
            EXPECT_GT (differingPixels (pictures[i], pictures[j], kProgramLine), 0);
            EXPECT_GT (differingPixels (pictures[i], pictures[j], kBankKeys), 0);
            for (const auto& area : kUnaffected)
                EXPECT_EQ (differingPixels (pictures[i], pictures[j], area), 0) << area.toString();
        }
}
