#include "ProgramTables.h"

namespace programs
{
// clang-format off
// Effects-engine programs; row r of kPrograms (85..94) uses entry r - 85.
// Each line: { fxSpn, fxSlp, fxLng, fxWan, fxNum, fxPdl, fxMon, fxFbl, fxFbd, fxDif, fxInd, fxSgn,
//   outputTrimDb }
const EffectsProgramDef kEffectsPrograms[] = {
    { 30.0f, 154.0f, 0.0f, 0.042f, 40, 20.0f, 0.0f, 0.0f, 0.0f, 64.0f, 52.0f, false, 0.0f },  // 85 Illusion
    { 44.0f, 247.0f, 0.0f, 0.882f, 40, 20.0f, 0.0f, 0.0f, 0.0f, 64.0f, 0.0f, false, 0.0f },  // 86 Surfin
    { 48.0f, 106.0f, 38.0f, 23.0f, 28, 8.0f, 0.0f, 0.15849f, 412.0f, 44.0f, 244.0f, false, -3.0f },  // 87 Vocal Whispers
    { 44.0f, 170.0f, 16.0f, 26.0f, 16, 48.0f, 0.0f, 0.12589f, 10.0f, 82.0f, 0.0f, false, 0.0f },  // 88 Doubler
    { 43.0f, 219.0f, 86.0f, 10.0f, 40, 40.0f, 0.0f, 0.0f, 0.0f, 52.0f, 0.0f, false, 0.0f },  // 89 Back Slap
    { 48.0f, 254.0f, 444.0f, 35.0f, 40, 254.0f, 0.0f, 0.35481f, 0.0f, 0.0f, 122.0f, false, 0.0f },  // 90 Rebound
    { 17.0f, 187.0f, 80.0f, 35.0f, 8, 80.0f, 0.0f, 0.25119f, 44.0f, 59.0f, 0.0f, false, 0.0f },  // 91 Git It Wet
    { 48.0f, 130.0f, 216.0f, 37.0f, 40, 52.0f, 0.0f, 0.12589f, 48.0f, 99.0f, 0.0f, false, -2.0f },  // 92 Sudden Stop
    { 45.0f, 247.0f, 500.0f, 13.0f, 40, 0.0f, 0.0f, 0.0f, 0.0f, 87.0f, 504.0f, false, 0.0f },  // 93 In The Past
    { 30.0f, 135.0f, 0.0f, 0.0f, 4, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, true, 0.0f },  // 94 Tremolo L&R
};
} // namespace programs
