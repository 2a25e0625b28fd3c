// Runs velmora-snapshot as a user would: the picture it writes, and bad options.
#include "support/ToolRun.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

namespace
{
// Passes runTool a 60000 ms timeout for each snapshot run.
ToolRun runSnapshot (const juce::StringArray& args)
{
    return runTool (VELMORA_SNAPSHOT_EXE, args, 60000);
}

// TemporaryFile gives a unique path, which is made into a folder for the test and removed with its
// contents afterwards.
struct SnapshotTool : ::testing::Test
{
    juce::TemporaryFile folder;
    void SetUp() override { ASSERT_TRUE (folder.getFile().createDirectory()); }
    void TearDown() override { folder.getFile().deleteRecursively(); }
    // Absolute path of a name inside the test folder, whether or not the file exists yet.
    juce::String path (const char* name) const { return folder.getFile().getChildFile (name).getFullPathName(); }
};
} // namespace

TEST_F (SnapshotTool, WritesThePanelAtTheRequestedSize)
{
    // The default scale gives 600 by 396; a scale of 0.5 halves both; a width of 1200 doubles
    // them, the height following at the same ratio, 792.
    const struct
    {
        juce::StringArray args;
        int width, height;
    } cases[] = {
        { { path ("a.png") }, 600, 396 },
        { { "--scale", "0.5", path ("b.png") }, 300, 198 },
        { { "--width", "1200", "--program", "12", "--set", "character=224", path ("c.png") }, 1200, 792 },
    };
    for (const auto& c : cases)
    {
        const auto r = runSnapshot (c.args);
        ASSERT_EQ (r.exitCode, 0) << r.output;
        // Each case names its output file as its last argument.
        const auto image = juce::ImageFileFormat::loadFrom (juce::File (c.args[c.args.size() - 1]));
        ASSERT_TRUE (image.isValid()) << c.args.joinIntoString (" ");
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);
        // Not blank: the pale panel and the dark display window are both there.
        EXPECT_GT (image.getPixelAt (c.width / 6, (int) (c.height * 0.45f)).getBrightness(), 0.7f);
        EXPECT_LT (image.getPixelAt (c.width / 2, c.height / 6).getBrightness(), 0.3f);
    }
}

TEST_F (SnapshotTool, BadOptionsFailWithOneLineAndNoFile)
{
    const juce::String out = path ("out.png");
    // No arguments, a width too small or not a number, a scale out of range, scale and width
    // together, program 50, an unknown or out-of-range parameter, an unknown option, two outputs
    // and a missing folder.
    const juce::StringArray cases[] = {
        {},
        { "--width", "5", out },
        { "--width", "wide", out },
        { "--scale", "3", out },
        { "--scale", "1", "--width", "600", out },
        { "--program", "50", out },
        { "--set", "nope=1", out },
        { "--set", "siz=100", out },
        { "--frobnicate", out },
        { out, path ("second.png") },
        { path ("no/such/folder/out.png") },
    };
    for (const auto& args : cases)
    {
        const auto r = runSnapshot (args);
        EXPECT_EQ (r.exitCode, 2) << args.joinIntoString (" ");
        EXPECT_TRUE (r.output.startsWith ("velmora-snapshot: error: ")) << r.output;
        EXPECT_EQ (r.output.trim().indexOfChar ('\n'), -1) << r.output;
        // out.png must stay absent, including the case that names it as the first of two outputs.
        EXPECT_FALSE (juce::File (out).exists()) << args.joinIntoString (" ");
    }
    // No case removes anything in between, so this checks for partial files left by any of the
    // failed runs.
    EXPECT_EQ (folder.getFile().getNumberOfChildFiles (juce::File::findFiles, "*.part*"), 0);
}

TEST_F (SnapshotTool, DrawsTheSetupPanelOpenWhenAsked)
{
    ASSERT_EQ (runSnapshot ({ path ("closed.png") }).exitCode, 0);
    ASSERT_EQ (runSnapshot ({ "--setup", path ("open.png") }).exitCode, 0);
    const auto closed = juce::ImageFileFormat::loadFrom (juce::File (path ("closed.png")));
    const auto open = juce::ImageFileFormat::loadFrom (juce::File (path ("open.png")));
    // The card covers the keypad's left end; the legend beside it stays as it was.
    EXPECT_NE (closed.getPixelAt (300, 250), open.getPixelAt (300, 250));
    EXPECT_EQ (closed.getPixelAt (60, 195), open.getPixelAt (60, 195));
}
