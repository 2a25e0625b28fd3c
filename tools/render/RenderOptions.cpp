/*
 * Turns the command-line arguments into a RenderOptions and checks them before any audio is
 * touched. One pass reads options and paths in order; value options take the next argument and
 * check their range at once, so the first bad argument ends parsing with a message. Afterwards a
 * missing --jobs becomes the core count, and the combination rules run: help or version skips
 * them, listings take no paths or report, and otherwise a report alone or at least two paths are
 * required. Numbers go through two strict parsers that reject trailing text, non-finite values and
 * fractions where whole numbers are expected.
 */
#include "RenderOptions.h"

#include <cmath>
#include <thread>

namespace
{
// Strict number parsing: the whole text must be a number.
bool parseDouble (const juce::String& text, double& out)
{
    // Surrounding spaces are dropped, so " 12 " parses, while empty or blank text fails.
    const auto t = text.trim();
    if (t.isEmpty())
        return false;
    const auto utf8 = t.toStdString();
    char* end = nullptr;
    out = std::strtod (utf8.c_str(), &end);
    // strtod stops at the first character it cannot use, so "12abc" leaves end on 'a' and fails;
    // "inf" and "nan" fail the finiteness check.
    return end != nullptr && *end == '\0' && std::isfinite (out);
}

bool parseInt (const juce::String& text, int& out)
{
    double d = 0.0;
    // Goes through the double parser, so "3.0" and "1e3" are accepted as 3 and 1000 while "2.5" is
    // refused; the 1e9 bound keeps the cast to int in range.
    if (! parseDouble (text, d) || d != std::floor (d) || std::abs (d) > 1.0e9)
        return false;
    out = (int) d;
    return true;
}
} // namespace

juce::String renderUsage()
{
    return "Usage: velmora-render [options] IN OUT.wav\n"
           "  or:  velmora-render [options] IN1 IN2 ... OUTDIR\n"
           "  or:  velmora-render [options] INDIR OUTDIR\n"
           "  or:  velmora-render [options] --report FILE\n"
           "  or:  velmora-render --list-params | --list-programs\n"
           "Renders audio (WAV or AIFF, mono or stereo) through the plug-in into stereo WAV files,\n"
           "with the reverb tail appended.\n"
           "Two paths render one file into one file, unless the first is a folder or the second\n"
           "is a folder or ends in '/'. Then, as with more than two paths, it is a batch: every\n"
           "input (a file, or the WAV/AIFF files directly in a folder, by name) is rendered into the\n"
           "output folder (made if missing) under its name with .wav; two inputs whose names differ\n"
           "only in the extension are an error. All inputs are checked before the first render; each\n"
           "file appears only once complete, and Ctrl-C stops a batch without leaving a partial file.\n"
           "options:\n"
           "  --set ID=VALUE      set a parameter (value in its own units, or text the parameter reads,\n"
           "                      e.g. hfc=3.4kHz, mode=Ambience, noise=on); repeatable. A choice\n"
           "                      takes its name (character=224, algorithm=10) or else its index\n"
           "                      from 0; an exact name wins over an index\n"
           "  --program N         load factory program N before the settings are applied\n"
           "  --state FILE        restore a saved plug-in state\n"
           "  --save-state FILE   write the plug-in state after all settings are applied\n"
           "  --tail S            tail length in seconds (default: the plug-in's reported tail)\n"
           "  --block N           block size in samples, 1 to 65536 (default 512)\n"
           "  --jobs N            files rendered at once in a batch, 1 to 64 (default: the number of\n"
           "                      cores); the output is the same whatever N is\n"
           "  --report FILE       measure the impulse response of the settings (wet signal only,\n"
           "                      system noise off; at the first input's rate, else 48 kHz) and write\n"
           "                      the 60 dB decay time of the octave bands 125 Hz to 8 kHz (Schroeder\n"
           "                      curve, fitted from -5 to -25 dB) to FILE, as JSON if it ends in\n"
           "                      .json, else as text; and a 1200x900 PNG of the decay curves and\n"
           "                      the magnitude response beside it (FILE with the extension .png).\n"
           "                      Without paths, only the report is made\n"
           "  --float             write 32-bit float (default 24-bit integer)\n"
           "  --list-params       list every parameter: id, name, range, default, current text\n"
           "  --list-programs     list the factory programs: number, bank, name\n"
           "  --quiet             print nothing but errors\n"
           "  --help              show this text\n"
           "  --version           show the version (" JucePlugin_VersionString ")\n";
}

juce::String parseRenderOptions (const juce::StringArray& args, RenderOptions& o)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        // Takes the next argument whatever it starts with, e.g. --state --quiet reads a state file
        // named "--quiet", and advances i so the loop skips it; a value option given last is an
        // error.
        auto needValue = [&] (juce::String& value) -> juce::String {
            if (i + 1 >= args.size())
                return "option " + a + " needs a value";
            value = args[++i];
            return {};
        };
        juce::String value;

        // Flags may repeat harmlessly; a repeated value option keeps its last value, except --set,
        // which accumulates.
        if (a == "--help" || a == "-h")
            o.showHelp = true;
        else if (a == "--version")
            o.showVersion = true;
        else if (a == "--quiet" || a == "-q")
            o.quiet = true;
        else if (a == "--float")
            o.floatOutput = true;
        else if (a == "--list-params")
            o.listParams = true;
        else if (a == "--list-programs")
            o.listPrograms = true;
        else if (a == "--set")
        {
            if (auto e = needValue (value); e.isNotEmpty())
                return e;
            // "=5" is refused for its empty id, but "gain=" passes here and is left to
            // applySetting.
            if (! value.containsChar ('=') || value.upToFirstOccurrenceOf ("=", false, false).trim().isEmpty())
                return "--set expects ID=VALUE, got '" + value + "'";
            o.settings.add (value);
        }
        else if (a == "--program")
        {
            if (auto e = needValue (value); e.isNotEmpty())
                return e;
            int n = 0;
            if (! parseInt (value, n))
                return "--program expects a whole number, got '" + value + "'";
            o.program = n;
        }
        else if (a == "--state")
        {
            if (auto e = needValue (o.stateIn); e.isNotEmpty())
                return e;
        }
        else if (a == "--save-state")
        {
            if (auto e = needValue (o.stateOut); e.isNotEmpty())
                return e;
        }
        else if (a == "--tail")
        {
            if (auto e = needValue (value); e.isNotEmpty())
                return e;
            double s = 0.0;
            // 0 is allowed and gives no tail; values above an hour are refused.
            if (! parseDouble (value, s) || s < 0.0 || s > 3600.0)
                return "--tail expects seconds from 0 to 3600, got '" + value + "'";
            o.tailSeconds = s;
        }
        else if (a == "--block")
        {
            if (auto e = needValue (value); e.isNotEmpty())
                return e;
            int n = 0;
            if (! parseInt (value, n) || n < 1 || n > 65536)
                return "--block expects a whole number from 1 to 65536, got '" + value + "'";
            o.blockSize = n;
        }
        else if (a == "--jobs")
        {
            if (auto e = needValue (value); e.isNotEmpty())
                return e;
            int n = 0;
            if (! parseInt (value, n) || n < 1 || n > RenderOptions::kMaxJobs)
                return "--jobs expects a whole number from 1 to " + juce::String (RenderOptions::kMaxJobs) + ", got '"
                       + value + "'";
            o.jobs = n;
        }
        else if (a == "--report")
        {
            if (auto e = needValue (o.reportPath); e.isNotEmpty())
                return e;
            // An empty name is refused because an empty reportPath means "no report" everywhere
            // else.
            if (o.reportPath.isEmpty())
                return "--report expects a file name";
        }
        else if (a.startsWith ("-") && a.length() > 1)
            return "unknown option '" + a + "' (see --help)";
        else
            o.paths.add (a);
    }

    // hardware_concurrency can return 0, which jlimit raises to 1; 128 cores are capped at 64.
    if (o.jobs == 0)
        o.jobs = juce::jlimit (1, RenderOptions::kMaxJobs, (int) std::thread::hardware_concurrency());
    // Help and version succeed whatever else was given, so "--help x" does not complain about
    // paths.
    if (o.showHelp || o.showVersion)
        return {};
    if (o.listParams || o.listPrograms)
    {
        if (o.reportPath.isNotEmpty())
            return "listing options make no report";
        return o.paths.isEmpty() ? juce::String() : "listing options take no files";
    }
    // A report with no paths is a complete request.
    if (o.paths.isEmpty() && o.reportPath.isNotEmpty())
        return {};
    // A single path could be neither a one-file render nor a batch.
    if (o.paths.size() < 2)
        return "expected an input and an output file (see --help)";
    return {};
}
