// Batch rendering through the command-line renderer: several files or a folder into one output
// folder, the same bytes whatever the number of jobs, and bad batches refused before any render.
#include "support/ToolRun.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <set>

namespace
{
ToolRun run (const juce::StringArray& args)
{
    return runTool (VELMORA_RENDER_EXE, args);
}

// A short test input whose clicks differ per file (spacing, height), so outputs cannot be swapped
// without notice.
void writeAudio (const juce::File& file, juce::AudioFormat& format, int channels, int samples, double rate, int spacing)
{
    juce::AudioBuffer<float> b (channels, samples);
    b.clear();
    for (int c = 0; c < channels; ++c)
        for (int i = c * 7; i < samples; i += spacing)
            b.setSample (c, i, 0.3f + 0.1f * (float) c);
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> w (
        format.createWriterFor (stream.release(), rate, (unsigned) channels, 24, {}, 0));
    w->writeFromAudioSampleBuffer (b, 0, samples);
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

// Every file and folder below a folder, as paths relative to it.
std::set<juce::String> everythingIn (const juce::File& folder)
{
    std::set<juce::String> names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
        names.insert (f.getRelativePathFrom (folder));
    return names;
}

struct RendererBatch : ::testing::Test
{
    juce::File dir;
    // A stereo WAV, a stereo AIFF at another rate and a mono WAV, in the input folder.
    const juce::StringArray inputNames { "a.wav", "b.aiff", "c.wav" };

    void SetUp() override
    {
        dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("velmora-batch-test-"
                                 + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        ASSERT_TRUE (dir.getChildFile ("in").createDirectory());
        juce::WavAudioFormat wav;
        juce::AiffAudioFormat aiff;
        writeAudio (input ("a.wav"), wav, 2, 4800, 48000.0, 997);
        writeAudio (input ("b.aiff"), aiff, 2, 3000, 44100.0, 1301);
        writeAudio (input ("c.wav"), wav, 1, 2400, 48000.0, 613);
    }
    void TearDown() override { dir.deleteRecursively(); }

    juce::File input (const juce::String& name) const { return dir.getChildFile ("in").getChildFile (name); }
    juce::String path (const juce::String& name) const { return dir.getChildFile (name).getFullPathName(); }
};

// Settings away from the defaults, the dry signal mixed in, and a float output so that every
// bit of the render reaches the file.
const juce::StringArray kSettings { "--quiet", "--float", "--tail", "0.4", "--program", "12", "--set", "solo=off" };
} // namespace

TEST_F (RendererBatch, OutputsMatchTheSingleFileRendersWhateverTheJobs)
{
    // The reference: each input rendered alone in the single-file form.
    ASSERT_TRUE (dir.getChildFile ("single").createDirectory());
    for (const auto& name : inputNames)
    {
        auto args = kSettings;
        args.addArray (
            { input (name).getFullPathName(),
              path ("single/" + juce::File::createFileWithoutCheckingPath (name).getFileNameWithoutExtension()
                    + ".wav") });
        const auto r = run (args);
        ASSERT_EQ (r.exitCode, 0) << r.output;
    }

    // Files listed one by one into a missing folder, with and without the trailing '/', and the
    // input folder itself; one job and three at once.
    const auto a = input ("a.wav").getFullPathName(), b = input ("b.aiff").getFullPathName(),
               c = input ("c.wav").getFullPathName();
    const struct
    {
        const char* label;
        juce::StringArray paths;
        const char* jobs;
        const char* outputFolder;
    } cases[] = {
        { "files, one job", { a, b, c, path ("files1") }, "1", "files1" },
        { "files, three jobs", { a, b, c, path ("files3") + "/" }, "3", "files3" },
        { "folder, one job", { path ("in"), path ("folder1") }, "1", "folder1" },
        { "folder, three jobs", { path ("in"), path ("folder3") }, "3", "folder3" },
    };
    for (const auto& k : cases)
    {
        auto args = kSettings;
        args.addArray ({ "--jobs", k.jobs });
        args.addArray (k.paths);
        const auto r = run (args);
        ASSERT_EQ (r.exitCode, 0) << k.label << ": " << r.output;
        const auto out = dir.getChildFile (k.outputFolder);
        EXPECT_EQ (everythingIn (out), (std::set<juce::String> { "a.wav", "b.wav", "c.wav" })) << k.label;
        for (const auto& name : { "a.wav", "b.wav", "c.wav" })
        {
            const auto expected = bytesOf (dir.getChildFile ("single").getChildFile (name));
            EXPECT_GT (expected.getSize(), 10000u) << name;
            EXPECT_TRUE (bytesOf (out.getChildFile (name)) == expected) << k.label << ": " << name;
        }
    }
}

TEST_F (RendererBatch, AFolderGivesItsAudioFilesByNameAndNothingElse)
{
    // Besides the three inputs: a text file, a hidden file, an upper-case extension and a
    // subfolder whose file is not rendered.
    input ("notes.txt").replaceWithText ("not audio");
    juce::WavAudioFormat wav;
    writeAudio (input (".hidden.wav"), wav, 1, 1000, 48000.0, 211);
    writeAudio (input ("0-first.WAV"), wav, 1, 1000, 48000.0, 211);
    ASSERT_TRUE (input ("sub").createDirectory());
    writeAudio (input ("sub/d.wav"), wav, 1, 1000, 48000.0, 211);

    const auto r = run ({ "--tail", "0", "--jobs", "2", path ("in"), path ("out") });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_EQ (everythingIn (dir.getChildFile ("out")),
               (std::set<juce::String> { "0-first.wav", "a.wav", "b.wav", "c.wav" }));
    // One line per output, in the inputs' order by name.
    juce::StringArray lines;
    lines.addLines (r.output.trim());
    ASSERT_EQ (lines.size(), 4) << r.output;
    const char* order[] = { "0-first.wav", "a.wav", "b.wav", "c.wav" };
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (
            lines[i].startsWith ("wrote " + dir.getChildFile ("out").getChildFile (order[i]).getFullPathName()))
            << lines[i];
}

TEST_F (RendererBatch, BadBatchFailsWithOneLineAndLeavesNoFile)
{
    input ("garbage.txt").replaceWithText ("this is not audio");
    dir.getChildFile ("plain-file").replaceWithText ("a file where a folder is expected");
    ASSERT_TRUE (dir.getChildFile ("empty").createDirectory());
    ASSERT_TRUE (dir.getChildFile ("other").createDirectory());
    juce::WavAudioFormat wav;
    writeAudio (dir.getChildFile ("other/a.wav"), wav, 1, 1000, 48000.0, 211);

    const auto a = input ("a.wav").getFullPathName(), b = input ("b.aiff").getFullPathName(),
               c = input ("c.wav").getFullPathName(), out = path ("out");
    const struct
    {
        juce::StringArray args;
        const char* message;
    } cases[] = {
        { { a, path ("in/missing.wav"), c, out }, "input file not found: " },
        { { a, input ("garbage.txt").getFullPathName(), c, out }, "as WAV or AIFF audio" },
        { { a, b, path ("other/a.wav"), out }, "two inputs would both be written to " },
        { { path ("in"), path ("other"), out }, "two inputs would both be written to " },
        { { a, c, path ("plain-file") }, "output folder is a file: " },
        { { path ("in"), path ("plain-file") }, "output folder is a file: " },
        { { path ("empty"), out }, "no WAV or AIFF files in " },
        { { path ("in"), path ("in") }, "input and output are the same file: " },
        { { "--jobs", "0", a, c, out }, "--jobs expects a whole number from 1 to 64, got '0'" },
        { { "--jobs", "65", a, c, out }, "--jobs expects a whole number from 1 to 64, got '65'" },
        { { "--jobs", "x", a, c, out }, "--jobs expects a whole number from 1 to 64, got 'x'" },
        { { "--jobs", "2.5", a, c, out }, "--jobs expects a whole number" },
        { { "--report", path ("nowhere/r.json"), a, c, out }, "report folder does not exist: " },
        { { "--report", path ("nowhere/r.json") }, "report folder does not exist: " },
        { { "--report", path ("r.png"), a, c, out }, "the report cannot be a .png file" },
        { { "--report", path ("out/a.json"), a, c, out + "/" }, "report folder does not exist: " },
        { { "--program", "50", a, c, out }, "program 50 does not exist" },
        { { "--set", "siz=100", a, c, out }, "value 100 is out of range for siz" },
    };
    const auto before = everythingIn (dir);
    for (const auto& k : cases)
    {
        juce::StringArray args { "--tail", "0" };
        args.addArray (k.args);
        const auto r = run (args);
        const auto label = k.args.joinIntoString (" ");
        EXPECT_EQ (r.exitCode, 2) << label;
        EXPECT_TRUE (r.output.startsWith ("velmora-render: error: ")) << r.output;
        EXPECT_TRUE (r.output.contains (k.message)) << label << ": " << r.output;
        EXPECT_EQ (r.output.trim().indexOfChar ('\n'), -1) << r.output;
        // Nothing was made: no output folder, output, report, picture or temporary file.
        EXPECT_EQ (everythingIn (dir), before) << label;
    }
}

TEST_F (RendererBatch, AnInterruptedBatchLeavesOnlyCompleteFiles)
{
    // Long tails, so that the batch is still running when Ctrl-C arrives: the signal is sent once
    // the output folder exists, that is once every input has been checked.
    const auto script = "\"$0\" \"$@\" & pid=$!; i=0; while [ ! -d '" + path ("out")
                        + "' ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done; "
                          "sleep 0.2; kill -INT $pid; wait $pid";
    const auto r = runTool ("/bin/sh", { "-c", script, VELMORA_RENDER_EXE, "--quiet", "--float", "--tail", "60",
                                         "--jobs", "2", path ("in"), path ("out") });
    ASSERT_EQ (r.exitCode, 130) << r.output;
    EXPECT_TRUE (r.output.contains ("interrupted")) << r.output;
    EXPECT_EQ (r.output.trim().indexOfChar ('\n'), -1) << r.output;
    // Whatever was written is whole: the input plus the full tail.
    for (const auto& name : everythingIn (dir.getChildFile ("out")))
    {
        EXPECT_FALSE (name.startsWith (".")) << name;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (dir.getChildFile ("out").getChildFile (name).createInputStream().release(), true));
        ASSERT_NE (reader, nullptr) << name;
        EXPECT_GE (reader->lengthInSamples, (juce::int64) (60.0 * reader->sampleRate)) << name;
    }
}
