#pragma once

// The decay report as JSON or as plain text.
#include "DecayReport.h"

namespace decayreport
{
// What was measured, for the reader of the report.
struct ReportHeader
{
    int program = -1;
    juce::String programName;
    juce::String stateFile;     // empty when no state was restored
    juce::StringArray settings; // "ID=VALUE" as given
    juce::String signal;        // which part of the output was measured
    bool reachedFloor = false;  // the impulse response was rendered until its tail died away
};

// Title line shared by the text report and the picture.
juce::String reportTitle (const ReportHeader& header);

juce::String reportAsJson (const DecayAnalysis& analysis, const ReportHeader& header);
juce::String reportAsText (const DecayAnalysis& analysis, const ReportHeader& header);
} // namespace decayreport
