// velmora-snapshot: draws the real editor headless into a PNG file.
#include "../render/ParameterSetter.h"

#include "editor/EditorSizeMemory.h"
#include "editor/HalcyraEditor.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace
{
// Exit status 2 is for bad command lines, 1 for failing to write the image.
constexpr int kUsageError = 2;
constexpr int kFailure = 1;

int fail (const juce::String& message, int status = kUsageError)
{
    std::fprintf (stderr, "velmora-snapshot: error: %s\n", message.toRawUTF8());
    return status;
}

juce::String usage()
{
    return "Usage: velmora-snapshot [options] OUT.png\n"
           "Draws the plug-in's editor into a PNG file, without a window.\n"
           "options:\n"
           "  --width W           window width in pixels, 300 to 1200 (default 600); height follows\n"
           "  --scale S           panel scale, 0.5 to 2 (instead of --width)\n"
           "  --program N         load factory program N first\n"
           "  --set ID=VALUE      set a parameter after the program, as velmora-render does; repeatable\n"
           "  --setup             draw the setup panel open\n"
           "  --help              show this text\n"
           "  --version           show the version (" JucePlugin_VersionString ")\n";
}

struct Options
{
    juce::String outputPath;
    std::optional<int> width;
    std::optional<double> scale;
    std::optional<int> program;
    juce::StringArray settings;
    bool setup = false;
    bool help = false;
    bool version = false;
};

// The character check turns away words such as "inf" or "nan" before parsing, and isfinite turns
// away overflow such as "1e999", which passes the check.
bool parseNumber (const juce::String& text, double& out)
{
    const auto t = text.trim();
    if (t.isEmpty() || ! t.containsOnly ("0123456789.-+eE"))
        return false;
    out = t.getDoubleValue();
    return std::isfinite (out);
}

juce::String parse (const juce::StringArray& args, Options& o)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        // Takes the next argument as this option's value and advances i past it, so "--set
        // --setup" stores "--setup" as a setting; an option in last place has no value and is an
        // error.
        auto value = [&] (juce::String& v) -> juce::String {
            if (i + 1 >= args.size())
                return "option " + a + " needs a value";
            v = args[++i];
            return {};
        };
        juce::String v;
        double d = 0.0;
        if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--version")
            o.version = true;
        else if (a == "--setup")
            o.setup = true;
        else if (a == "--width" || a == "--scale" || a == "--program")
        {
            if (auto e = value (v); e.isNotEmpty())
                return e;
            if (! parseNumber (v, d))
                return a + " expects a number, got '" + v + "'";
            if (a == "--width")
            {
                // Rejects fractions such as "600.5" as well as widths outside the editor's limits.
                if (d != std::floor (d) || d < HalcyraEditor::kMinWidth || d > HalcyraEditor::kMaxWidth)
                    return "--width expects a whole number from 300 to 1200, got '" + v + "'";
                o.width = (int) d;
            }
            else if (a == "--scale")
            {
                if (d < 0.5 || d > 2.0)
                    return "--scale expects 0.5 to 2, got '" + v + "'";
                o.scale = d;
            }
            else
            {
                if (d != std::floor (d) || d < 0 || d >= HalcyraProcessor::kNumPrograms)
                    return "program " + v + " does not exist (0 to 49)";
                o.program = (int) d;
            }
        }
        else if (a == "--set")
        {
            if (auto e = value (v); e.isNotEmpty())
                return e;
            o.settings.add (v);
        }
        else if (a.startsWith ("-"))
            return "unknown option '" + a + "' (see --help)";
        else if (o.outputPath.isEmpty())
            o.outputPath = a;
        else
            return "expected one output file (see --help)";
    }
    // Help and version skip the output and width-versus-scale checks, though an error met earlier
    // in the loop still stops the run.
    if (o.help || o.version)
        return {};
    if (o.width.has_value() && o.scale.has_value())
        return "give --width or --scale, not both";
    if (o.outputPath.isEmpty())
        return "expected an output file (see --help)";
    return {};
}
} // namespace

int main (int argc, char* argv[])
{
    // The editor remembers its window size per user; a snapshot at some size must not change
    // what the user's plug-in windows open at, so this process gets a home of its own.
    const auto home = juce::File::createTempFile ("velmora-snapshot-home");
    // createTempFile gives a fresh name; a folder is made at that path to serve as HOME.
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    struct RemoveHome
    {
        juce::File folder;
        // removeHome is declared before juceRuntime, so this runs after JUCE has shut down; the
        // settings are marked as not needing a save before the folder is deleted.
        ~RemoveHome()
        {
            zv::uiSettings().setNeedsToBeSaved (false);
            folder.deleteRecursively();
        }
    } removeHome { home };

    // The GUI runtime must exist before the editor and its images can be made.
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    Options options;
    if (auto error = parse (args, options); error.isNotEmpty())
        return fail (error);
    if (options.help)
    {
        std::printf ("%s", usage().toRawUTF8());
        return 0;
    }
    if (options.version)
    {
        std::printf ("velmora-snapshot %s\n", JucePlugin_VersionString);
        return 0;
    }

    auto processor = std::make_unique<HalcyraProcessor>();
    if (options.program.has_value())
        processor->setCurrentProgram (*options.program);
    for (const auto& setting : options.settings)
    {
        if (auto error = applySetting (*processor, setting); error.isNotEmpty())
            return fail (error);
        // This process never runs the message loop, so each setting's pending update is handled at
        // once, before the next setting and before the editor reads the processor.
        processor->handleUpdateNowIfNeeded();
    }

    // Panel units to pixels: the editor keeps the panel's ratio, so a width fixes the height.
    const double scale = options.scale.value_or (options.width.has_value() ? *options.width / 600.0 : 1.0);
    const int width = juce::roundToInt (HalcyraEditor::kDesignWidth * scale);
    const int height = juce::roundToInt (HalcyraEditor::kDesignHeight * scale);
    // The editor is declared after the processor, so it is destroyed first, and it is reset
    // explicitly once its image is taken.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    editor->setSize (width, height);
    // One poll of the processor, as the editor's timer makes 33 ms after it opens: the display
    // then shows the program, bank and fader values.
    if (auto* halcyra = dynamic_cast<HalcyraEditor*> (editor.get()))
    {
        // The setup panel is opened before the poll so the drawn display reflects it.
        if (options.setup)
            halcyra->toggleSetupPanel();
        halcyra->timerCallback();
    }
    // A scale of 1 makes the image exactly width by height pixels.
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    editor.reset();

    // A relative output path is taken from the current working directory.
    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (options.outputPath);
    if (! target.getParentDirectory().isDirectory())
        return fail ("no folder for " + target.getFullPathName());
    // The image goes first to a hidden ".NAME.part" beside the target, in the same folder as the
    // file it will replace.
    const auto temporary = target.getSiblingFile ("." + target.getFileName() + ".part");
    {
        juce::FileOutputStream stream (temporary);
        juce::PNGImageFormat png;
        // The position reset and truncate clear out any bytes left in an old .part file before the
        // PNG is written; the stream closes at the end of this block, before the move.
        if (! stream.openedOk() || ! stream.setPosition (0) || ! stream.truncate().wasOk() || ! png.writeImageToStream (image, stream))
        {
            temporary.deleteFile();
            return fail ("cannot write " + target.getFullPathName(), kFailure);
        }
    }
    // moveFileTo replaces any existing target with the finished image; if it fails, the .part file
    // is removed.
    if (! temporary.moveFileTo (target))
    {
        temporary.deleteFile();
        return fail ("cannot write " + target.getFullPathName(), kFailure);
    }
    return 0;
}
