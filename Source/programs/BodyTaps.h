#pragma once

#include "ProgramTypes.h"

namespace programs
{
// Body-tap lists referenced by the rows' voicing blocks, each sorted by delay. Each list keeps its
// given first entries (Chorus Room, Brick Wall) and fills the rest by one rule, with the xorshift
// generator (13, 17, 5) seeded at 0x5EED0000 + the list's seed and u = (x & 0xFFFF) / 65535 per draw:
// generated tap j of n sits at p = (j + u) / n of the way from the last given delay (or the list's
// first) to its last delay along p^1.5, rounded to 0.1 ms (the first tap of a list without given
// entries at p = 0, the last at p = 1); its gain falls linearly in dB from the list's top gain to
// its bottom gain along p, times 0.7 + 0.3 u (the first generated tap at the top gain, the last at
// the bottom one); then the right-side taps still needed for an even split are placed by a
// Fisher-Yates shuffle driven by the same generator.
constexpr int kChorusRoomBodyTapCount = 79;
constexpr int kBrickWallBodyTapCount = 90;
constexpr int kBuckramBodyTapCount = 90;
constexpr int kInsideOutBodyTapCount = 90;
constexpr int kRicochetBodyTapCount = 90;
constexpr int kVaroomBodyTapCount = 86;

extern const BodyTap kChorusRoomBodyTaps[kChorusRoomBodyTapCount];
extern const BodyTap kBrickWallBodyTaps[kBrickWallBodyTapCount];
extern const BodyTap kBuckramBodyTaps[kBuckramBodyTapCount];
extern const BodyTap kInsideOutBodyTaps[kInsideOutBodyTapCount];
extern const BodyTap kRicochetBodyTaps[kRicochetBodyTapCount];
extern const BodyTap kVaroomBodyTaps[kVaroomBodyTapCount];
} // namespace programs
