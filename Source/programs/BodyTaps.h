#pragma once

#include "ProgramTypes.h"

namespace programs
{
// Body-tap lists referenced by the rows' voicing blocks, each sorted by delay.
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
