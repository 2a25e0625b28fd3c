#pragma once

#include "ProgramTypes.h"

#include <cstdint>

namespace programs
{
// Factory program data. Each table is defined in its own source file, one row per line.

constexpr int kProgramRowCount = 249;       // rows of kPrograms
constexpr int kProgramOrderCount = 100;     // numbers 0..99
constexpr int kTailRowCount = 160;          // numbers 100..259
constexpr int kProgramNumberCount = kProgramOrderCount + kTailRowCount;
constexpr int kLegacyTailRowCount = 130;    // former numbering of 100..229
constexpr int kEffectsProgramCount = 10;    // rows 85..94
constexpr int kEffectsFirstRow = 85;
constexpr int kTwinDelayProgramCount = 10;  // rows 45..54
constexpr int kTwinDelayFirstRow = 45;
constexpr int kTailBankCount = 16;
constexpr int k480AlgorithmCount = 10;
constexpr int k224AlgorithmCount = 9;
constexpr int kProgTrimCount = 225;
constexpr int kTankQCount = 31;

extern const ProgramDef kPrograms[kProgramRowCount];

// Number-to-row maps. kProgramOrder and kTailRows are separate arrays: read them as one
// 260-entry table only through rowForProgram / firstProgramForRow. -1 marks an empty number.
extern const std::int32_t kProgramOrder[kProgramOrderCount];
extern const std::int32_t kTailRows[kTailRowCount];
extern const std::int32_t kLegacyTailRows[kLegacyTailRowCount];

extern const EffectsProgramDef kEffectsPrograms[kEffectsProgramCount];
extern const TwinDelayProgramDef kTwinDelayPrograms[kTwinDelayProgramCount];

extern const char* const kTailBankNames[kTailBankCount];
extern const char* const k480Algorithms[k480AlgorithmCount];
extern const char* const k224Algorithms[k224AlgorithmCount];

extern const ProgramTrim kProgTrims[kProgTrimCount];
extern const TankQEntry kTankQ[kTankQCount];
} // namespace programs
