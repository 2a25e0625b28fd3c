#include "AmbienceAnchors.h"

namespace programs
{
// clang-format off
// The thirteen reference points of Ambience mode. Each line: { rtm, siz, dif, rtl, ardl,
//   earlyFieldSmoothHz, burstStretch, burstTailDb, burstLevelDb, earlyFieldDiffusion, burstShape,
//   tapBurstScale, sizeFactor, modAllpassScale, unused, tankQDb }
const AmbienceAnchor kAmbAnchors[kAmbAnchorCount] = {
    { 3.34f, 41.0f, 75.0f, 71.0f, 2860.0f, 0.0f, 1.0f, -10.0f, 0.0f, 0.33f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, -100.0f },  // 0
    { 2.75f, 34.0f, 75.0f, 71.0f, 2860.0f, 0.0f, 1.0f, -10.0f, 0.0f, 0.45f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, -96.0f },  // 1
    { 1.77f, 22.0f, 75.0f, 71.0f, 2860.0f, 574.0f, 1.0f, -10.0f, -2.0f, 1.0f, 0.0f, 40.0f, 1.0f, 1.0f, 0.0f, -100.0f },  // 2
    { 1.1f, 14.0f, 75.0f, 34.0f, 2860.0f, 750.0f, 1.0f, -10.0f, -4.0f, 1.0f, 0.0f, 40.0f, 1.0f, 1.0f, 0.0f, -100.0f },  // 3
    { 0.59f, 28.0f, 56.0f, 71.0f, 3590.0f, 900.0f, 1.6f, -40.0f, 4.0f, 0.8f, 0.0f, 6.0f, 1.0f, 1.0f, 0.0f, -100.0f },  // 4
    { 1.68f, 24.0f, 99.0f, 71.0f, 3590.0f, 1010.0f, 1.0f, -10.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.08f, 0.0f, -100.0f },  // 5
    { 3.05f, 37.0f, 94.0f, 71.0f, 2190.0f, 0.0f, 1.0f, -10.0f, 0.0f, 0.41f, 0.62f, 2.7f, 1.0f, 1.0f, 0.0f, -100.0f },  // 6
    { 0.69f, 11.0f, 88.0f, 48.0f, 2860.0f, 1500.0f, 1.0f, -10.0f, 4.0f, 1.0f, 0.0f, 40.0f, 2.0f, 1.0f, 0.0f, -100.0f },  // 7
    { 0.51f, 8.0f, 99.0f, 71.0f, 1580.0f, 0.0f, 3.6f, -10.0f, 0.0f, 1.0f, 0.0f, 40.0f, 2.0f, 1.08f, 0.0f, -300.0f },  // 8
    { 0.3f, 22.0f, 51.0f, 29.0f, 6310.0f, 1000.0f, 2.0f, -30.0f, 5.0f, 1.0f, 0.0f, 1.6f, 2.0f, 1.0f, 0.0f, -96.0f },  // 9
    { 0.376f, 4.0f, 100.0f, 71.0f, 2860.0f, 0.0f, 1.0f, -10.0f, 0.0f, 1.0f, 0.5f, 10.0f, 1.0f, 1.0f, 0.0f, -100.0f },  // 10
    { 0.4688f, 1.0f, 72.25f, 71.0f, 2860.0f, 0.0f, 1.0f, -10.0f, 0.0f, 1.0f, 0.5f, 10.0f, 1.0f, 1.0f, 0.0f, -100.0f },  // 11
    { 2.496f, 32.8f, 3.84f, 71.0f, 2860.0f, 0.0f, 1.0f, -10.0f, 0.0f, 1.0f, 0.5f, 10.0f, 1.0f, 1.0f, 0.0f, -96.0f },  // 12
};
} // namespace programs
