/*
 * Converts parameter values to and from display text. The formatters round, add units, and show
 * -INF for floor values. The parsers reduce text to a number with parseNumber, then scale or
 * offset it. Reverb time is mapped between control travel and seconds through the kRtmNodes table.
 */
#include "processor/ParameterText.h"

#include "dsp/RtmNodes.h"

#include <cmath>

namespace ptext
{
// With no decimals the value is rounded half away from zero, so 245.5 shows as "246".
juce::String formatNumber (float value, int decimals, const juce::String& suffix)
{
    if (decimals < 1)
        return juce::String ((long long) std::llround ((double) value)) + suffix;
    return juce::String ((double) value, decimals) + suffix;
}

// Keeps only digits, '.' and '-': "-3.5 dB" becomes -3.5, and text with no digits gives 0.
float parseNumber (const juce::String& text)
{
    const auto kept = text.retainCharacters ("0123456789.-");
    return kept.isEmpty() ? 0.0f : (float) kept.getDoubleValue();
}

juce::String formatKiloHertz (float hz)
{
    return juce::String ((double) hz / 1000.0, 2) + " kHz";
}

float parseKiloHertz (const juce::String& text)
{
    return parseNumber (text) * 1000.0f;
}

// Treats 100 as 0 dB, so a value of 50 shows as 20·log10(0.5) ≈ "-6 dB".
juce::String formatPreEchoLevel (float value)
{
    if (value <= 0.01f)
        return "-INF dB";
    const double db = 20.0 * std::log10 ((double) value * 0.01);
    return juce::String ((long long) std::llround (db)) + " dB";
}

float parsePreEchoLevel (const juce::String& text)
{
    const auto upper = text.trim().toUpperCase();
    if (upper.contains ("INF"))
        return 0.0f;
    const double db = parseNumber (upper);
    return (float) juce::jlimit (0.0, 250.0, 100.0 * std::pow (10.0, db / 20.0));
}

juce::String formatOutputLevel (float db)
{
    if (db <= -59.5f)
        return "-INF dB";
    // Magnitudes under 0.05 show as "0.0", never "-0.0".
    const double shown = std::abs (db) < 0.05f ? 0.0 : (double) db;
    return juce::String (shown, 1) + " dB";
}

float parseOutputLevel (const juce::String& text)
{
    const auto upper = text.trim().toUpperCase();
    if (upper.contains ("INF"))
        return -60.0f;
    return parseNumber (upper);
}

juce::String formatDecayOpt (float value)
{
    // For example, 14 shows as "EFx 4" and 9.5 rounds to 10, showing "EFx 0".
    const auto n = (int) std::lround (value); // halves away from zero
    const auto m = juce::jlimit (0, 19, n);
    return n > 9 ? "EFx " + juce::String (m - 10) : "Rev " + juce::String (m);
}

float parseDecayOpt (const juce::String& text)
{
    const float x = parseNumber (text);
    return text.trim().toUpperCase().startsWith ("EFX") ? x + 10.0f : x;
}

float rtmFromProportion (float proportion)
{
    // Clamping i to 63 lets p = 1 reach node 64 with a fraction of 1. For example, p = 0.5 gives q
    // = 32 and returns node 32 exactly.
    const float q = 64.0f * juce::jlimit (0.0f, 1.0f, proportion);
    const int i = juce::jlimit (0, 63, (int) std::floor (q));
    return orv::kRtmNodes[i] + (orv::kRtmNodes[i + 1] - orv::kRtmNodes[i]) * (q - (float) i);
}

float rtmToProportion (float seconds)
{
    constexpr auto& n = orv::kRtmNodes;
    if (seconds <= n[0])
        return 0.0f;
    if (seconds >= n[orv::kRtmNodeCount - 1])
        return 1.0f;
    int i = 0;
    // Finds the segment by linear search. A zero-width segment gives a fraction of 0, avoiding
    // division by zero.
    while (i < orv::kRtmNodeCount - 2 && seconds > n[i + 1])
        ++i;
    const float width = n[i + 1] - n[i];
    const float f = width > 0.0f ? (seconds - n[i]) / width : 0.0f;
    return ((float) i + f) / 64.0f;
}
} // namespace ptext
