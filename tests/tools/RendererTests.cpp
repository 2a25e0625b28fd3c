// Runs the command-line renderer as a user would and checks files and exit codes.
#include "processor/HalcyraProcessor.h"
#include "support/BufferChecks.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cstring>
#include <map>
#include <string>

using bufferchecks::allFinite;
using bufferchecks::bitIdentical;
using bufferchecks::repeated;

namespace
{
// Each call starts the built renderer as a fresh process and hands back its exit code and captured
// output, so no state carries over between runs.
ToolRun run (const juce::StringArray& args)
{
    return runTool (VELMORA_RENDER_EXE, args);
}

// Writes a 24-bit WAV that is silent except for a 0.5 click every 997 samples on every channel;
// in.wav (4800 samples) gets clicks at 0, 997, 1994, 2991 and 3988, five per channel.
void writeWav (const juce::File& file, int channels, int samples, double rate)
{
    juce::AudioBuffer<float> b (channels, samples);
    b.clear();
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; i += 997)
            b.setSample (c, i, 0.5f);
    // The file is deleted first because a FileOutputStream on an existing file appends to it
    // rather than replacing it.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    juce::WavAudioFormat wav;
    // The writer takes the released stream; the WAV header is finished when w goes out of scope at
    // the end of the function.
    std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (stream.release(), rate, (unsigned) channels, 24, {}, 0));
    w->writeFromAudioSampleBuffer (b, 0, samples);
}

// Returns null when the file is missing or cannot be parsed as WAV; the true argument has the
// stream deleted if opening fails.
std::unique_ptr<juce::AudioFormatReader> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
}

// Loads a whole WAV into one buffer, or returns an empty buffer when it cannot be opened, so a
// later length check fails instead of reading through a null reader.
juce::AudioBuffer<float> readAll (const juce::File& file)
{
    auto reader = readWav (file);
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> b ((int) reader->numChannels, (int) reader->lengthInSamples);
    // Reads from the file's first sample into the buffer's first sample; the two flags take both
    // the left and right channels of the file.
    reader->read (&b, 0, b.getNumSamples(), 0, true, true);
    return b;
}

// The parameter values and the program of a saved state, read with the framework's own unwrapping.
struct SavedState
{
    // Parameter value by id, taken from each PARAM child's value attribute.
    std::map<juce::String, double> values;
    // Stays -1 when the attribute is absent or the file could not be read or unwrapped.
    int program = -1;
    int activeMachine = -1;
};

// Any failure returns the defaults, so a later values.at lookup throws and the test fails at that
// point.
SavedState readState (const juce::File& file)
{
    juce::MemoryBlock data;
    SavedState s;
    if (! file.loadFileAsData (data))
        return s;
    // Undoes the framework's binary wrapping; null means the bytes are not in that wrapping.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize());
    if (xml == nullptr)
        return s;
    s.program = xml->getIntAttribute ("currentProgram", -1);
    s.activeMachine = xml->getIntAttribute ("activeMachine", -1);
    // Each PARAM child holds one parameter as id and value attributes; a repeated id keeps the
    // last value read.
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        s.values[param->getStringAttribute ("id")] = param->getDoubleAttribute ("value");
    return s;
}

// The framework's binary wrapping around arbitrary text: a header the restore accepts, so
// whatever is wrong lies in the XML itself.
void writeWrappedText (const juce::File& file, const std::string& text)
{
    juce::MemoryOutputStream out;
    // The header word, followed by the text's byte count, the text itself and a terminating zero
    // byte.
    out.writeInt (0x21324356);
    // The count excludes the trailing zero written after the text.
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    file.replaceWithData (out.getData(), out.getDataSize());
}

// Each test gets its own temporary folder holding two input files, and the folder is removed with
// everything in it afterwards.
struct Renderer : ::testing::Test
{
    juce::File dir;
    void SetUp() override
    {
        // A random 64-bit hex suffix keeps simultaneous test runs out of each other's folders.
        dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("velmora-render-test-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        ASSERT_TRUE (dir.createDirectory());
        // in.wav is stereo, 4800 samples at 48 kHz; mono.wav is one channel, 4410 samples at 44.1
        // kHz; both last 0.1 s.
        writeWav (dir.getChildFile ("in.wav"), 2, 4800, 48000.0);
        writeWav (dir.getChildFile ("mono.wav"), 1, 4410, 44100.0);
    }
    void TearDown() override { dir.deleteRecursively(); }
    // Absolute path of a name in the test folder, whether or not the file exists yet.
    juce::String path (const char* name) const { return dir.getChildFile (name).getFullPathName(); }
};
} // namespace

TEST_F (Renderer, RendersStereoWithTheRequestedTail)
{
    // A 0.5 s tail at the input's 48 kHz adds 24000 samples, so the output must hold 4800 + 24000
    // = 28800 samples, stereo and 24-bit since --float is not given.
    const auto r = run ({ "--quiet", "--tail", "0.5", path ("in.wav"), path ("out.wav") });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    auto reader = readWav (dir.getChildFile ("out.wav"));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->lengthInSamples, 4800 + 24000);
}

TEST_F (Renderer, MonoInputFloatOutputAndDefaultTail)
{
    // 4410 samples in blocks of 37 are 119 full blocks and 7 left over, so the renderer has to
    // handle a short final block; the mono input must still come out as stereo float.
    const auto r = run ({ "--quiet", "--float", "--block", "37", path ("mono.wav"), path ("out.wav") });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    auto reader = readWav (dir.getChildFile ("out.wav"));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 32u);
    EXPECT_TRUE (reader->usesFloatingPointData);
    // The default tail is the one the plug-in reports for its settings once prepared.
    HalcyraProcessor reference;
    // Configured like the run above (one input, two outputs, 44.1 kHz, blocks of 37) so the tail
    // it reports is the one the renderer should have used.
    reference.setPlayConfigDetails (1, 2, 44100.0, 37);
    reference.prepareToPlay (44100.0, 37);
    const double tail = reference.getTailLengthSeconds();
    EXPECT_GT (tail, 1.0);
    EXPECT_LT (tail, 15.0);
    // The tail is rounded up to whole samples; a tail of 1.5 s, for instance, would add 66150
    // samples to the 4410 of input.
    EXPECT_EQ (reader->lengthInSamples, 4410 + (juce::int64) std::ceil (tail * 44100.0));
}

TEST_F (Renderer, SettingsTakeEffectAndStatesRoundTrip)
{
    // Values are given bare, with a unit ("0 dB") and with a unit prefix ("3.4kHz"); the state is
    // saved after the settings are applied.
    auto r = run ({ "--quiet", "--tail", "0", "--set", "solo=off", "--set", "mix=0", "--set", "outLevL=0",
                    "--set", "outLevR=0 dB", "--set", "hfc=3.4kHz", "--save-state", path ("s.state"), path ("in.wav"),
                    path ("out.wav") });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    // Fully dry at unity level: the first click comes out at the input's height.
    auto reader = readWav (dir.getChildFile ("out.wav"));
    juce::AudioBuffer<float> out (2, (int) reader->lengthInSamples);
    reader->read (&out, 0, out.getNumSamples(), 0, true, true);
    // Sample 0 holds the input's first click; with mix at 0 and unity output it must come out at
    // 0.5 within 1e-3, and at the same sample.
    EXPECT_NEAR (out.getSample (0, 0), 0.5f, 1e-3f);

    // Restores the saved state and only lists parameters, so the checked values can come only from
    // the state file; each line is id, name, range, default and current value, separated by tabs.
    r = run ({ "--state", path ("s.state"), "--list-params" });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    // The solo line is matched on its name alone; its current value is not checked.
    EXPECT_TRUE (r.output.contains ("\tWet Solo\t")) << r.output;
    EXPECT_TRUE (r.output.contains ("hfc\tHF Cutoff\t2500 .. 26000\tdefault 3400\t3.40 kHz"));
    EXPECT_TRUE (r.output.contains ("mix\tMix\t0 .. 100\tdefault 50\t0.0 %"));
}

TEST_F (Renderer, ListsEveryParameter)
{
    // With no input or output, --list-params alone is a complete command.
    const auto r = run ({ "--list-params" });
    ASSERT_EQ (r.exitCode, 0);
    juce::StringArray lines;
    lines.addLines (r.output.trim());
    // One line per parameter, 91 in all, from reverb time first to the machine switch last.
    EXPECT_EQ (lines.size(), 91);
    // The current value 2.190 s differs from the default 1.415, the reverb time of program 0 that
    // the machine test below also starts from.
    EXPECT_TRUE (lines[0].startsWith ("rtm\tReverb Time\t0.15 .. 61.715\tdefault 1.415\t2.190 s")) << lines[0];
    EXPECT_TRUE (lines[90].startsWith ("machineAB\tMachine A/B\tA|B")) << lines[90];
}

TEST_F (Renderer, ReadsAiffInput)
{
    // A 16-bit stereo AIFF at 96 kHz with one click, written in its own scope so the writer
    // finishes the file before the renderer opens it.
    const auto aiff = dir.getChildFile ("in.aiff");
    {
        juce::AudioBuffer<float> b (2, 2000);
        b.clear();
        b.setSample (0, 0, 0.5f);
        auto stream = std::make_unique<juce::FileOutputStream> (aiff);
        juce::AiffAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> w (format.createWriterFor (stream.release(), 96000.0, 2, 16, {}, 0));
        ASSERT_NE (w, nullptr);
        w->writeFromAudioSampleBuffer (b, 0, 2000);
    }
    const auto r = run ({ "--quiet", "--tail", "0.1", aiff.getFullPathName(), path ("out.wav") });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    auto reader = readWav (dir.getChildFile ("out.wav"));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 96000.0);
    // The output keeps the input's 96 kHz rate, so the 0.1 s tail adds 9600 samples.
    EXPECT_EQ (reader->lengthInSamples, 2000 + 9600);
}

TEST_F (Renderer, ListsTheFactoryPrograms)
{
    const auto r = run ({ "--list-programs" });
    ASSERT_EQ (r.exitCode, 0);
    juce::StringArray lines;
    lines.addLines (r.output.trim());
    // 50 programs, each listed as number, bank and name.
    ASSERT_EQ (lines.size(), 50);
    EXPECT_EQ (lines[0], "0\t480L HALLS\tLarge Hall");
    EXPECT_EQ (lines[35], "35\t480L PLATES\t300 P126 Rich Plate");
}

TEST_F (Renderer, BadInputFailsWithOneLineAndLeavesNoFile)
{
    // Plain text under audio and state extensions, so the extension alone is not enough to accept
    // a file.
    dir.getChildFile ("garbage.wav").replaceWithText ("this is not audio");
    dir.getChildFile ("garbage.state").replaceWithText ("nor is this a state");
    // Wrapped XML nested far too deep to parse safely; in the others the text, an attribute value
    // or a comment carries what could pass for the end of an element.
    constexpr int deep = 400000;
    writeWrappedText (dir.getChildFile ("deep.state"), "<PARAMS>" + repeated ("<a>", deep) + repeated ("</a>", deep) + "</PARAMS>");
    writeWrappedText (dir.getChildFile ("deep-text.state"),
                      "<PARAMS>" + repeated ("<a>/>", deep) + repeated ("</a>", deep) + "</PARAMS>");
    writeWrappedText (dir.getChildFile ("deep-attribute.state"),
                      "<PARAMS>" + repeated ("<a b=\"/>\">", deep) + repeated ("</a>", deep) + "</PARAMS>");
    writeWrappedText (dir.getChildFile ("deep-comment.state"),
                      "<PARAMS>" + repeated ("<a><!--</a>-->", deep) + repeated ("</a>", deep) + "</PARAMS>");
    {
        // A real state cut short.
        HalcyraProcessor processor;
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        // Keeps only the first half of a genuine saved state.
        dir.getChildFile ("truncated.state").replaceWithData (state.getData(), state.getSize() / 2);
    }
    const juce::String in = path ("in.wav"), out = path ("out.wav");
    // Each case is a distinct user error: missing or non-audio input, unknown parameter, value out
    // of range or unreadable, setting without a value, unusable block size, negative tail, program
    // or choice index out of range, unusable state file, unknown option, missing output, output
    // folder that does not exist, and output the same as input.
    const juce::StringArray cases[] = {
        { path ("missing.wav"), out },
        { path ("garbage.wav"), out },
        { "--set", "nope=1", in, out },
        { "--set", "siz=100", in, out },
        { "--set", "siz=abc", in, out },
        { "--set", "mode=Chorus", in, out },
        { "--set", "noise=maybe", in, out },
        { "--set", "siz", in, out },
        { "--block", "0", in, out },
        { "--block", "x", in, out },
        { "--tail", "-1", in, out },
        { "--program", "999", in, out },
        { "--set", "character=5", in, out },
        { "--set", "algorithm=11", in, out },
        { "--state", path ("garbage.state"), in, out },
        { "--state", path ("missing.state"), in, out },
        { "--state", path ("deep.state"), in, out },
        { "--state", path ("deep-text.state"), in, out },
        { "--state", path ("deep-attribute.state"), in, out },
        { "--state", path ("deep-comment.state"), in, out },
        { "--state", path ("truncated.state"), in, out },
        { "--frobnicate", in, out },
        { in },
        { in, path ("no/such/folder/out.wav") },
        { in, in },
    };
    for (const auto& args : cases)
    {
        const auto r = run (args);
        // Every user error ends with exit code 2 and exactly one line of output starting with the
        // tool's error prefix.
        EXPECT_EQ (r.exitCode, 2) << args.joinIntoString (" ");
        EXPECT_TRUE (r.output.startsWith ("velmora-render: error: ")) << r.output;
        EXPECT_EQ (r.output.trim().indexOfChar ('\n'), -1) << r.output;
        // out.wav must be absent after every failing case, so a failed run leaves no partial
        // output behind.
        EXPECT_FALSE (dir.getChildFile ("out.wav").exists()) << args.joinIntoString (" ");
        // A state file that exists but cannot be restored is named as such.
        const int stateAt = args.indexOf ("--state");
        // Only state files that exist are checked for this wording; missing.state is skipped
        // because it does not exist.
        if (stateAt >= 0 && juce::File (args[stateAt + 1]).existsAsFile())
        {
            EXPECT_TRUE (r.output.contains ("not a saved plug-in state")) << r.output;
        }
    }
    // No temporary leftovers either.
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFiles, "*.part*"), 0);
}

TEST_F (Renderer, ProgramOptionSaysWhatIsWrong)
{
    // 50 is one past the last program of 0 to 49 and -1 one below the first; the message must
    // repeat the number given.
    const struct
    {
        const char* number;
        const char* message;
    } cases[] = {
        { "999", "program 999 does not exist" },
        { "-1", "program -1 does not exist" },
        { "50", "program 50 does not exist" },
    };
    for (const auto& c : cases)
    {
        const auto r = run ({ "--program", c.number, path ("in.wav"), path ("out.wav") });
        EXPECT_EQ (r.exitCode, 2) << c.number;
        EXPECT_TRUE (r.output.contains (c.message)) << r.output;
        EXPECT_FALSE (dir.getChildFile ("out.wav").exists()) << c.number;
    }
}

TEST_F (Renderer, ChoicesAreSetByTheirNamesBeforeTheirIndices)
{
    // "224" is the second character and "10" the last algorithm, so a name made of digits must
    // win over the index it also reads as; a number that names no choice is an index from 0.
    const struct
    {
        const char* setting;
        const char* id;
        const char* shown;
    } cases[] = {
        { "character=224", "character", "224" },  { "character=480L", "character", "480L" },
        { "character=1", "character", "224" },    { "algorithm=10", "algorithm", "10" },
        { "algorithm=1", "algorithm", "1" },       { "algorithm=0", "algorithm", "1" },
        { "mode=ambience", "mode", "Ambience" },   { "mode=2", "mode", "Ambience" },
    };
    for (const auto& c : cases)
    {
        // Setting a choice and listing parameters needs no audio; the line for the id ends with
        // the choice's shown name.
        const auto r = run ({ "--set", c.setting, "--list-params" });
        ASSERT_EQ (r.exitCode, 0) << c.setting << ": " << r.output;
        juce::StringArray lines;
        lines.addLines (r.output);
        juce::String shown;
        for (const auto& line : lines)
            if (line.startsWith (juce::String (c.id) + "\t"))
                shown = line.fromLastOccurrenceOf ("\t", false, false);
        EXPECT_EQ (shown, c.shown) << c.setting;
    }
}

TEST_F (Renderer, EveryProgramRendersFiniteAudioAndTheReverbProgramsSound)
{
    // The input's clicks end after 0.1 s; from 10 ms later on, what comes out is the reverb's tail.
    constexpr int inputLength = 4800, tailStart = inputLength + 480;
    for (int n = 0; n < HalcyraProcessor::kNumPrograms; ++n)
    {
        const auto out = dir.getChildFile ("program-" + juce::String (n) + ".wav");
        const auto r = run ({ "--quiet", "--float", "--tail", "1", "--program", juce::String (n), path ("in.wav"),
                              out.getFullPathName() });
        ASSERT_EQ (r.exitCode, 0) << n << ": " << r.output;
        const auto audio = readAll (out);
        // A 1 s tail at 48 kHz adds 48000 samples, 52800 in all.
        ASSERT_EQ (audio.getNumSamples(), inputLength + 48000) << n;
        EXPECT_TRUE (allFinite (audio)) << n;
        // Programs 0..39 take their wet signal from the reverb tank (the rest from the delay and
        // effects engines): their tail must be heard.
        if (n < 40)
        {
            float peak = 0.0f;
            for (int c = 0; c < 2; ++c)
                peak = std::max (peak, audio.getMagnitude (c, tailStart, audio.getNumSamples() - tailStart));
            // 1e-4 is -80 dB below full scale.
            EXPECT_GT (peak, 1.0e-4f) << "program " << n << " has no reverb tail";
        }
        // Each output is deleted once checked, so only one rendered file is on disk at a time.
        out.deleteFile();
    }
}

TEST_F (Renderer, ProgramStateAndSettingsApplyInThatOrder)
{
    // A state whose reverb time, size and mix differ from program 3's (1.74 s, 25 m; the programs
    // leave the mix alone).
    auto r = run ({ "--quiet", "--tail", "0", "--program", "0", "--set", "rtm=5", "--set", "siz=10", "--set", "mix=12",
                    "--save-state", path ("s.state"), path ("in.wav"), path ("out.wav") });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    const auto s = path ("s.state");
    const struct
    {
        juce::StringArray options;
        double rtm, siz, mix;
        int program;
    } cases[] = {
        { { "--program", "3" }, 1.74, 25.0, 50.0, 3 },
        { { "--program", "3", "--set", "rtm=5" }, 5.0, 25.0, 50.0, 3 },
        // Settings come after the program wherever they stand on the command line.
        { { "--set", "rtm=5", "--program", "3" }, 5.0, 25.0, 50.0, 3 },
        // The state alone, then with a program on top: the program replaces what it sets only.
        { { "--state", s }, 5.0, 10.0, 12.0, 0 },
        { { "--state", s, "--program", "3" }, 1.74, 25.0, 12.0, 3 },
        { { "--program", "3", "--state", s }, 1.74, 25.0, 12.0, 3 },
        { { "--state", s, "--program", "3", "--set", "siz=40" }, 1.74, 40.0, 12.0, 3 },
    };
    for (const auto& c : cases)
    {
        auto args = c.options;
        // The common options go after each case's own, so only the order of the case options
        // varies between runs.
        args.addArray ({ "--quiet", "--tail", "0", "--save-state", path ("after.state"), path ("in.wav"), path ("out.wav") });
        r = run (args);
        const auto label = c.options.joinIntoString (" ");
        ASSERT_EQ (r.exitCode, 0) << label << ": " << r.output;
        // after.state is written again by every case; values.at throws if a parameter is missing.
        const auto after = readState (dir.getChildFile ("after.state"));
        EXPECT_EQ (after.program, c.program) << label;
        EXPECT_NEAR (after.values.at ("rtm"), c.rtm, 1e-5) << label;
        EXPECT_NEAR (after.values.at ("siz"), c.siz, 1e-5) << label;
        EXPECT_NEAR (after.values.at ("mix"), c.mix, 1e-5) << label;
    }
}

TEST_F (Renderer, ASavedStateRendersBitForBitTheSame)
{
    // Settings away from every default, system noise included (its generators start from fixed
    // seeds), on Machine B with values of its own.
    const juce::StringArray settings[] = {
        { "--program", "12", "--set", "solo=off", "--set", "mix=30", "--set", "noise=on" },
        { "--program", "7", "--set", "machineAB=B", "--set", "rtm=3.5", "--set", "inGainL=-3" },
    };
    for (const auto& options : settings)
    {
        auto args = options;
        // The first run renders a.wav and saves the state it used; the second restores only that
        // state and must give the same audio and the same state bytes.
        args.addArray ({ "--quiet", "--float", "--tail", "0.5", "--save-state", path ("s.state"), path ("in.wav"), path ("a.wav") });
        auto r = run (args);
        const auto label = options.joinIntoString (" ");
        ASSERT_EQ (r.exitCode, 0) << label << ": " << r.output;
        r = run ({ "--quiet", "--float", "--tail", "0.5", "--state", path ("s.state"), "--save-state", path ("again.state"),
                   path ("in.wav"), path ("b.wav") });
        ASSERT_EQ (r.exitCode, 0) << label << ": " << r.output;

        const auto a = readAll (dir.getChildFile ("a.wav"));
        // The magnitude is taken over all channels; audio above 1e-3 keeps two silent files from
        // passing as identical.
        EXPECT_GT (a.getMagnitude (0, a.getNumSamples()), 1.0e-3f) << label;
        EXPECT_TRUE (bitIdentical (a, readAll (dir.getChildFile ("b.wav")))) << label;
        // Restoring and saving again changes nothing.
        juce::MemoryBlock first, second;
        dir.getChildFile ("s.state").loadFileAsData (first);
        dir.getChildFile ("again.state").loadFileAsData (second);
        // MemoryBlock equality compares the size and every byte.
        EXPECT_EQ (first, second) << label;
    }
}

TEST_F (Renderer, MachineSettingsApplyInTheOrderGiven)
{
    // Both machines start on program 0 (reverb time 2.19 s). A value set after switching to
    // Machine B lands on B; one set before stays on A; switching back finds A as it was.
    const struct
    {
        juce::StringArray options;
        int machine;
        double rtm;
    } cases[] = {
        { { "--set", "machineAB=B" }, 1, 2.19 },
        { { "--set", "machineAB=B", "--set", "rtm=4" }, 1, 4.0 },
        { { "--set", "rtm=4", "--set", "machineAB=B" }, 1, 2.19 },
        { { "--set", "machineAB=B", "--set", "rtm=4", "--set", "machineAB=A" }, 0, 2.19 },
    };
    for (const auto& c : cases)
    {
        auto args = c.options;
        args.addArray ({ "--quiet", "--tail", "0", "--save-state", path ("s.state"), path ("in.wav"), path ("out.wav") });
        const auto r = run (args);
        const auto label = c.options.joinIntoString (" ");
        ASSERT_EQ (r.exitCode, 0) << label << ": " << r.output;
        // The saved rtm is the active machine's: after switching back to A the last case reads
        // 2.19, not the 4 set on B.
        const auto state = readState (dir.getChildFile ("s.state"));
        EXPECT_EQ (state.activeMachine, c.machine) << label;
        EXPECT_NEAR (state.values.at ("rtm"), c.rtm, 1e-5) << label;
    }
}
