// Writes the reference pages that are made from the code:
//   velmora-docs parameters OUT.md
//   velmora-docs programs OUT.md CPU_TABLE.md
#include "ParameterNotes.h"
#include "ProgramsPage.h"
#include "processor/HalcyraProcessor.h"

#include <cstdio>
#include <memory>

namespace
{
// Prints the message with the tool's prefix and returns exit code 1, so callers can write return
// fail (...).
int fail (const juce::String& message)
{
    std::fprintf (stderr, "velmora-docs: error: %s\n", message.toRawUTF8());
    return 1;
}

// Escapes pipes so a value cannot split a Markdown table cell.
juce::String cell (juce::String text)
{
    return text.replace ("|", "\\|").trim();
}

// Formats with three decimals, then strips trailing zeros and a bare point. 2.500 becomes "2.5"
// and 20.000 becomes "20".
juce::String number (float v)
{
    auto text = juce::String (v, 3);
    // The test for a '.' keeps whole numbers such as "100" from losing their zeros.
    while (text.containsChar ('.') && (text.endsWithChar ('0') || text.endsWithChar ('.')))
        text = text.dropLastCharacters (1);
    return text;
}

// A value and what the display shows for it.
juce::String valueAndText (juce::RangedAudioParameter& p, float normalised)
{
    // Maps the normalised position to the parameter's own units through its range.
    const auto real = p.getNormalisableRange().convertFrom0to1 (normalised);
    const auto text = p.getText (normalised, 64).trim();
    const auto raw = number (real);
    // Adds the display text only where it differs from the number: "2.5" with the text "2.5 s"
    // gives "2.5 (2.5 s)".
    return text == raw ? raw : raw + " (" + text + ")";
}

juce::String parametersPage (juce::AudioProcessor& processor, juce::String& missing)
{
    juce::String out;
    out << "# Parameters\n\n"
        << "Every parameter of Velmora in the order hosts list them, as a host's generic controls show\n"
        << "them (names and numbers). The id is what `velmora-render --set` takes; the range and the default\n"
        << "are in the parameter's own units, with the text the display shows in brackets where it differs.\n"
        << "\"Acts on\" names the engines and reverb modes that hear the parameter.\n\n"
        << "This page is written by `velmora-docs parameters` from the plug-in's parameters; a test keeps it\n"
        << "in step.\n\n"
        << "| # | id | name | range | default | what it does | acts on |\n"
        << "|---:|---|---|---|---|---|---|\n";
    // Counts only ranged parameters, so the # column numbers the rows written, not the host's
    // indices.
    int index = 0;
    for (auto* base : processor.getParameters())
    {
        // Parameters that are not ranged have no range to show and are left off the page.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (base);
        if (p == nullptr)
            continue;
        juce::String range;
        // Choices list every option, booleans show off and on, and everything else shows its two
        // ends.
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p))
            range = choice->choices.joinIntoString (", ");
        else if (dynamic_cast<juce::AudioParameterBool*> (p) != nullptr)
            range = "off, on";
        else
            range = valueAndText (*p, 0.0f) + " … " + valueAndText (*p, 1.0f);
        const bool isFloat = dynamic_cast<juce::AudioParameterFloat*> (p) != nullptr;
        // Only floats show a raw number. Choices and booleans show just the display text of their
        // default.
        const auto defaultText = isFloat ? valueAndText (*p, p->getDefaultValue()) : p->getText (p->getDefaultValue(), 64);
        const auto note = parameterNote (p->getParameterID());
        // Ids without a note are collected, space-separated, and make main fail instead of writing
        // the page.
        if (note.what.isEmpty())
            missing << p->getParameterID() << " ";
        out << "| " << index++ << " | `" << p->getParameterID() << "` | " << cell (p->getName (64)) << " | " << cell (range)
            << " | " << cell (defaultText) << " | " << cell (note.what) << " | " << cell (note.actsOn) << " |\n";
    }
    return out;
}
} // namespace

// Written whole under another name, then moved: never a half-written page.
bool writePage (const char* path, const juce::String& page)
{
    // Relative paths resolve against the current working directory.
    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (path));
    // The temporary file sits beside the target, and overwriteTargetFileWithTemporary moves it
    // into place.
    juce::TemporaryFile temporary (target);
    // If writing the text fails, the && skips the move, so the existing page stays untouched.
    return temporary.getFile().replaceWithText (page, false, false, "\n") && temporary.overwriteTargetFileWithTemporary();
}

constexpr const char* kUsage = "usage: velmora-docs parameters OUT.md | velmora-docs programs OUT.md CPU_TABLE.md";

int main (int argc, char* argv[])
{
    // Keeps the JUCE runtime up for the whole of main, before any processor is built.
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    const juce::String page = argc > 1 ? juce::String (argv[1]) : juce::String();
    juce::String text, error;
    // Each page needs its exact argument count; any other form prints the usage and exits with 1.
    if (page == "parameters" && argc == 3)
    {
        auto processor = std::make_unique<HalcyraProcessor>();
        juce::String missing;
        text = parametersPage (*processor, missing);
        // One missing note fails the run, so the page never carries an empty description.
        if (missing.isNotEmpty())
            error = "no note for: " + missing.trim();
    }
    else if (page == "programs" && argc == 4)
    {
        // Read from the working directory like the output. A missing table stops the run before
        // any page is built.
        const auto table = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[3]));
        if (! table.existsAsFile())
            return fail ("no CPU table at " + table.getFullPathName());
        text = programsPage (table.loadFileAsString(), error);
    }
    else
    {
        return fail (kUsage);
    }
    // Errors are checked before writing, so a failed run leaves the previous page in place.
    if (error.isNotEmpty())
        return fail (error);
    if (! writePage (argv[2], text))
        return fail ("cannot write " + juce::String::fromUTF8 (argv[2]));
    return 0;
}
