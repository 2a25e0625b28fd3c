#pragma once

#include "AmbienceAnchors.h"
#include "RowVoicing.h"
#include "dsp/EffectsEngine.h"
#include "dsp/ReverbTank.h"
#include "dsp/TwinDelay.h"

#include <atomic>

namespace programs
{
// The parameter values one pass reads, in their own units (choices as float indices).
struct VoicingParameters
{
    float mode = 0.0f, rmode = 0.0f, dco = 0.0f, character = 0.0f;
    float siz = 27.0f, pdl = 3.0f, spr = 246.0f;
    float rtm = 1.415f, bas = 1.0f, xov = 150.0f, rtc = 4500.0f, dif = 99.0f, shp = 51.0f;
    float spn = 43.0f, wan = 0.21f, shl = 0.0f, hfc = 3400.0f;
    float plv[12] = {}, pdel[12] = {};
    float aind = 0.0f, bloom = 0.0f, lev = 0.0f, rtl = 71.0f, ardl = 2860.0f;
    // The twin delay: times ms, levels dB, feedbacks %, per side roll-off Hz, pan %, dry dB,
    // fine samples; the master time factor.
    float tdDly[4] = {}, tdLvl[4] = {}, tdFb[4] = {}, tdMst = 1.0f;
    float tdRol[2] = {}, tdPan[2] = { 0.0f, 100.0f }, tdDry[2] = { -60.0f, -60.0f }, tdFin[2] = {};
    // The effects engine: voice spread ms, voices, wander ms, spin, slope, predelay ms, echo
    // level dB and time ms, diffusion %, mono %, high-pass Hz per side, alternating sign.
    float fxLng = 0.0f, fxNum = 40.0f, fxWan = 0.0f, fxSpn = 30.0f, fxSlp = 128.0f, fxPdl = 0.0f;
    float fxFbl = -60.0f, fxFbd = 0.0f, fxDif = 0.0f, fxMon = 0.0f, fxHp[2] = {}, fxSgn = 0.0f;
};

// What the processor tells one pass about its state.
struct VoicingContext
{
    int engineOverride = -1; // -1 none, else the engine forced by state or machine slot
    int programEngine = 0;   // 0 none, 1 twin delay, 2 effects
    int currentProgram = 0;
    int programAlgorithm = 0;
    float levelTrimDb = 0.0f;
    double hostSampleRate = 0.0;
    float wetPeak = 0.0f;
    bool crossfadePrepared = false; // the crossfade has a step (the processor is prepared)
    bool crossfadeRunning = false;
    int samplesSinceCrossfade = 0;
};

// What one pass asks of the processor afterwards.
struct VoicingOutcome
{
    int engine = 0;                   // the engine in use: 0 reverb tank, 1 twin delay, 2 effects
    bool geometryCrossfade = false;   // the active tank was flipped: start an equal-power crossfade
    float crossfadeFromGain = 1.0f;   // from this linear wet level
    bool twinSeedRequested = false;   // seed the twin delay from these reverb settings
    float twinSeedSize = 0.0f, twinSeedTime = 0.0f, twinSeedCutoff = 0.0f;
    float tailSeconds = 15.0f;
};

// Turns the parameters, the current program's row voicing and its algorithm into reverb-tank
// settings on every block, and calls the tank's update operations right after each write.
// A change of size, pre-delay or spread while reverb sounds is not applied to the sounding tank
// (that would click): the pass flips to the other tank, which takes the new geometry, and asks
// for a short equal-power crossfade. Runs on the audio thread and allocates nothing; the one
// heavy step is the tank copy that can precede such a flip.
class VoicingPass
{
public:
    // The twin delay or the effects engine is voiced too while it is the engine in use.
    VoicingOutcome run (const VoicingParameters& p, const VoicingContext& context, orv::ReverbTank& tankA,
                        orv::ReverbTank& tankB, std::atomic<int>& activeTank, orv::TwinDelay& twinDelay,
                        orv::EffectsEngine& effects) noexcept;

    // The next pass takes the current geometry without a crossfade (after prepare or a program load).
    void forgetHeldGeometry() noexcept
    {
        heldValid = false;
        lastPassValid = false;
    }
    // A pass over the same parameters and processor state as the last one, with the geometry in
    // force, would write the same settings again: it is skipped, so a static setting costs no
    // voicing. Whoever changes the engines or the active tank outside a pass calls this, so that
    // the next pass runs in full.
    void forgetLastPass() noexcept { lastPassValid = false; }
    // The next pass takes the mode as it finds it: restored settings that are in "Twin Delays"
    // carry their own delays, which a seed from the reverb must not replace.
    void forgetModeChange() noexcept { modeChangeForgotten = true; }

    // Geometry in force for the tank (valid after the first pass): size m, pre-delay ms, spread ms.
    float heldSizeMetres() const noexcept { return heldSize; }
    float heldPreDelayMs() const noexcept { return heldPreDelay; }
    float heldSpreadMs() const noexcept { return heldSpread; }

    const RowVoicing& rowVoicing() const noexcept { return rv; }

    // Geometry changes of at most this much (m or ms) are not worth a crossfade.
    static constexpr float kGeometryTolerance = 0.01f;
    // Below this wet peak nothing sounds that a geometry switch could click.
    static constexpr float kSilentWetPeak = 1e-5f;
    // After this long without a crossfade, the idle tank's frozen state is too old to fade from:
    // it becomes a copy of the active tank first.
    static constexpr double kStaleTankSeconds = 0.8;

private:
    // Whether a pass over these inputs would repeat the last one exactly (see forgetLastPass()).
    bool repeatsLastPass (const VoicingParameters& p, const VoicingContext& context, int active) const noexcept;
    VoicingOutcome runInFull (const VoicingParameters& p, const VoicingContext& context, orv::ReverbTank& tankA,
                              orv::ReverbTank& tankB, std::atomic<int>& activeTank, orv::TwinDelay& twinDelay,
                              orv::EffectsEngine& effects) noexcept;

    float heldSize = -1.0f, heldPreDelay = -1.0f, heldSpread = -1.0f;
    bool heldValid = false;
    int lastMode = 0;
    bool modeChangeForgotten = false;
    int rowVoicingRow = -1;
    RowVoicing rv;

    // The last full pass: its inputs, the tank it voiced, and what it asked for that repeats.
    bool lastPassValid = false;
    VoicingParameters lastParams;
    VoicingContext lastContext;
    int lastActiveTank = -1;
    VoicingOutcome lastRepeatOutcome;
};
} // namespace programs
