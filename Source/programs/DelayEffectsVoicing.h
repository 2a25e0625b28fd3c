#pragma once

#include "TailLength.h"
#include "VoicingPass.h"
#include "dsp/EffectsEngine.h"
#include "dsp/TwinDelay.h"

namespace programs
{
// The factory twin-delay entry whose delays, feedbacks and levels lie nearest the settings
// (squared distances, delays in seconds, levels linear); a tie keeps the earlier entry.
int nearestTwinDelayEntry (const VoicingParameters&) noexcept;

// Writes the twin delay's settings from the twin-delay parameters and the program's row (-1 none).
// Routing, cross feed and modulation come from the nearest factory entry; its modulators are
// re-seeded only when that entry's rate, or the sample rate, changes.
void voiceTwinDelay (orv::TwinDelay&, const VoicingParameters&, int row) noexcept;

// Writes the effects engine's settings from the effects parameters and the program's row (-1
// none); the voice layout is rebuilt at once for a changed layout setting and once at the end.
void voiceEffects (orv::EffectsEngine&, const VoicingParameters&, int row) noexcept;
} // namespace programs
