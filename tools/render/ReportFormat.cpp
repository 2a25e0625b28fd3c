/*
 * Formats a decay analysis and a header describing the run into the report, either as JSON or as
 * aligned plain text. The title from reportTitle is shared with the picture, and both formats
 * state the method, the fit range and the impulse response's length from the same constants. A
 * band without a T60 figure gets a null value and a note in JSON, and "n/a" with the reason in
 * text.
 */
#include "ReportFormat.h"

#include "ImpulseResponse.h"

#include <cmath>

namespace decayreport
{
namespace
{
juce::String methodText()
{
    // Built from the fit and floor constants, so the text stays in step with the analysis.
    return "octave band-pass (sixth-order Butterworth band edges), Schroeder backward integration, "
           "least-squares line from "
           + juce::String ((int) kFitStartDb) + " to " + juce::String ((int) kFitEndDb) + " dB extrapolated to -60 dB";
}

juce::String lengthText (const DecayAnalysis& analysis, const ReportHeader& header)
{
    // The length is given to two decimals, followed by whether the tail died away or was cut off
    // at the maximum length.
    return juce::String (analysis.lengthSeconds, 2) + " s, "
           + (header.reachedFloor
                  ? "rendered until the tail lay " + juce::String ((int) kTailFloorDb) + " dB down"
                  : "cut off at " + juce::String ((int) kMaxImpulseSeconds) + " s before the tail died away");
}

double roundedToMilliseconds (double seconds)
{
    // Rounds to the nearest millisecond, e.g. 1.23456 s gives 1.235.
    return std::round (seconds * 1000.0) / 1000.0;
}
} // namespace

juce::String reportTitle (const ReportHeader& header)
{
    juce::String title = "Program " + juce::String (header.program);
    if (header.programName.isNotEmpty())
        title << " (" << header.programName << ")";
    if (header.stateFile.isNotEmpty())
        title << ", state " << header.stateFile;
    // Settings are joined by single spaces in the order given.
    if (! header.settings.isEmpty())
        title << ", " << header.settings.joinIntoString (" ");
    return title;
}

juce::String reportAsJson (const DecayAnalysis& analysis, const ReportHeader& header)
{
    // The unique_ptr owns the object until release hands it to a var, which then holds it by
    // reference count.
    auto root = std::make_unique<juce::DynamicObject>();
    root->setProperty ("program", header.program);
    root->setProperty ("programName", header.programName);
    // The state key appears only when a state was restored.
    if (header.stateFile.isNotEmpty())
        root->setProperty ("state", header.stateFile);
    juce::Array<juce::var> settings;
    for (const auto& s : header.settings)
        settings.add (s);
    root->setProperty ("settings", settings);
    root->setProperty ("signal", header.signal);
    root->setProperty ("sampleRate", analysis.sampleRate);
    root->setProperty ("impulseResponseSeconds", roundedToMilliseconds (analysis.lengthSeconds));
    root->setProperty ("tailDiedAway", header.reachedFloor);
    root->setProperty ("method", methodText());
    root->setProperty ("fitRangeDb", juce::Array<juce::var> { kFitStartDb, kFitEndDb });

    juce::Array<juce::var> bands;
    for (const auto& band : analysis.bands)
    {
        auto b = std::make_unique<juce::DynamicObject>();
        b->setProperty ("centreHz", band.centreHz);
        b->setProperty ("t60Seconds",
                        band.t60Seconds ? juce::var (roundedToMilliseconds (*band.t60Seconds)) : juce::var());
        // Rounded to hundredths of a decibel.
        b->setProperty ("fitDeviationDb", std::round (band.fitDeviationDb * 100.0) / 100.0);
        if (! band.t60Seconds)
            b->setProperty ("note", band.whyNoFigure);
        // release passes ownership into the var added to the array.
        bands.add (b.release());
    }
    root->setProperty ("bands", bands);
    // JSON::toString has no trailing newline, so one is added to end the file's last line.
    return juce::JSON::toString (juce::var (root.release())) + "\n";
}

juce::String reportAsText (const DecayAnalysis& analysis, const ReportHeader& header)
{
    juce::String text;
    text << "Decay report: " << reportTitle (header) << "\n"
         << "Signal: " << header.signal << "\n"
         << "Impulse response: " << juce::String (juce::roundToInt (analysis.sampleRate)) << " Hz, "
         << lengthText (analysis, header) << "\n"
         << "Method: " << methodText() << "\n\n"
         << "Band      T60\n";
    for (const auto& band : analysis.bands)
    {
        // Padding to 10 columns lines the figures up under "T60" in the header row.
        text << bandName (band.centreHz).paddedRight (' ', 10);
        if (band.t60Seconds)
            text << juce::String (*band.t60Seconds, 2) << " s\n";
        else
            text << "n/a (" << band.whyNoFigure << ")\n";
    }
    return text;
}
} // namespace decayreport
