/*
 * Builds the factory-programs page from the programs themselves and a CPU table given as text. The
 * table is first parsed into instruction counts by program number. Each named program is then
 * loaded into its own processor to read its main settings as displayed. A separate processor
 * renders its wet impulse response and measures T60 in three octave bands. Rows are grouped under
 * a heading each time the bank changes, and a program missing from the CPU table aborts the whole
 * page.
 */
#include "ProgramsPage.h"

#include "processor/HalcyraProcessor.h"
#include "processor/ParameterIds.h"
#include "render/DecayReport.h"
#include "render/ImpulseResponse.h"

#include <map>
#include <memory>

namespace
{
// 48 kHz, the rate the page text says the decay was measured at.
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
// The octave bands shown, as indices of decayreport::kBandCentresHz (500 Hz, 1 kHz, 4 kHz).
constexpr int kShownBands[] = { 2, 3, 5 };

// Instructions per frame by program number, from the rows "| # | name | engine | count | ... |".
std::map<int, juce::String> instructionsByProgram (const juce::String& cpuTable)
{
    // Splitting a row on '|' makes cell 0 the empty text before the leading pipe, so cell 1 is the
    // # column and cell 4 the count.
    std::map<int, juce::String> counts;
    for (const auto& line : juce::StringArray::fromLines (cpuTable))
    {
        juce::StringArray cells;
        cells.addTokens (line, "|", "");
        // Header and separator rows fail the digits-only test, and the empty test rejects blank
        // first cells that would pass it.
        if (cells.size() < 6 || ! cells[1].trim().containsOnly ("0123456789") || cells[1].trim().isEmpty())
            continue;
        // The count is kept as text, exactly as the table shows it. A repeated program number
        // keeps its last row.
        counts[cells[1].trim().getIntValue()] = cells[4].trim();
    }
    return counts;
}

juce::String text (HalcyraProcessor& p, const char* id)
{
    // The current value as the display shows it, trimmed for a table cell.
    return p.apvts.getParameter (id)->getCurrentValueAsText().trim();
}

// Levels at or below this are no feedback.
constexpr float kNoFeedbackDb = -59.5f;

// A level at or below -59.5 reads as "no feedback"; above it, the level and the delay are both
// shown.
juce::String feedback (HalcyraProcessor& p)
{
    if (p.apvts.getRawParameterValue ("fxFbl")->load() <= kNoFeedbackDb)
        return "no feedback";
    return "feedback " + text (p, "fxFbl") + " at " + text (p, "fxFbd");
}

// What the program sets on the controls that shape its sound most.
juce::String mainSettings (HalcyraProcessor& p, bool effects)
{
    // Effects programs are described by their voice controls and reverbs by their tank controls.
    if (effects)
        return text (p, "fxNum") + " voices, length " + text (p, "fxLng") + ", wander " + text (p, "fxWan") + ", spin "
               + text (p, "fxSpn") + ", " + feedback (p);
    return text (p, pid::mode) + ", " + text (p, pid::character) + "; reverb time " + text (p, "rtm") + ", size "
           + text (p, "siz") + ", pre-delay " + text (p, "pdl") + ", bass " + text (p, "bas") + " below "
           + text (p, "xov") + ", HF cutoff " + text (p, "hfc") + ", RT HF cutoff " + text (p, "rtc");
}

// T60 of the shown bands of the program's wet impulse response; "echoes" where a band has none.
juce::StringArray measuredDecay (int program)
{
    // A fresh processor per program, so no state from an earlier render reaches this measurement.
    HalcyraProcessor p;
    p.setCurrentProgram (program);
    // Wet solo isolates the reverb, and turning system noise off keeps the noise floor out of the
    // decay.
    p.apvts.getParameter (pid::solo)->setValueNotifyingHost (1.0f);
    p.apvts.getParameter (pid::noise)->setValueNotifyingHost (0.0f);
    // The channel layout and rate are set before prepareToPlay, which uses them.
    p.setPlayConfigDetails (2, 2, kRate, kBlock);
    p.prepareToPlay (kRate, kBlock);
    const auto ir = decayreport::renderImpulseResponse (p, kRate, kBlock);
    p.releaseResources();
    const auto analysis = decayreport::analyseDecay (ir.samples, kRate);
    juce::StringArray cells;
    for (int band : kShownBands)
    {
        const auto& t60 = analysis.bands[(size_t) band].t60Seconds;
        // An absent T60 becomes "echoes"; otherwise two decimals, so 1.234 s is shown as "1.23 s".
        cells.add (t60.has_value() ? juce::String (*t60, 2) + " s" : juce::String ("echoes"));
    }
    return cells;
}
} // namespace

juce::String programsPage (const juce::String& cpuTable, juce::String& error)
{
    // The table is parsed once, before any program is loaded.
    const auto counts = instructionsByProgram (cpuTable);
    juce::String out;
    out << "# Factory programs\n\n"
        << "The 50 factory programs by bank: the engine, the main settings each program writes (as the\n"
        << "display shows them), the reverb time measured on its wet impulse response at 48 kHz in three\n"
        << "octave bands (as `velmora-render --program N --report` measures it; \"echoes\" where a band\n"
        << "decays in separate steps and has no single rate) and its cost in instructions per stereo frame\n"
        << "from the [CPU table](cpu-table.md).\n\n"
        << "This page is written by `velmora-docs programs` from the programs themselves; a test keeps it\n"
        << "in step.\n";
    // Used only for program and bank names; each program's settings come from its own processor
    // below.
    auto scratch = std::make_unique<HalcyraProcessor>();
    juce::String bank;
    for (int i = 0; i < scratch->getNumPrograms(); ++i)
    {
        const auto name = scratch->getProgramName (i);
        // Unnamed program slots get no row and need no CPU-table entry.
        if (name.isEmpty())
            continue;
        // A heading is written whenever the bank differs from the previous named program's, so a
        // bank that recurs later gets a second heading.
        if (scratch->getBankName (i) != bank)
        {
            bank = scratch->getBankName (i);
            out << "\n## " << bank << "\n\n"
                << "| # | Program | Engine | Main settings | T60 500 Hz | T60 1 kHz | T60 4 kHz | Instructions / frame |\n"
                << "|---:|---|---|---|---:|---:|---:|---:|\n";
        }
        const auto found = counts.find (i);
        if (found == counts.end())
        {
            error = "the CPU table has no row for program " + juce::String (i);
            // Returns an empty page with error set, so nothing partial can be written.
            return {};
        }
        auto p = std::make_unique<HalcyraProcessor>();
        p->setCurrentProgram (i);
        // Engine 2 marks an effects program; every other value is treated as a reverb.
        const bool effects = p->programEngine.load() == 2;
        // Renders in its own processor, leaving p's settings untouched for the settings cell.
        const auto decay = measuredDecay (i);
        out << "| " << i << " | " << name << " | " << (effects ? "effects" : "reverb") << " | " << mainSettings (*p, effects)
            << " | " << decay.joinIntoString (" | ") << " | " << found->second << " |\n";
    }
    return out;
}
