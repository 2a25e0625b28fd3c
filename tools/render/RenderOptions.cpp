#include "RenderOptions.h"

#include <cmath>

namespace
{
// Strict number parsing: the whole text must be a number.
bool parseDouble (const juce::String& text, double& out)
{
    const auto t = text.trim();
    if (t.isEmpty())
        return false;
    const auto utf8 = t.toStdString();
    char* end = nullptr;
    out = std::strtod (utf8.c_str(), &end);
    return end != nullptr && *end == '\0' && std::isfinite (out);
}

bool parseInt (const juce::String& text, int& out)
{
    double d = 0.0;
    if (! parseDouble (text, d) || d != std::floor (d) || std::abs (d) > 1.0e9)
        return false;
    out = (int) d;
    return true;
}
} // namespace

juce::String renderUsage()
{
    return "usage: velmora-render [options] IN.wav OUT.wav\n"
           "       velmora-render --list-params | --list-programs\n"
           "Renders IN (WAV or AIFF, mono or stereo) through the plug-in into a stereo WAV file,\n"
           "with the reverb tail appended.\n"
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
           "  --float             write 32-bit float (default 24-bit integer)\n"
           "  --list-params       list every parameter: id, name, range, default, current text\n"
           "  --list-programs     list the factory programs: number, bank, name\n"
           "  --quiet             print nothing but errors\n"
           "  --help              show this text\n";
}

juce::String parseRenderOptions (const juce::StringArray& args, RenderOptions& o)
{
    juce::StringArray positional;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        auto needValue = [&] (juce::String& value) -> juce::String {
            if (i + 1 >= args.size())
                return "option " + a + " needs a value";
            value = args[++i];
            return {};
        };
        juce::String value;

        if (a == "--help" || a == "-h")
            o.showHelp = true;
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
        else if (a.startsWith ("-") && a.length() > 1)
            return "unknown option '" + a + "' (see --help)";
        else
            positional.add (a);
    }

    if (o.showHelp || o.listParams || o.listPrograms)
        return positional.isEmpty() ? juce::String() : "listing options take no files";
    if (positional.size() != 2)
        return "expected an input and an output file (see --help)";
    o.inputPath = positional[0];
    o.outputPath = positional[1];
    return {};
}
