#pragma once

// The decay report's picture: each band's decay curve over time above the magnitude response.
#include "DecayReport.h"
#include "MagnitudeResponse.h"

#include <juce_graphics/juce_graphics.h>

namespace decayreport
{
inline constexpr int kPlotWidth = 1200;
inline constexpr int kPlotHeight = 900;

juce::Image drawReportPlot (const DecayAnalysis& analysis, const std::vector<ResponsePoint>& response,
                            const juce::String& title);

juce::MemoryBlock encodePng (const juce::Image& image);
} // namespace decayreport
