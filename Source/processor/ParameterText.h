#pragma once

#include <juce_core/juce_core.h>

// Value/text conversions of the host parameters. Formatters take the value in real units;
// parsers return real units (the parameter's range clamps them afterwards).
namespace ptext
{
juce::String formatNumber (float value, int decimals, const juce::String& suffix);
float parseNumber (const juce::String& text);

juce::String formatKiloHertz (float hz);
float parseKiloHertz (const juce::String& text);

juce::String formatPreEchoLevel (float value);
float parsePreEchoLevel (const juce::String& text);

juce::String formatOutputLevel (float db);
float parseOutputLevel (const juce::String& text);

juce::String formatDecayOpt (float value);
float parseDecayOpt (const juce::String& text);

// Reverb-time control: each node segment takes 1/64 of the travel.
float rtmFromProportion (float proportion);
float rtmToProportion (float seconds);
} // namespace ptext
