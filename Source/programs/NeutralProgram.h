#pragma once

#include "ProgramTypes.h"

#include <cstdint>

namespace programs
{
// Stand-in values for the rows behind no loadable program (numbers 0..49). Their own parameter
// settings and trims are not part of the factory data, so they carry every parameter at its
// default (the twin-delay rows on the delay engine) and a trim that changes nothing.

// Parameter defaults: rtm 1.415 s, shp 51 (= 20 %), spr 246 ms, siz 27 m, hfc 3400 Hz,
// pdl 3 ms, bas 1, xov 150 Hz, rtc 4500 Hz, dif 99 %, mode Reverb, no pre-echoes,
// spn 43, wan 0.21 ms, shl 0, lev 0 dB, reverb tank.
constexpr ProgramParameters kNeutralParameters {
    1.415f, 20.0f, 246.0f, 27.0f, 3400.0f, 3.0f, 1.0f, 150.0f, 4500.0f, 99.0f, 0,
    { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
    43.0f, 0.21f, 0.0f, 0.0f, 0
};

// The same defaults for the twin-delay rows 45..54: mode "Twin Delays" on the delay engine.
constexpr ProgramParameters kNeutralTwinDelayParameters {
    1.415f, 20.0f, 246.0f, 27.0f, 3400.0f, 3.0f, 1.0f, 150.0f, 4500.0f, 99.0f, 3,
    { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
    43.0f, 0.21f, 0.0f, 0.0f, 1
};

// A trim that leaves the row's voicing exactly as a row without a trim entry would have it
// (programLevelDb 99 = no level of its own). twinLinearInterpolation > 0.5 selects linear
// interpolation in the twin delay.
constexpr ProgramTrim neutralTrim (std::int32_t row, float twinLinearInterpolation = 0.0f)
{
    return { row,
             1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, twinLinearInterpolation,
             0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f,
             1.0f, 500.0f, -1000.0f, 1.0f, 0.0f,
             0.0f, 0.0f, 0.0f, 99.0f };
}
} // namespace programs
