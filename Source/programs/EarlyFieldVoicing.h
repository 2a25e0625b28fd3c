#pragma once

#include "AmbienceAnchors.h"
#include "RowVoicing.h"
#include "dsp/ReverbTank.h"

namespace programs
{
// Appends one tap to the tank's early-field table: dropped when the table is full; the delay is
// never negative and is snapped to whole samples once the rate is known.
void appendEarlyTap (orv::ReverbTank& tank, float delayMs, float gain, int side, float lowpassShare) noexcept;

// Where the early-field table is filled from on a pass.
struct EarlyFieldSource
{
    const RowVoicing* row = nullptr;            // its body taps win when it has any
    const AmbienceVoicing* ambience = nullptr;  // else, in Ambience mode, the generated burst
    float burstBaseMs = 0.0f;                   // start of the burst, before the pre-delay
    float preDelayMs = 0.0f;
    float sizeMetres = 0.0f;
};

// Empties the table and refills it from the row's body taps, else the ambience burst (six fixed
// taps, then 96 seeded random ones), else leaves it empty.
void fillEarlyField (orv::ReverbTank& tank, const EarlyFieldSource& source) noexcept;
} // namespace programs
