/*
 * Gives each parameter id a one-sentence description and the engines or reverb modes that hear it,
 * for the parameter reference page. Lookup first scans a fixed table of exact ids. Ids not in the
 * table fall through to prefix rules for numbered families, whose text is built from the trailing
 * number. An id matching neither comes back with both fields empty, which the docs tool reports as
 * a missing note.
 */
#include "ParameterNotes.h"

namespace
{
// Who hears a parameter.
const char* const kAllModes = "reverb (Reverb, Random, Ambience)";
// Shared by entries that the Ambience mode does not hear, such as the HF cutoffs hfc and rtc.
const char* const kTankModes = "reverb (Reverb, Random)";
const char* const kAmbience = "reverb (Ambience)";
const char* const kRandom = "reverb (Random)";
// These labels are copied into the "acts on" column as written, so each must read as page text.
const char* const kTwinDelay = "twin delay";
const char* const kEffects = "effects";
const char* const kEverything = "all engines";
// For parameters that only record program state and change no sound.
const char* const kNothingAudible = "none (program bookkeeping)";

// One table row: raw literal pointers, so the table needs no construction and outlives every
// lookup.
struct Entry
{
    // Compared with == against the requested id, so matching is exact and case-sensitive.
    const char* id;
    const char* what;
    // Mostly one of the constants above, so entries that share a listener read identically.
    const char* actsOn;
};

// clang-format off
const Entry kEntries[] = {
    { "rtm", "Reverb time: how long the tail takes to fall by 60 dB in the mid band.", kAllModes },
    { "shp", "Shape: how much of the input is injected along the tank, from a sharp onset (0) to a slow build (255).", kAllModes },
    { "spr", "Spread: the time over which the injection is spread; with Shape it sets the envelope of the build-up.", kAllModes },
    { "siz", "Size: the tank's dimensions, which set its echo density and, in most programs, scale its timing.", kAllModes },
    { "hfc", "HF cutoff: the low-pass on the reverb's output.", kTankModes },
    { "pdl", "Pre-delay before the reverb starts.", kAllModes },
    { "bas", "Bass multiply: the low band's decay time relative to Reverb Time.", kAllModes },
    { "xov", "Crossover: the frequency below which Bass Multiply applies.", kAllModes },
    { "rtc", "RT HF cutoff: the frequency above which the tail decays faster.", kTankModes },
    { "dif", "Diffusion: how much the input diffusers smear the onset into a dense sound.", kAllModes },
    { "mode", "Mode: which engine renders (Reverb, Random, Ambience, Twin Delays, Effects).", kEverything },
    { "mix", "Mix: the balance of dry and wet signal (equal power); ignored while Wet Solo is on.", kEverything },
    { "spn", "Spin: the rate of the tank's slow modulation.", kAllModes },
    { "wan", "Wander: the depth of the tank's slow modulation.", kAllModes },
    { "noise", "System noise: adds a faint noise floor to the output.", kEverything },
    { "shl", "Shelf: blends the reverb's output tone filter in.", kAllModes },
    { "lev", "Reverb level: the wet level (added to the program's own trim).", kEverything },
    { "character", "Character: the voicing of the reverb, 480L (full bandwidth) or 224 (band-limited, with its own early times).", kAllModes },
    { "bloom", "Bloom: a second, later onset of the reverb (0 leaves the program's own).", kAllModes },
    { "machine", "Machine: the machine a program belongs to; written by program changes.", kNothingAudible },
    { "algorithm", "Algorithm: the program's algorithm number; written by program changes.", kNothingAudible },
    { "inGainL", "Input gain of the left channel into the engines.", kEverything },
    { "inGainR", "Input gain of the right channel into the engines.", kEverything },
    { "outLevL", "Output level of the left channel (the bottom mutes it).", kEverything },
    { "outLevR", "Output level of the right channel (the bottom mutes it).", kEverything },
    { "tdRolL", "Roll-off (low-pass) of the left delay taps; 0 is off.", kTwinDelay },
    { "tdRolR", "Roll-off (low-pass) of the right delay taps; 0 is off.", kTwinDelay },
    { "tdPanL", "Pan of the left main tap.", kTwinDelay },
    { "tdPanR", "Pan of the right main tap.", kTwinDelay },
    { "tdDryL", "Level of the dry signal the twin delay passes on the left.", kTwinDelay },
    { "tdDryR", "Level of the dry signal the twin delay passes on the right.", kTwinDelay },
    { "tdFinL", "Fine delay of the left taps, in samples.", kTwinDelay },
    { "tdFinR", "Fine delay of the right taps, in samples.", kTwinDelay },
    { "tdMst", "Delay master: scales all four delay times.", kTwinDelay },
    { "dco", "Decay optimisation: the variant of the tank voicing (Rev 0-9 for reverbs, EFx 0-9 for effects).", kAllModes },
    { "fxSpn", "Effects spin: how fast the voices jump and the phase turns.", kEffects },
    { "fxSlp", "Effects slope: the level tilt across the voices.", kEffects },
    { "fxLng", "Effects length: the spread of the voices' delays.", kEffects },
    { "fxWan", "Effects wander: the range of the voices' random delay movement.", kEffects },
    { "fxNum", "Effects number: how many voices sound (1 to 40).", kEffects },
    { "fxPdl", "Effects predelay before the voices.", kEffects },
    { "fxMon", "Effects input blend: stereo (0), mono (50) or swapped (100) input.", kEffects },
    { "fxFbl", "Effects feedback level of the echo.", kEffects },
    { "fxFbd", "Effects feedback delay (0 uses a short fixed echo).", kEffects },
    { "fxDif", "Effects diffusion of the input before the voices.", kEffects },
    { "fxInd", "Effects input delay: delays the dry signal.", kEffects },
    { "fxHpL", "Effects high-pass of the left input; 0 is off.", kEffects },
    { "fxHpR", "Effects high-pass of the right input; 0 is off.", kEffects },
    { "fxSgn", "Effects signs: the right voices in opposite polarity.", kEffects },
    { "rtl", "Ambience reverb level: how much of the early field feeds the tank.", kAmbience },
    { "ardl", "Ambience roll-off: the low-pass on the ambience's output.", kAmbience },
    { "rmode", "Random mode: whether the Random algorithm is voiced as a reverb or as an effect.", kRandom },
    { "aind", "Ambience input delay before the early field.", kAmbience },
    { "solo", "Wet solo: outputs the wet signal alone, whatever the mix.", kEverything },
    { "machineAB", "Machine A/B: switches between the two settings slots.", kEverything },
};
// clang-format on

// Numbered families: the pre-echoes and the twin delay's taps.
ParameterNote familyNote (const juce::String& id)
{
    // Takes the digits at the end of the id: "plv3" gives 3, and an id without digits gives 0.
    const auto number = id.getTrailingIntValue();
    const auto n = juce::String (number);
    // Odd numbers are left and even numbers right: plv1 is left, plv2 right. The pre-echo texts
    // use it; the tap texts ignore it.
    const juce::String side = number % 2 == 1 ? "left" : "right";
    // Prefix rules run only for ids the table lacks, so exact entries such as tdFinL never reach
    // them.
    if (id.startsWith ("plv"))
        return { "Level of pre-echo " + n + " (" + side + ").", kAllModes };
    if (id.startsWith ("pdel"))
        return { "Delay of pre-echo " + n + " (" + side + ").", kAllModes };
    if (id.startsWith ("tdDly"))
        return { "Delay time of tap " + n + ".", kTwinDelay };
    if (id.startsWith ("tdLvl"))
        return { "Level of tap " + n + ".", kTwinDelay };
    // "tdFb2" gives "Feedback of tap 2 (negative inverts it)." with the twin delay as listener.
    if (id.startsWith ("tdFb"))
        return { "Feedback of tap " + n + " (negative inverts it).", kTwinDelay };
    // An empty note marks the id as undocumented for the caller.
    return {};
}
} // namespace

// A linear scan is enough for a table this size, and runs only while a page is built.
ParameterNote parameterNote (const juce::String& id)
{
    for (const auto& e : kEntries)
        if (id == e.id)
            return { e.what, e.actsOn };
    // Falls back to the family rules only when no entry matched exactly.
    return familyNote (id);
}
