/*
 * Builds the host parameter list. Small helpers wrap JUCE float, choice and bool parameters
 * together with their ranges and text conversions, and createLayout adds each parameter with its
 * range, display text, parser and default. The display and parse work is left to the ptext
 * functions, bound into std::function objects that the parameters keep. The ranges set here are
 * also the bounds that restored state values are clamped to.
 */
#include "processor/HalcyraProcessor.h"
#include "processor/ParameterIds.h"
#include "processor/ParameterText.h"

#include <functional>
#include <memory>

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;
using ToText = std::function<juce::String (float, int)>;
using FromText = std::function<float (const juce::String&)>;

// A skew of 1 keeps the mapping linear. A step of 0 leaves the value continuous, and a step of 1
// snaps it to whole numbers.
juce::NormalisableRange<float> linearRange (float start, float end, float step = 0.0f)
{
    return { start, end, step, 1.0f, false };
}

// A continuous range where the travel proportion p maps to start + (end - start) * p^(1/skew). For
// HF Cutoff (skew 0.4810194), half travel gives about 2500 + 23500 * 0.237 ≈ 8060 Hz, so a skew
// below 1 gives the low end more travel.
juce::NormalisableRange<float> skewedRange (float start, float end, float skew)
{
    return { start, end, 0.0f, skew, false };
}

ToText number (int decimals, const juce::String& suffix)
{
    return [decimals, suffix] (float v, int) { return ptext::formatNumber (v, decimals, suffix); };
}

// An empty parser falls back to ptext::parseNumber. Every parameter is created with version 1 in
// its ParameterID and an empty label, because the unit is part of the formatted text instead.
void addFloat (Layout& layout, const juce::String& id, const juce::String& name,
               juce::NormalisableRange<float> range, ToText toText, FromText fromText, float defaultValue)
{
    if (! fromText)
        fromText = [] (const juce::String& t) { return ptext::parseNumber (t); };
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, 1 }, name, range, defaultValue, juce::String(),
        juce::AudioProcessorParameter::genericParameter, std::move (toText), std::move (fromText)));
}

void addChoice (Layout& layout, const juce::String& id, const juce::String& name,
                const juce::StringArray& choices, int defaultIndex)
{
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, choices, defaultIndex));
}

void addSwitch (Layout& layout, const juce::String& id, const juce::String& name, bool defaultValue)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, defaultValue));
}

// Reverb time uses no skew. The two lambdas ignore the range bounds and map through the
// piecewise-linear node table in ptext, which splits the travel into 64 equal segments.
juce::NormalisableRange<float> rtmRange()
{
    juce::NormalisableRange<float> range (
        0.15f, 61.715f,
        [] (float, float, float p) { return ptext::rtmFromProportion (p); },
        [] (float, float, float v) { return ptext::rtmToProportion (v); });
    return range;
}

// Shared formatter and parser pairs for parameters whose text is not a plain number with a suffix.
// Each pair is handed to more than one parameter below.
const ToText kiloHertzText = [] (float v, int) { return ptext::formatKiloHertz (v); };
const FromText kiloHertzParse = [] (const juce::String& t) { return ptext::parseKiloHertz (t); };
const ToText preEchoText = [] (float v, int) { return ptext::formatPreEchoLevel (v); };
const FromText preEchoParse = [] (const juce::String& t) { return ptext::parsePreEchoLevel (t); };
const ToText outputLevelText = [] (float v, int) { return ptext::formatOutputLevel (v); };
const FromText outputLevelParse = [] (const juce::String& t) { return ptext::parseOutputLevel (t); };
} // namespace

// Parameters are added in a fixed order, and each one's index among the processor's parameters
// follows its place in this list. Pre-echo 5 to 12 are appended after Reverb Level rather than
// next to 1 to 4.
juce::AudioProcessorValueTreeState::ParameterLayout HalcyraProcessor::createLayout()
{
    static const char* const plvNamesExt[8] = {
        "Pre-Echo Level 5 L", "Pre-Echo Level 6 R",  "Pre-Echo Level 7 L",  "Pre-Echo Level 8 R",
        "Pre-Echo Level 9 L", "Pre-Echo Level 10 R", "Pre-Echo Level 11 L", "Pre-Echo Level 12 R",
    };
    static const char* const pdelNamesExt[8] = {
        "Pre-Echo Delay 5", "Pre-Echo Delay 6",  "Pre-Echo Delay 7",  "Pre-Echo Delay 8",
        "Pre-Echo Delay 9", "Pre-Echo Delay 10", "Pre-Echo Delay 11", "Pre-Echo Delay 12",
    };
    static const char* const tdDlyNames[4] = { "Delay 1", "Delay 2", "Delay 3", "Delay 4" };
    static const char* const tdLvlNames[4] = { "Delay Level 1", "Delay Level 2", "Delay Level 3", "Delay Level 4" };
    static const char* const tdFbNames[4] = { "Delay Fbk 1", "Delay Fbk 2", "Delay Fbk 3", "Delay Fbk 4" };
    static const char* const plvNames[4] = { "Pre-Echo Level 1 L", "Pre-Echo Level 2 R", "Pre-Echo Level 3 L",
                                             "Pre-Echo Level 4 R" };

    Layout p;
    addFloat (p, pid::rtm, "Reverb Time", rtmRange(), number (3, " s"), {}, 1.415f);
    // Whole steps from 0 to 255. Program loads write shapePercent * 2.55, so the default of 51
    // corresponds to 20 percent.
    addFloat (p, pid::shp, "Shape", linearRange (0.0f, 255.0f, 1.0f), number (0, ""), {}, 51.0f);
    addFloat (p, pid::spr, "Spread", linearRange (0.0f, 450.0f), number (0, " ms"), {}, 246.0f);
    addFloat (p, pid::siz, "Size", linearRange (1.0f, 45.0f), number (0, " m"), {}, 27.0f);
    // Shown in kHz with two decimals: 3400 reads "3.40 kHz", and typing "3.4" parses back to 3400.
    addFloat (p, pid::hfc, "HF Cutoff", skewedRange (2500.0f, 26000.0f, 0.4810194f), kiloHertzText, kiloHertzParse, 3400.0f);
    addFloat (p, pid::pdl, "Pre Delay", linearRange (0.0f, 300.0f), number (0, " ms"), {}, 3.0f);
    addFloat (p, pid::bas, "Bass Multiply", linearRange (0.08f, 4.0f), number (1, "x"), {}, 1.0f);
    addFloat (p, pid::xov, "Crossover", skewedRange (60.0f, 8000.0f, 0.2740273f), number (0, " Hz"), {}, 150.0f);
    addFloat (p, pid::rtc, "RT HF Cutoff", skewedRange (1000.0f, 20000.0f, 0.407813f), kiloHertzText, kiloHertzParse, 4500.0f);
    addFloat (p, pid::dif, "Diffusion", linearRange (0.0f, 100.0f), number (0, " %"), {}, 99.0f);
    // The choice index is read elsewhere. Program loads write rec.mode here, and index 3 (Twin
    // Delays) keeps a program switch from crossfading. In old states that stored mode as a two-way
    // choice, a 1 is moved to 4 (Effects).
    addChoice (p, pid::mode, "Mode", { "Reverb", "Random", "Ambience", "Twin Delays", "Effects" }, 0);
    addFloat (p, "mix", "Mix", linearRange (0.0f, 100.0f), number (1, " %"), {}, 50.0f);
    // A linear amount shown in dB: 100 reads "0 dB", 50 reads "-6 dB", and the top value of 250
    // reads "8 dB". Values of 0.01 or less read "-INF dB".
    for (int i = 0; i < 4; ++i)
        addFloat (p, pid::plv[i], plvNames[i], linearRange (0.0f, 250.0f), preEchoText, preEchoParse, 0.0f);
    addFloat (p, pid::spn, "Spin", linearRange (0.0f, 58.0f, 1.0f), number (0, ""), {}, 43.0f);
    addFloat (p, pid::wan, "Wander", linearRange (0.0f, 20.0f), number (2, " ms"), {}, 0.21f);
    addSwitch (p, pid::noise, "Sys Noise", false);
    for (int i = 0; i < 4; ++i)
        addFloat (p, pid::pdel[i], "Pre-Echo Delay " + juce::String (i + 1), linearRange (0.0f, 500.0f),
                  number (0, " ms"), {}, 0.0f);
    addFloat (p, pid::shl, "Shelf", linearRange (0.0f, 100.0f), number (0, " %"), {}, 0.0f);
    addFloat (p, pid::lev, "Reverb Level", linearRange (-24.0f, 6.0f), number (1, " dB"), {}, 0.0f);
    for (int i = 0; i < 8; ++i)
        addFloat (p, pid::plv[i + 4], plvNamesExt[i], linearRange (0.0f, 250.0f), preEchoText, preEchoParse, 0.0f);
    for (int i = 0; i < 8; ++i)
        addFloat (p, pid::pdel[i + 4], pdelNamesExt[i], linearRange (0.0f, 500.0f), number (0, " ms"), {}, 0.0f);
    // Two choices only. When an old state stored a wider index, values of 1.5 and above become 1
    // and all others become 0.
    addChoice (p, pid::character, "Character", { "480L", "224" }, 0);
    addFloat (p, pid::bloom, "Bloom", linearRange (0.0f, 100.0f), number (0, " %"), {}, 0.0f);
    addChoice (p, pid::machine, "Machine", { "480L", "224" }, 0);
    addChoice (p, pid::algorithm, "Algorithm", { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10" }, 0);
    addFloat (p, "inGainL", "Input Gain L", linearRange (-12.0f, 12.0f), number (1, " dB"), {}, 0.0f);
    addFloat (p, "inGainR", "Input Gain R", linearRange (-12.0f, 12.0f), number (1, " dB"), {}, 0.0f);
    // A skew above 1 gives the top more travel. Half travel maps to -60 + 72 * 0.5^(1/2.4094207) ≈
    // -60 + 72 * 0.75 = -6 dB, which is the default. Values of -59.5 and below read "-INF dB".
    addFloat (p, "outLevL", "Output Level L", skewedRange (-60.0f, 12.0f, 2.4094207f), outputLevelText, outputLevelParse, -6.0f);
    addFloat (p, "outLevR", "Output Level R", skewedRange (-60.0f, 12.0f, 2.4094207f), outputLevelText, outputLevelParse, -6.0f);
    // For each delay, the time, level and feedback are added in turn. By default only delay 1
    // sounds (100 ms at 0 dB); the others sit at 0 ms and -60 dB.
    for (int k = 0; k < 4; ++k)
    {
        addFloat (p, pid::tdDly[k], tdDlyNames[k], linearRange (0.0f, 1200.0f), number (1, " ms"), {}, k == 0 ? 100.0f : 0.0f);
        addFloat (p, pid::tdLvl[k], tdLvlNames[k], linearRange (-60.0f, 6.0f), number (0, " dB"), {}, k == 0 ? 0.0f : -60.0f);
        addFloat (p, pid::tdFb[k], tdFbNames[k], linearRange (-95.0f, 95.0f), number (0, " %"), {}, 0.0f);
    }
    // These ids are written as literals here. The strings equal the entries of pid::tdRol, tdPan,
    // tdDry and tdFin, so the two must change together.
    addFloat (p, "tdRolL", "Delay Rolloff L", linearRange (0.0f, 20000.0f), number (0, " Hz"), {}, 0.0f);
    addFloat (p, "tdRolR", "Delay Rolloff R", linearRange (0.0f, 20000.0f), number (0, " Hz"), {}, 0.0f);
    addFloat (p, "tdPanL", "Delay Pan L", linearRange (0.0f, 100.0f), number (0, ""), {}, 0.0f);
    addFloat (p, "tdPanR", "Delay Pan R", linearRange (0.0f, 100.0f), number (0, ""), {}, 100.0f);
    addFloat (p, "tdDryL", "Delay Dry L", linearRange (-60.0f, 6.0f), number (0, " dB"), {}, -60.0f);
    addFloat (p, "tdDryR", "Delay Dry R", linearRange (-60.0f, 6.0f), number (0, " dB"), {}, -60.0f);
    addFloat (p, "tdFinL", "Delay Fine L", linearRange (0.0f, 255.0f, 1.0f), number (0, " smp"), {}, 0.0f);
    addFloat (p, "tdFinR", "Delay Fine R", linearRange (0.0f, 255.0f, 1.0f), number (0, " smp"), {}, 0.0f);
    addFloat (p, pid::tdMst, "Delay Master", linearRange (0.05f, 4.0f), number (2, " X"), {}, 1.0f);
    // Twenty whole steps shown as two banks: 0..9 read "Rev 0".."Rev 9", and 10..19 read "EFx
    // 0".."EFx 9".
    addFloat (p, pid::dco, "Decay Opt", linearRange (0.0f, 19.0f, 1.0f),
              [] (float v, int) { return ptext::formatDecayOpt (v); },
              [] (const juce::String& t) { return ptext::parseDecayOpt (t); }, 0.0f);
    addFloat (p, "fxSpn", "Fx Spin", linearRange (0.0f, 58.0f, 1.0f), number (0, ""), {}, 30.0f);
    addFloat (p, "fxSlp", "Fx Slope", linearRange (0.0f, 255.0f, 1.0f), number (0, ""), {}, 128.0f);
    addFloat (p, pid::fxLng, "Fx Length", linearRange (0.0f, 500.0f), number (1, " ms"), {}, 0.0f);
    addFloat (p, "fxWan", "Fx Wander", linearRange (0.0f, 40.0f), number (3, " ms"), {}, 0.0f);
    addFloat (p, "fxNum", "Fx Number", linearRange (1.0f, 40.0f, 1.0f), number (0, ""), {}, 40.0f);
    addFloat (p, pid::fxPdl, "Fx Predelay", linearRange (0.0f, 254.0f), number (0, " ms"), {}, 20.0f);
    addFloat (p, "fxMon", "Fx Input Blend", linearRange (0.0f, 100.0f), number (0, ""), {}, 0.0f);
    addFloat (p, pid::fxFbl, "Fx Fbk Level", linearRange (-60.0f, 0.0f), number (0, " dB"), {}, -60.0f);
    addFloat (p, pid::fxFbd, "Fx Fbk Delay", linearRange (0.0f, 500.0f), number (0, " ms"), {}, 0.0f);
    addFloat (p, "fxDif", "Fx Diffusion", linearRange (0.0f, 99.0f), number (0, ""), {}, 64.0f);
    addFloat (p, "fxInd", "Fx Input Delay", linearRange (0.0f, 504.0f), number (0, " ms"), {}, 0.0f);
    addFloat (p, "fxHpL", "Fx High Pass L", linearRange (0.0f, 1000.0f), number (0, " Hz"), {}, 0.0f);
    addFloat (p, "fxHpR", "Fx High Pass R", linearRange (0.0f, 1000.0f), number (0, " Hz"), {}, 0.0f);
    addSwitch (p, pid::fxSgn, "Fx Signs", false);
    // Whole steps from 0 to 127. The default of 71 matches the ambience level that program loads
    // write for rows without their own setting.
    addFloat (p, pid::rtl, "Amb Reverb Level", linearRange (0.0f, 127.0f, 1.0f), number (0, ""), {}, 71.0f);
    addFloat (p, pid::ardl, "Amb Rolloff", skewedRange (493.0f, 21180.0f, 0.34277844f), kiloHertzText, kiloHertzParse, 2190.0f);
    addChoice (p, pid::rmode, "Random Mode", { "Reverb", "Effects" }, 0);
    // Quarter-millisecond steps, so 0 to 99.75 holds 400 values.
    addFloat (p, pid::aind, "Amb Input Delay", linearRange (0.0f, 99.75f, 0.25f), number (2, " ms"), {}, 0.0f);
    addSwitch (p, pid::solo, "Wet Solo", true);
    return p;
}
