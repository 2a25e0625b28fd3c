#include "ProgramTables.h"

#include "NeutralProgram.h"

namespace programs
{
// clang-format off
// Per-row trims, looked up by the first entry with the row. Reachable programs first, in
// program-number order; then the other rows, whose trims change nothing (NeutralProgram.h).
// Rows 134, 152..172, 200 and 248 have no entry.
// Each line: { row, decayScale, decayHighRatio, wanderScale, hfCutoffScale, inputShelfDbOffset,
//   inputShelfHz, spreadScale, twinLinearInterpolation, directTapGain, earlyDryForce, spinOverride,
//   bassScale, modScale, inputDiffusionScale, earlyFieldAmount, sideBassGain, sideBassHz,
//   gateThresholdDb, gateRatio, gateHoldMs, earlyFieldLevelDb, earlyFieldTaps, levelTrimDb,
//   programLevelDb }
const ProgramTrim kProgTrims[] = {
    { 25, 0.9446f, 0.705f, 1.0f, 1.1589f, 7.7223f, 30.8f, 1.1624f, 0.0f, 0.04635f, 0.0f, 52.0f, 0.8881f, 1.0f, 0.7375f, 0.08671f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, 2.05542f, 3.62648f },  // 0 Large Hall
    { 26, 0.9384f, 0.8656f, 1.0f, 1.3913f, 14.0664f, 24.6f, 0.5782f, 0.0f, 0.0f, 0.0f, 27.0f, 1.0f, 1.0f, 0.475f, 2.1f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, -0.28705f, 0.92579f },  // 1 Large Hall & Stage
    { 27, 1.091f, 0.6067f, 1.0f, 1.2818f, 4.1525f, 160.0f, 1.2676f, 0.0f, 0.00622f, 0.0f, 35.0f, 0.869f, 1.0f, 0.65f, 0.0f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.72922f, 2.02042f },  // 2 Medium Hall
    { 28, 1.084f, 0.6725f, 1.0f, 1.2559f, 5.026f, 200.0f, 1.4048f, 0.0f, 0.0f, 0.0f, 35.0f, 0.737f, 1.0f, 1.0f, 1.44151f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, -0.13444f, 0.30362f },  // 3 Medium Hall & Stage
    { 29, 1.111f, 0.8727f, 1.0f, 1.0514f, 7.347f, 38.4f, 1.0652f, 0.0f, 0.0f, 0.0f, 0.0f, 1.4191f, 1.0f, 0.65f, 0.75155f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, -1.05331f, 4.29912f },  // 4 Small Hall
    { 30, 0.6941f, 1.189f, 1.0f, 1.2515f, 3.5153f, 110.0f, 1.08f, 0.0f, 0.0f, 1.0f, 20.0f, 1.0f, 1.0f, 0.4969f, 1.6f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, -1.95951f, 1.54502f },  // 5 Small Hall & Stage
    { 31, 0.9201f, 0.5136f, 1.0f, 2.2806f, 3.2438f, 88.0f, 0.8912f, 0.0f, 0.07991f, 0.0f, 27.0f, 1.0f, 1.0f, 0.825f, 0.0f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, -1.5877f, 3.72047f },  // 6 Large Church
    { 32, 1.2444f, 0.4967f, 1.0f, 0.7776f, 1.834f, 38.4f, 0.8023f, 0.0f, 0.07856f, 0.0f, 0.0f, 1.2103f, 1.0f, 1.0f, 0.0f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.96658f, 3.98298f },  // 7 Small Church
    { 33, 1.2456f, 0.6356f, 1.0f, 0.6215f, 12.1301f, 88.0f, 1.9569f, 0.0f, 0.05793f, 0.0f, 27.0f, 0.8245f, 1.0f, 0.8141f, 0.0f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.57637f, -0.59367f },  // 8 Jazz Hall
    { 34, 1.0733f, 0.6006f, 1.0f, 2.1012f, 13.2575f, 110.0f, 0.6693f, 0.0f, 0.0f, 1.0f, 58.0f, 0.9738f, 1.0f, 1.0f, 1.28767f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.1119f, -4.87943f },  // 9 Auto Park
    { 35, 1.003f, 0.8674f, 1.0f, 0.909f, 8.0654f, 24.6f, 1.462f, 0.0f, 0.01763f, 0.0f, 20.0f, 0.7068f, 1.0f, 1.0f, 0.0f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, -0.43349f, 3.42961f },  // 10 Music Club
    { 36, 0.7877f, 0.9209f, 1.0f, 0.9137f, 0.0f, 60.0f, 2.0174f, 0.0f, 0.01412f, 0.0f, 14.0f, 1.0641f, 1.0f, 1.0f, 0.0f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.12742f, 3.39023f },  // 11 Large Room
    { 37, 0.6712f, 1.8272f, 1.0f, 0.9339f, 3.1431f, 160.0f, 1.134f, 0.0f, 0.05f, 0.0f, 35.0f, 1.0f, 1.0f, 1.0f, 2.5f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, -6.0f, 24.0f, -7.36042f, 3.44937f },  // 12 Medium Room
    { 38, 0.7392f, 1.12f, 1.0f, 1.202f, -6.0f, 24.6f, 0.9f, 0.0f, 0.0514f, 0.0f, 58.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.5f, 700.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, -1.61342f, 2.94625f },  // 13 Small Room
    { 39, 0.8334f, 0.8777f, 1.0f, 1.0659f, 2.2797f, 90.0f, 1.0f, 0.0f, 0.09504f, 0.0f, 35.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, -0.15029f, 2.53015f },  // 14 Very Small
    { 40, 1.6189f, 0.4296f, 1.0f, 1.2473f, 0.3593f, 24.6f, 1.6065f, 0.0f, 0.01341f, 0.0f, 27.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, -0.02884f, 1.13828f },  // 15 Large Wood Room
    { 41, 0.7099f, 1.1824f, 1.0f, 0.9997f, -6.0f, 30.7f, 1.86f, 0.0f, 0.02395f, 0.0f, 58.0f, 0.8838f, 1.0f, 1.0f, 0.0f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0876f, 0.77469f },  // 16 Small Wood Room
    { 42, 1.3708f, 0.5944f, 1.0f, 1.3345f, 1.8228f, 75.0f, 1.0f, 0.0f, 0.09509f, 0.0f, 35.0f, 0.5809f, 1.0f, 1.0f, 0.0f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.75073f, 0.34642f },  // 17 Large Chamber
    { 43, 0.8285f, 1.114f, 1.0f, 0.8823f, 10.5798f, 38.4f, 0.9f, 0.0f, 0.071f, 0.0f, 58.0f, 0.7687f, 1.0f, 1.0f, 0.0f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, -0.20553f, 2.82635f },  // 18 Small Chamber
    { 44, 1.7093f, 0.6705f, 1.0f, 1.0216f, 4.1476f, 38.4f, 1.5494f, 0.0f, 0.06285f, 0.0f, 27.0f, 0.3797f, 1.0f, 1.0f, 0.0f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, -0.10764f, -2.09605f },  // 19 Small & Bright
    { 65, 0.2387f, 3.0f, 1.0f, 2.3093f, 12.4388f, 400.0f, 1.0f, 0.0f, 0.0f, 0.0f, 52.0f, 1.0f, 1.0f, 0.475f, 0.0f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, -0.45504f, -3.51887f },  // 20 Brick Wall
    { 66, 1.3638f, 1.2752f, 1.0f, 1.6378f, 18.8229f, 160.0f, 2.1948f, 0.0f, 0.0f, 0.0f, 20.0f, 0.8927f, 1.0f, 1.0f, 0.0f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, -1.37552f, -3.15598f },  // 21 Buckram
    { 67, 1.7002f, 1.0217f, 1.0f, 2.0911f, 4.1321f, 250.0f, 0.35f, 0.0f, 0.0f, 0.0f, 35.0f, 3.2446f, 1.0f, 0.825f, 1.73318f, 1.0f, 500.0f, -63.7f, 1.48f, 0.0f, 0.0f, 0.0f, -2.35445f, -2.69496f },  // 22 Big Bottom
    { 68, 2.4301f, 0.5646f, 1.0f, 4.0f, 15.6877f, 60.0f, 0.49f, 0.0f, 0.0f, 1.0f, 35.0f, 1.0f, 1.0f, 1.0f, 0.92804f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, 5.21672f, -9.71881f },  // 23 10W-40
    { 69, 2.4977f, 0.3775f, 1.0f, 3.4394f, 3.31f, 200.0f, 0.4486f, 0.0f, 0.0f, 0.0f, 27.0f, 1.0f, 1.0f, 1.0f, 1.83137f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.67562f, -7.91482f },  // 24 20W-50
    { 70, 1.4616f, 1.0003f, 1.0f, 1.9141f, 5.5222f, 60.0f, 0.393f, 0.0f, 0.0f, 0.0f, 14.0f, 1.369f, 1.0f, 1.0f, 0.2533f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.50075f, -3.77765f },  // 25 Metallica
    { 71, 2.1266f, 0.618f, 1.0f, 2.8823f, 16.7286f, 60.0f, 0.413f, 0.0f, 0.0f, 0.0f, 58.0f, 1.0f, 1.0f, 0.825f, 0.0524f, 1.0f, 400.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.01851f, -4.30479f },  // 26 Silica Beads
    { 72, 1.0962f, 0.7695f, 1.0f, 4.0f, 16.4431f, 200.0f, 1.019f, 0.0f, 0.0f, 0.0f, 52.0f, 1.0f, 1.0f, 0.7484f, 0.0f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, -5.24973f, -0.68638f },  // 27 Inside Out
    { 73, 1.2611f, 0.7519f, 1.0f, 4.0f, 24.3938f, 60.0f, 1.0f, 0.0f, 0.0f, 0.0f, 52.0f, 1.5287f, 1.0f, 1.0f, 0.0f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, -0.48695f, -3.21557f },  // 28 Ricochet
    { 74, 2.756f, 0.9362f, 1.0f, 4.0f, 11.8584f, 250.0f, 0.413f, 0.0f, 0.0f, 0.0f, 52.0f, 1.53f, 1.0f, 1.0f, 0.0f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, 3.57152f, -2.7672f },  // 29 Varoom
    { 10, 0.9846f, 0.9495f, 1.0f, 1.4108f, 6.566f, 110.0f, 1.0f, 0.0f, 0.10215f, 0.0f, 27.0f, 1.1373f, 1.0f, 1.0f, 0.0f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.83889f, -5.05954f },  // 30 A Plate
    { 13, 0.9648f, 1.0408f, 1.0f, 2.5809f, 1.512f, 90.0f, 1.0f, 0.0f, 0.07435f, 0.0f, 52.0f, 0.9711f, 1.0f, 1.0f, 0.0f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, 2.01517f, -8.07843f },  // 31 Snare Plate
    { 12, 1.3184f, 0.832f, 1.0f, 2.5691f, 1.95f, 268.60001f, 1.0f, 0.0f, 0.0f, 0.0f, 35.0f, 0.6649f, 1.0f, 1.0f, 0.0f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, -0.24515f, -7.12782f },  // 32 Small Plate
    { 14, 1.0728f, 0.8488f, 1.0f, 2.6359f, 0.1001f, 75.0f, 0.9f, 0.0f, 0.06795f, 0.0f, 20.0f, 1.5808f, 1.0f, 1.0f, 0.0f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.14658f, -7.4804f },  // 33 Thin Plate
    { 11, 0.9323f, 1.3195f, 1.0f, 3.0356f, 1.8617f, 200.0f, 1.3045f, 0.0f, 0.00387f, 0.0f, 58.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, -0.6931f, -4.43618f },  // 34 Fat Plate
    { 191, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.70977f },  // 35 300 P126 Rich Plate
    { 192, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, -2.56283f },  // 36 300 P127 Glossy Plate
    { 193, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, -0.7857f },  // 37 300 P128 Warm Plate
    { 194, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.84833f },  // 38 300 P129 Perc Plate
    { 195, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.92743f },  // 39 300 P130 Contem-Plate
    { 85, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, -3.61545f, -11.5339f },  // 40 Illusion
    { 86, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.80428f, -13.47956f },  // 41 Surfin
    { 87, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.45675f, -12.88006f },  // 42 Vocal Whispers
    { 88, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.12078f, -15.49671f },  // 43 Doubler
    { 89, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, -0.52022f, -14.7517f },  // 44 Back Slap
    { 90, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, -0.62979f, -15.23349f },  // 45 Rebound
    { 91, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.08128f, -15.64817f },  // 46 Git It Wet
    { 92, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.05662f, -13.4108f },  // 47 Sudden Stop
    { 93, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, -0.23564f, -15.05692f },  // 48 In The Past
    { 94, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 500.0f, -1000.0f, 1.0f, 0.0f, 0.0f, 0.0f, -8.0364f, -5.14018f },  // 49 Tremolo L&R
    neutralTrim (0),  // Large Rhall
    neutralTrim (1),  // Large RHall & Stage
    neutralTrim (2),  // Medium RHall
    neutralTrim (3),  // Medium RHall & Stage
    neutralTrim (4),  // Small RHall
    neutralTrim (5),  // Small RHall & Stage
    neutralTrim (6),  // Large RChurch
    neutralTrim (7),  // Small RChurch
    neutralTrim (8),  // Jazz RHall
    neutralTrim (9),  // Auto Park R
    neutralTrim (15),  // Very Large Ambience
    neutralTrim (16),  // Large Ambience
    neutralTrim (17),  // Medium Ambience
    neutralTrim (18),  // Small Ambience
    neutralTrim (19),  // Strong Ambience
    neutralTrim (20),  // Heavy Ambience
    neutralTrim (21),  // Ambient Hall
    neutralTrim (22),  // Announcer
    neutralTrim (23),  // Closet
    neutralTrim (24),  // Gated Ambience
    neutralTrim (45, 1.0f),  // 4-Voice Double
    neutralTrim (46),  // Double Delay
    neutralTrim (47, 1.0f),  // 4-Bounce Delay
    neutralTrim (48, 1.0f),  // Pitter Patter
    neutralTrim (49, 1.0f),  // X-Pan Double
    neutralTrim (50),  // Delay Cave
    neutralTrim (51),  // Circles
    neutralTrim (52),  // There & Back
    neutralTrim (53),  // Soft Roller
    neutralTrim (54),  // On and On
    neutralTrim (55),  // Music Club R
    neutralTrim (56),  // Large Room R
    neutralTrim (57),  // Medium Room R
    neutralTrim (58),  // Small Room R
    neutralTrim (59),  // Very Small R
    neutralTrim (60),  // Large Chamber R
    neutralTrim (61),  // Small Chamber R
    neutralTrim (62),  // Large & Bright R
    neutralTrim (63),  // Chorus Room
    neutralTrim (64),  // Wet & Tacky
    neutralTrim (75),  // Car Interior
    neutralTrim (76),  // Living Room
    neutralTrim (77),  // Bathroom
    neutralTrim (78),  // Kitchen Ambience
    neutralTrim (79),  // Kellars Cell
    neutralTrim (80),  // Small Foley
    neutralTrim (81),  // Warehouse
    neutralTrim (82),  // Airhead
    neutralTrim (83),  // Dial It Up
    neutralTrim (84),  // Reverb Tail
    neutralTrim (95),  // 224 Hall 11.1
    neutralTrim (96),  // 224 Hall 11.2
    neutralTrim (97),  // 224 Hall 11.3
    neutralTrim (98),  // 224 Hall 11.4
    neutralTrim (99),  // 224 Hall 11.5
    neutralTrim (100),  // 224 Hall 11.6
    neutralTrim (101),  // 224 Hall 11.7
    neutralTrim (102),  // 224 Hall 12.1
    neutralTrim (103),  // 224 Hall 12.2
    neutralTrim (104),  // 224 Hall 12.3
    neutralTrim (105),  // 224 Hall 12.4
    neutralTrim (106),  // 224 Hall 12.5
    neutralTrim (107),  // 224 Hall 13.1
    neutralTrim (108),  // 224 Hall 13.2
    neutralTrim (109),  // 224 Hall 13.3
    neutralTrim (110),  // 224 Hall 13.4
    neutralTrim (111),  // 224 Hall 13.6
    neutralTrim (112),  // 224 Hall 13.7
    neutralTrim (113),  // 224 Small Hall 21.1
    neutralTrim (114),  // 224 Small Hall 21.2
    neutralTrim (115),  // 224 Small Hall 21.3
    neutralTrim (116),  // 224 Plate 31.1
    neutralTrim (117),  // 224 Plate 31.2
    neutralTrim (118),  // 224 Plate 31.3
    neutralTrim (119),  // 224 Plate 31.4
    neutralTrim (120),  // 224 Plate 31.5
    neutralTrim (121),  // 224 Plate 31.6
    neutralTrim (122),  // 224 Plate 32.1
    neutralTrim (123),  // 224 Plate 32.2
    neutralTrim (124),  // 224 Plate 32.3
    neutralTrim (125),  // 224 Plate 32.4
    neutralTrim (126),  // 224 Plate 32.5
    neutralTrim (127),  // 224 Plate 32.6
    neutralTrim (128),  // 224 Chamber 51.1
    neutralTrim (129),  // 224 Chamber 52.1
    neutralTrim (130),  // 224 Chamber 52.2
    neutralTrim (131),  // 224 Chamber 53.1
    neutralTrim (132),  // 224 Chamber 54.1
    neutralTrim (133),  // 224 Chamber 55.1
    neutralTrim (135),  // 224 SmHall B
    neutralTrim (136),  // 224 VocPlate
    neutralTrim (137),  // 224 LgHall B
    neutralTrim (138),  // 224 Chamber
    neutralTrim (139),  // 224 PercPlate
    neutralTrim (140),  // 224 Room A
    neutralTrim (141),  // 224 ConstPlate
    neutralTrim (142),  // 224 Chorus
    neutralTrim (143),  // 224 SmHall A
    neutralTrim (144),  // 300 P101 Large Hall
    neutralTrim (145),  // 300 P102 Medium Hall
    neutralTrim (146),  // 300 P103 Small Hall
    neutralTrim (147),  // 300 P104 Church
    neutralTrim (148),  // 300 P114 Synth Hall
    neutralTrim (149),  // 300 P115 Dance Hall
    neutralTrim (150),  // 300 P122 Lecture Hall
    neutralTrim (151),  // 300 P216 DM TwoHalls
    neutralTrim (173),  // 480 Large+Stage
    neutralTrim (174),  // 480 Medium+Stage
    neutralTrim (175),  // 480 Small+Stage
    neutralTrim (176),  // 300 P105 Rooms
    neutralTrim (177),  // 300 P106 Rehursal Room
    neutralTrim (178),  // 300 P108 Live Drum Room
    neutralTrim (179),  // 300 P109 Studio A
    neutralTrim (180),  // 300 P110 Studio B
    neutralTrim (181),  // 300 P111 Brick Wall
    neutralTrim (182),  // 300 P112 Deep End
    neutralTrim (183),  // 300 P113 Oil Tanker
    neutralTrim (184),  // 300 P117 In A Room
    neutralTrim (185),  // 300 P215 DM TwoRooms
    neutralTrim (186),  // 480 LG Wood Room
    neutralTrim (187),  // 480 SM Wood Room
    neutralTrim (188),  // 480 Large Chamb
    neutralTrim (189),  // 480 Small Chamb
    neutralTrim (190),  // 480 Duckram
    neutralTrim (196),  // 300 P131 EKO Plate 2
    neutralTrim (197),  // 300 P131 EKO Plate
    neutralTrim (198),  // 300 P132 Bright Plate
    neutralTrim (199),  // 300 P133 Round Plate
    neutralTrim (201),  // 300 P107 Chamber
    neutralTrim (202),  // 300 P116 Ambience
    neutralTrim (203),  // 300 P118 Stairwell
    neutralTrim (204),  // 300 P119 Hangar
    neutralTrim (205),  // 300 P120 Marble Foyer
    neutralTrim (206),  // 300 P121 Early Reflect
    neutralTrim (207),  // 300 P124 Score Stage
    neutralTrim (208),  // 300 P125 Gate It!
    neutralTrim (209),  // 300 P140 Multiechoes
    neutralTrim (210),  // 300 P146 Pole Flange  Left 0ms
    neutralTrim (211),  // 300 P147 Bulkie Roll  Left 8ms
    neutralTrim (212),  // 300 P148 Heavy Roll
    neutralTrim (213),  // 300 P149 Going  Going
    neutralTrim (214),  // 300 P150 Zorch!
    neutralTrim (215),  // 300 P201 DM Rev - Rev 2
    neutralTrim (216),  // 300 P201 DM Rev - Rev
    neutralTrim (217),  // 300 P202 DM Rev - Dly 2
    neutralTrim (218),  // 300 P202 DM Rev - Dly
    neutralTrim (219),  // 300 P203 DM Rev - Pch 2
    neutralTrim (220),  // 300 P203 DM Rev - Pch
    neutralTrim (221),  // 300 P204 DM Rev - Comp 2
    neutralTrim (222),  // 300 P204 DM Rev - Comp
    neutralTrim (223),  // 300 P205 DM Delay - Delay
    neutralTrim (224),  // 300 P206 DM  Delay - Pitch
    neutralTrim (225),  // 300 P207 DM Dly - Comp
    neutralTrim (226),  // 300 P207 DM Pitch - Pitch
    neutralTrim (227),  // 300 P209 DM Pch - Compressor
    neutralTrim (228),  // 300 P211 DM Slow Spin
    neutralTrim (229),  // 300 P213 X-Traffic
    neutralTrim (230),  // 300 P214 DM  Gear Up
    neutralTrim (231),  // 300 P217 Verbs
    neutralTrim (232),  // 300 P218 RevPan
    neutralTrim (233),  // 300 P219 Up&Down
    neutralTrim (234),  // 300 P220 MyGuitar
    neutralTrim (235),  // 300 P222 Flng&Dlys
    neutralTrim (236),  // 300 P223  Dly Daze
    neutralTrim (237),  // 300 P224 Clusters
    neutralTrim (238),  // 300 P301 Rev -  Dly
    neutralTrim (239),  // 300 P303 Rev - Pch
    neutralTrim (240),  // 300 P304 Pch - Rev
    neutralTrim (241),  // 300 P305 Rev - Comp
    neutralTrim (242),  // 300 P306 Comp - Rev
    neutralTrim (243),  // 300 P309  Dly - Comp
    neutralTrim (244),  // 300 P316  JetVerb
    neutralTrim (245),  // 300 P319 Rev - Korus
    neutralTrim (246),  // 300 P321 Guitar XP
    neutralTrim (247),  // 300 P322  EKO - Faze
};
} // namespace programs
