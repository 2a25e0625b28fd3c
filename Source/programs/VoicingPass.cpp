/*
 * Turns one block's parameters and processor state into reverb-tank settings, and also voices the
 * twin delay or the effects engine while it is the engine in use. run compares its inputs bit for
 * bit with the last full pass and, when they repeat, returns the remembered outcome. Otherwise
 * runInFull picks the engine and takes a size, pre-delay or spread change at once or by flipping
 * the active tank. It then loads the program's row voicing and drives TankPass through five steps
 * in a fixed order on the active tank. Each step writes tank fields and then calls the tank's
 * matching update operation. The reported tail comes from the engine in use, limited by
 * limitTailSeconds.
 */
#include "VoicingPass.h"

#include "DelayEffectsVoicing.h"
#include "EarlyFieldVoicing.h"
#include "ProgramLookup.h"
#include "RowFamilies.h"
#include "TailLength.h"
#include "VoicingBreakpoints.h"
#include "dsp/FilterDesign.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace programs
{
namespace
{
// Modes of the "mode" parameter.
constexpr int kModeReverb = 0;
constexpr int kModeRandom = 1;
constexpr int kModeAmbience = 2;
constexpr int kModeTwinDelays = 3;
constexpr int kModeEffects = 4;

// Choices arrive as float indices and round to the nearest, so 2.6 selects 3.
int roundedChoice (float value) noexcept
{
    return (int) std::lround (value);
}

float clampf (float v, float lo, float hi) noexcept
{
    return std::clamp (v, lo, hi);
}

float decibelsToGain (float db) noexcept
{
    // At or below -100 dB the gain is exactly 0; -6 dB gives about 0.501.
    return db > -100.0f ? std::pow (10.0f, 0.05f * db) : 0.0f;
}

// Decay-time factor of the size-scaled decay per mode, or per program algorithm in Reverb mode.
float sizedDecayFactor (int mode, int programAlgorithm) noexcept
{
    // Random and Ambience take fixed factors whatever the algorithm; only the other modes look at
    // the program algorithm.
    if (mode == kModeRandom)
        return 1.01f;
    if (mode == kModeAmbience)
        return 0.69f;
    switch (programAlgorithm)
    {
        case k480Plates: return 0.83f;
        case k480Rooms: return 0.6f;
        case k480WildSpaces: return 0.57f;
        default: return 0.84f;
    }
}

// The internal damping frequency for a displayed RT HF cutoff: straight lines on log-log axes
// between the breakpoints, a fixed value above the last.
float internalDampingHz (float displayedHz) noexcept
{
    // Example: 5000 Hz lies between 3590 and 6310, so k = 2 and the exponent is
    // ln(5000/3590)/ln(6310/3590) ≈ 0.587, giving 6784.3 × (7740.8/6784.3)^0.587 ≈ 7331 Hz. Below
    // 3590 Hz the result is 6784.3 Hz, since the first two internal values are equal.
    if (displayedHz > kRtHfDisplayedHz[kRtHfBreakpointCount - 1])
        return kRtHfInternalAboveHz;
    int k = 1;
    while (k < kRtHfBreakpointCount - 1 && displayedHz > kRtHfDisplayedHz[k])
        ++k;
    const double r0 = kRtHfInternalHz[k - 1], r1 = kRtHfInternalHz[k];
    const double c0 = kRtHfDisplayedHz[k - 1], c1 = kRtHfDisplayedHz[k];
    const double exponent = std::log (displayedHz / c0) / std::log (c1 / c0);
    return (float) (r0 * std::pow (r1 / r0, exponent));
}

float onePole (double hz, double sampleRate) noexcept
{
    return orv::onePoleCoefficient (hz, sampleRate);
}

// Per-pass values shared by the tank voicing steps.
struct TankPass
{
    orv::ReverbTank& t;
    const VoicingParameters& p;
    const RowVoicing& rv;
    const AmbienceVoicing* ambience; // set in Ambience mode
    int mode;
    int programAlgorithm;
    float rowTankQDb;
    float size, preDelay, spread;    // the geometry in force
    bool sizeScalesTimes = false;
    float scaledSize = 0.0f;         // size over the reference, floored, for the size-scaled times
    float wanderRatio = 1.0f;
    // Set in voiceEarlySoundAndFilters and read by voiceEarlyField, both for the Ambience
    // pre-delay offset and in the early-field source.
    float burstBaseMs = 0.0f;
    float spreadUsed = 0.0f;         // the spread after the mode's floor, for the tail

    bool amb() const noexcept { return ambience != nullptr; }
    double sr() const noexcept { return t.sampleRate; }

    // Size, decay time, bass, crossover, quantum and damping.
    void voiceTiming() noexcept
    {
        // Size-scaled times are off in Effects mode, in Random with rmode 1, and whenever dco
        // rounds to 10 or more.
        sizeScalesTimes = mode != kModeEffects && ! (mode == kModeRandom && roundedChoice (p.rmode) == 1)
                          && roundedChoice (p.dco) < 10;
        t.sizeScalesTimes = sizeScalesTimes;
        t.updateCoefficients();
        t.updateInjection();
        t.bassCompensate = false;
        t.updateCoefficients();

        const float factor = amb() ? ambience->sizeFactor : rv.block.sizeFactor;
        // Example: size 27 with factor 1 gives x ≈ 0.692. sizeScale is clamped to [0.026, 1.5],
        // but scaledSize only has the 0.08 floor, so the size-scaled decay and span keep following
        // x above 1.5.
        const float x = size / 39.0f * factor;
        t.sizeScale = clampf (x, 0.026f, 1.5f);
        t.applyGeometry();
        t.updateDiffusion();
        scaledSize = std::max (x, 0.08f);

        // Decay: the displayed time through the mode's multiplier curve; size-scaled modes also
        // follow the room's size relative to the program's own.
        const float rtm = p.rtm;
        // Example in Reverb mode with rtm 1.415: the 480 curve gives m ≈ 1.1939, so decay ≈ 1.689
        // s before any size scaling.
        const float m = (mode == kModeReverb ? kDecayMultiplier480 : kDecayMultiplier).at (rtm);
        float decay = m * rtm;
        if (sizeScalesTimes)
        {
            const float ratio = std::max (size, 1.0f) / std::max (rv.referenceSize, 1.0f);
            const float x2 = m * ratio * sizedDecayFactor (mode, programAlgorithm) * rtm / scaledSize;
            // Reverb mode lifts short size-scaled times: x2 = 0.9 is multiplied by 1 + 1.2e^-1 ≈
            // 1.44, while long times tend to a factor of 1.
            decay = mode == kModeReverb ? x2 * (1.0f + 1.2f * std::exp (-x2 / 0.9f)) : x2;
        }
        // The decay is floored at 0.05 s and then multiplied by 1/1.11. With decayScale 1, 1.689 s
        // becomes about 1.522 s.
        t.decaySeconds = std::max (decay * rv.decayScale, 0.05f) * 0.9009009f;
        t.updateCoefficients();

        // Bass: blend of the plain and the mapped law; rows with no blend keep the plain law.
        const float b = p.bas;
        // blend 0 leaves y equal to b, which then takes the plain law unless the algorithm is
        // WildSpaces. Random forces a blend of at least 1. Example: b 1.2 with blend 0.5 gives 1.2
        // + 0.15 × 0.5 = 1.275.
        float blend = rv.block.bassMapBlend;
        if (mode == kModeRandom && blend < 1.0f)
            blend = 1.0f;
        float y = b + (kBassMapped.at (b) - b) * blend;
        if (blend == 0.0f && programAlgorithm != k480WildSpaces)
            y = kBassPlain.at (b);
        t.bassMultiply = clampf (y * rv.bassScale, 0.05f, 20.0f);
        t.updateCoefficients();

        t.crossoverHz = std::max (p.xov, 20.0f);
        t.updateCoefficients();

        const float q = amb() ? ambience->tankQDb : rowTankQDb;
        t.driftMs = 0.0f;
        // Rows with no quantisation level carry -300 dB and get 0. Example: -100 dB gives a tank
        // quantum of 1e-5, and each of the eight tank allpasses gets 1/160 of it.
        const float lin = q > -250.0f ? std::pow (10.0f, q / 20.0f) : 0.0f;
        t.tankQuantum = std::max (lin, 0.0f);
        const float allpassQuantum = std::max (lin / 160.0f, 0.0f);
        for (int half = 0; half < 2; ++half)
            for (orv::TankAllpass* ap : { &t.tankModAllpass[half], &t.tankAllpassB[half], &t.tankAllpassC[half],
                                          &t.tankAllpassD[half] })
                ap->quantum = allpassQuantum;

        // Ambience pins the displayed cutoff to 20000 Hz, which interpolates to the top internal
        // 200000 Hz. Random treats settings from 19000 Hz up as 3000 Hz.
        float rtc = p.rtc;
        if (mode == kModeAmbience)
            rtc = 20000.0f;
        else if (mode == kModeRandom && rtc >= 19000.0f)
            rtc = 3000.0f;
        t.dampingHz = internalDampingHz (rtc);
        t.updateCoefficients();
    }

    // Diffusion, allpass geometry, pre-delay and the injection cluster.
    void voiceDiffusionAndInjection() noexcept
    {
        t.diffusion = clampf (p.dif * 0.01f, 0.0f, 1.0f);
        t.updateDiffusion();
        const float inputScale = clampf (rv.inputDiffusionScale, 0.05f, 2.0f);
        // The input diffusion is updated again only when the row's scale differs from the tank's
        // current value.
        if (inputScale != t.inputDiffusionScale)
        {
            t.inputDiffusionScale = inputScale;
            t.updateDiffusion();
        }

        t.decayDiffusion = clampf (rv.decayDiffusion, 0.0f, 0.9f);
        t.applyGeometry();

        t.directTapMs = clampf (rv.directTapMs, 0.0f, 200.0f);
        t.directTapGain = clampf (rv.directTapGain, 0.0f, 4.0f);
        t.refreshInjectRead();

        t.innerDiffusion = rv.block.innerDiffusion;
        t.modDiffusion = rv.block.modDiffusion;
        t.applyGeometry();
        t.allpassSkew = clampf (rv.block.allpassSkew, 0.0f, 1.0f);
        t.applyGeometry();
        t.modAllpassScale = clampf (amb() ? ambience->modAllpassScale : rv.block.modAllpassScale, 0.8f, 1.25f);
        t.innerAllpassScale = clampf (rv.block.innerAllpassScale, 0.8f, 1.25f);
        t.decayAllpassScale = clampf (rv.block.decayAllpassScale, 0.8f, 1.25f);
        t.applyGeometry();

        // This is the held pre-delay, not p.pdl; during a deferred change the two differ.
        t.preDelayMs = clampf (preDelay, 0.0f, 400.0f);
        t.refreshInjectRead();

        // Ambience keeps a minimum of shape and spread so its early cloud never collapses.
        float shape = p.shp;
        if (mode == kModeAmbience)
            shape = std::max (shape, 60.0f);
        t.injectAmount = clampf (shape / 255.0f, 0.0f, 1.0f);
        t.updateInjection();

        spreadUsed = spread;
        if (mode == kModeAmbience)
            spreadUsed = std::max (spreadUsed, 90.0f);
        // Example: spread 246 ms with scaledSize 0.692 gives a span of about 355 ms, which is then
        // scaled by the row and capped at 450 ms.
        const float span = sizeScalesTimes ? spreadUsed / scaledSize : spreadUsed;
        t.injectSpanMs = clampf (span * rv.spreadScale, 0.0f, 450.0f);
        t.updateInjection();
    }

    // Spin, wander, output tone, pre-echoes, width, side bass, expander and extra damping.
    void voiceModulationAndTone() noexcept
    {
        // A positive row override replaces the spin parameter.
        t.setSpin (rv.spinOverride > 0.0f ? rv.spinOverride : p.spn);

        t.earlyWanderMs = clampf (p.wan * rv.wanderScale * rv.modScale, 0.0f, 50.0f);
        // A row reference wander at or below 0.0001 leaves the ratio at 1. voiceEarlyField reuses
        // this value for the modulation depth, so this step must run before it.
        wanderRatio = rv.referenceWander > 0.0001f ? p.wan / rv.referenceWander : 1.0f;
        // Only Random mode wobbles the early taps.
        const float wobble = mode == kModeRandom ? 0.21f * wanderRatio * rv.wanderScale * rv.wobbleScale * rv.modScale : 0.0f;
        t.tapWobbleMs = clampf (wobble, 0.0f, 30.0f);
        t.tapWobbleHz = clampf (rv.tapWobbleHz, 0.5f, 80.0f);
        t.tapJumpMs = 0.0f;

        t.outputToneMix = clampf (p.shl * 0.01f, 0.0f, 1.0f);

        // Output tone: the ambience roll-off (lifted below 2190 Hz), else the HF cutoff.
        float tone = p.hfc * 0.485f;
        if (mode == kModeAmbience)
        {
            tone = p.ardl;
            // Roll-offs below 2190 Hz are raised by up to about 39%. Example: 1000 Hz × (1 + 1190
            // × 0.3 / 1697) ≈ 1210 Hz, and 2190 Hz is unchanged.
            if (tone < 2190.0f)
                tone = tone * (1.0f + (2190.0f - tone) * 0.3f / 1697.0f);
        }
        t.outputToneHz = tone * rv.hfCutoffScale;
        t.outputToneCoef = onePole (t.outputToneHz, sr());

        for (int i = 0; i < 12; ++i)
        {
            t.earlyTapMs[i] = clampf (p.pdel[i], 0.0f, 500.0f);
            t.earlyTapGain[i] = clampf (p.plv[i] * 0.01f, 0.0f, 2.5f);
        }

        t.width = clampf (amb() ? 0.92f : rv.block.width, 0.0f, 2.0f);

        t.sideBassGain = std::max (rv.sideBassGain, 0.0f);
        t.sideBassHz = rv.sideBassHz;
        // The side-bass cutoff is held between 20 Hz and 0.45 of the sample rate before its
        // coefficient is computed.
        t.sideBassCoef = onePole (std::max (std::min ((double) rv.sideBassHz, 0.45 * sr()), 20.0), sr());

        t.gateThresholdDb = rv.gateThresholdDb;
        t.gateRatio = std::max (rv.gateRatio, 1.0f);
        t.gateAttackMs = 1.0f;
        t.gateReleaseMs = 8.0f;
        t.gateHoldMs = rv.gateHoldMs;
        // These are one-pole coefficients for 1 ms and 8 ms time constants; the 1 ms attack at 48
        // kHz is 1 − e^(−1/48) ≈ 0.0206.
        t.gateAttackCoef = (float) (1.0 - std::exp (-1.0 / (0.001 * sr())));
        t.gateReleaseCoef = (float) (1.0 - std::exp (-1.0 / (0.008 * sr())));
        // A negative hold counts as 0, and the cap of 1e9 samples keeps the product within int
        // range.
        t.gateHoldSamples = (int) std::min (1.0e9, std::max ((double) rv.gateHoldMs, 0.0) * 0.001 * sr());

        float poles = rv.block.dampingPoles;
        if (mode == kModeRandom)
            poles = std::max (poles, 2.0f);
        // Any pole value from 2 up selects two poles and anything lower selects one; Random always
        // has two.
        t.dampingPoles = poles >= 2.0f ? 2 : 1;
        t.updateCoefficients();

        // Extra loop damping darkens the Random and Ambience tails.
        const float extraHz = mode == kModeRandom ? 5000.0f : mode == kModeAmbience ? 7000.0f : 0.0f;
        // Extra damping applies only below 0.47 of the sample rate; at 8 kHz, Random's 5000 Hz
        // exceeds 3760 Hz and is switched off.
        if (extraHz > 0.0f && extraHz < 0.47 * sr())
        {
            t.extraDampOn = sr() > 0.0;
            t.extraDampCoef = onePole (extraHz, sr());
        }
        else
        {
            t.extraDampOn = false;
            t.extraDampCoef = 0.0f;
        }
    }

    // Early sound levels, the 480L high-passes, damping amount, character and the shelves.
    void voiceEarlySoundAndFilters() noexcept
    {
        // Example: size 27 m gives 80 × 27 / 38 ≈ 56.8 ms, floored at 26 ms, plus the injection
        // delay.
        burstBaseMs = std::max (80.0f * size / 38.0f, 26.0f) + p.aind;

        t.tankInputGain = clampf (amb() ? p.rtl / 71.0f : rv.block.tankInputGain, 0.0f, 4.0f);
        const float smoothHz = amb() ? ambience->earlyFieldSmoothHz : rv.block.earlyFieldSmoothHz;
        t.earlyFieldSmooth = smoothHz > 0.0f && sr() > 0.0 ? onePole (smoothHz, sr()) : 0.0f;
        t.earlyFieldToTankGain = std::max (rv.block.earlyFieldToTankGain, 0.0f);
        t.earlyFieldDiffusion = clampf (amb() ? ambience->earlyFieldDiffusion : rv.block.earlyFieldDiffusion, 0.0f, 1.0f);
        t.earlyTapLevel = 1.0f;

        // The 480L family high-passes its output at 25 Hz and its input shelf at 20 Hz.
        const bool highPasses = ! amb() && programAlgorithm != k480PostAmbience;
        const float lowCut = rv.block.lowCutHz;
        t.lowCutHz = amb() ? std::max (lowCut, 40.0f) : (! highPasses ? std::max (lowCut, 20.0f) : lowCut);
        t.lowCutCoef = t.lowCutHz > 0.0f ? onePole (t.lowCutHz, sr()) : 0.0f;
        t.setOutputHighPass (highPasses ? 25.0f : 0.0f);
        const float shelfHighPassHz = highPasses ? 20.0f : 0.0f;
        // The input shelf high-pass is designed here only when its frequency changes and the
        // high-passes are on.
        if (shelfHighPassHz != t.inputShelfHighPassHz)
        {
            t.inputShelfHighPassHz = shelfHighPassHz;
            if (highPasses)
                t.designInputShelfHighPass();
        }

        t.dampingAmount = clampf (rv.dampingAmount, 0.05f, 1.0f);
        t.updateCoefficients();

        // Character "224" narrows the bandwidth with a steep wall and a small peak below it, and
        // makes the pre-echo times follow the size.
        const int character = (int) p.character;
        // Character 0 turns the bandwidth wall off and keeps the pre-echo times absolute; any
        // other value sets the wall and size-relative pre-echo times.
        if (character == 0)
            t.setBandwidthWallHz (0.0f, 0.0f, 0.0f, 8, 2.0f);
        else
            t.setBandwidthWallHz (8300.0f, 6.0f, 8000.0f, 8, 0.8f);
        t.earlyTimesAbsolute = character == 0;

        t.outputShelfDb = rv.block.outputShelfDb;
        t.outputShelfHz = 2500.0f;
        t.designOutputShelf();

        t.inputShelfDb = rv.inputShelfDb;
        t.inputShelfHz = rv.inputShelfHz;
        // The input shelf high-pass is designed again before the input shelf, whether or not its
        // frequency changed.
        t.designInputShelfHighPass();
        t.designInputShelf();

        t.earlyDry = rv.earlyDry != 0;
        t.earlyToTank = std::max (rv.block.earlyToTank, 0.0f);
    }

    // Bloom, early low-pass, density, post allpasses, tap burst, high ratio, early field, depth.
    void voiceEarlyField() noexcept
    {
        // A positive bloom wins: 3 ms per unit, capped at 400 ms, with mix 0.6, so bloom 50 gives
        // 150 ms. Otherwise Ambience uses pre-delay plus burst base, at least the row's offset, at
        // full mix, and other modes take the row's offset and mix.
        if (p.bloom > 0.0f)
        {
            t.preDelayOffsetMs = std::min (3.0f * p.bloom, 400.0f);
            t.preDelayOffsetMix = 0.6f;
        }
        else if (amb())
        {
            t.preDelayOffsetMs = clampf (std::max (preDelay + burstBaseMs, rv.block.bloomOffsetMs), 0.0f, 400.0f);
            t.preDelayOffsetMix = 1.0f;
        }
        else
        {
            t.preDelayOffsetMs = clampf (rv.block.bloomOffsetMs, 0.0f, 400.0f);
            t.preDelayOffsetMix = clampf (rv.block.bloomMix, 0.0f, 1.0f);
        }
        t.refreshInjectRead();

        const float lowpassHz = rv.block.earlyLowpassHz;
        t.earlyLowpassHz = lowpassHz;
        t.earlyLowpassOn = lowpassHz > 0.0f && sr() > 0.0 && lowpassHz < 0.47 * sr();
        t.earlyLowpassCoef = t.earlyLowpassOn ? onePole (lowpassHz, sr()) : 0.0f;

        t.densityAmount = clampf (rv.block.densityAmount, 0.0f, 1.0f);
        t.densityFeedback = clampf (rv.block.densityFeedback, 0.0f, 0.85f);
        // At a sample rate of 0 the allpass delays and gains keep their previous values. At 48 kHz
        // the first delay is 0.00079 × 48000 ≈ 38 samples.
        if (sr() > 0.0)
        {
            static constexpr double kDensitySeconds[8] = { 0.00079, 0.0008927, 0.00137, 0.0015481,
                                                           0.00211, 0.0023843, 0.00323, 0.0036499 };
            for (int i = 0; i < 8; ++i)
            {
                t.densityAllpass[i].delaySamples = (float) std::round (sr() * kDensitySeconds[i]);
                t.densityAllpass[i].gain = t.densityAmount * 0.62f;
            }
        }

        const float post = clampf (amb() ? 0.6f * ambience->earlyFieldDiffusion : rv.block.postAllpassAmount, 0.0f, 1.0f);
        // When the amount changes, diffusion and geometry are refreshed in this order, with the
        // size scale re-clamped in between.
        if (post != t.postAllpassAmount)
        {
            t.postAllpassAmount = post;
            t.updateDiffusion();
            t.sizeScale = clampf (t.sizeScale, 0.026f, 1.5f);
            t.applyGeometry();
            t.updateDiffusion();
        }

        if (amb())
            t.setTapBurst (ambience->tapBurstScale * std::sqrt (ambience->burstStretch), 128);
        else
            t.setTapBurst (rv.block.tapBurstMs, 24);

        t.decayHighRatio = clampf (rv.decayHighRatio, 0.0f, 4.0f);
        t.updateCoefficients();

        EarlyFieldSource source;
        source.row = &rv;
        source.ambience = ambience;
        source.burstBaseMs = burstBaseMs;
        source.preDelayMs = preDelay;
        source.sizeMetres = size;
        // fillEarlyField reads burstBaseMs and the held size and pre-delay set above, so it must
        // follow voiceEarlySoundAndFilters.
        fillEarlyField (t, source);

        t.echoFlatten = clampf (rv.block.echoFlatten, 0.0f, 1.0f);
        t.mirrorInjectionEchoes (rv.block.echoMirrorA, rv.block.echoMirrorB);
        t.generateEarlyField (rv.earlyFieldAmount, 150.0f, rv.earlyFieldTaps, rv.earlyFieldLevelDb);

        // The depth follows the same wander ratio as the tap wobble, capped at 40 ms.
        t.modDepthMs = clampf (wanderRatio * rv.block.modDepthMs * rv.wanderScale * rv.modScale, 0.0f, 40.0f);
    }
};
} // namespace

bool VoicingPass::repeatsLastPass (const VoicingParameters& p, const VoicingContext& context, int active) const noexcept
{
    // A pass is repeated only after a full pass on the same active tank, with no pending mode
    // reset.
    if (! lastPassValid || modeChangeForgotten || active != lastActiveTank)
        return false;
    // With the geometry in force equal to the parameters', the level of the wet signal and the
    // crossfade's progress decide nothing: a pass would keep the geometry as it is.
    if (! heldValid || heldSize != p.siz || heldPreDelay != p.pdl || heldSpread != p.spr)
        return false;
    // The level (with the program's trim) only sets the gain a geometry crossfade starts from.
    const VoicingContext& c = lastContext;
    // The wet peak, the running crossfade, the samples since the last crossfade and the level trim
    // are not compared, so changes in them alone do not force a pass.
    if (context.engineOverride != c.engineOverride || context.programEngine != c.programEngine
        || context.currentProgram != c.currentProgram || context.programAlgorithm != c.programAlgorithm
        || context.hostSampleRate != c.hostSampleRate || context.crossfadePrepared != c.crossfadePrepared)
        return false;
    VoicingParameters same = p;
    // The level is copied from the last pass so that a change of level alone still counts as a
    // repeat.
    same.lev = lastParams.lev;
    // Bit for bit: a value that compares equal but differs in its bits (-0, NaN) runs a pass.
    return std::memcmp (&same, &lastParams, sizeof (VoicingParameters)) == 0;
}

VoicingOutcome VoicingPass::run (const VoicingParameters& p, const VoicingContext& context, orv::ReverbTank& tankA,
                                 orv::ReverbTank& tankB, std::atomic<int>& activeTank, orv::TwinDelay& twinDelay,
                                 orv::EffectsEngine& effects) noexcept
{
    // A repeat writes nothing to the engines and returns the remembered outcome, with no crossfade
    // and no seed.
    if (repeatsLastPass (p, context, activeTank.load (std::memory_order_acquire)))
        return lastRepeatOutcome;

    VoicingOutcome out = runInFull (p, context, tankA, tankB, activeTank, twinDelay, effects);

    lastPassValid = true;
    lastParams = p;
    lastContext = context;
    // The tank index is read after runInFull, which may have flipped it, so the next repeat check
    // matches the tank this pass voiced.
    lastActiveTank = activeTank.load (std::memory_order_acquire);
    // A repeat would neither seed the twin delay (the mode is unchanged) nor flip tanks again.
    lastRepeatOutcome = out;
    lastRepeatOutcome.geometryCrossfade = false;
    lastRepeatOutcome.crossfadeFromGain = 1.0f;
    lastRepeatOutcome.twinSeedRequested = false;
    return out;
}

VoicingOutcome VoicingPass::runInFull (const VoicingParameters& p, const VoicingContext& context, orv::ReverbTank& tankA,
                                       orv::ReverbTank& tankB, std::atomic<int>& activeTank, orv::TwinDelay& twinDelay,
                                       orv::EffectsEngine& effects) noexcept
{
    VoicingOutcome out;

    // Engine in use, and the twin-delay seed on entering "Twin Delays" from a reverb mode.
    const int mode = roundedChoice (p.mode);
    // An override of 0 or more wins; next comes the program's own engine; otherwise Twin Delays
    // mode selects engine 1 and every other mode the reverb tank.
    out.engine = context.engineOverride >= 0 ? context.engineOverride
                 : context.programEngine != 0 ? context.programEngine
                 : mode == kModeTwinDelays    ? 1
                                              : 0;
    if (modeChangeForgotten)
    {
        // Setting lastMode to the current mode makes the seed test below fail for this pass.
        lastMode = mode;
        modeChangeForgotten = false;
    }
    // The seed is requested only on entering Twin Delays from Reverb, Random or Ambience, and only
    // when the program has no engine of its own; leaving Effects does not seed.
    if (context.programEngine == 0 && mode == kModeTwinDelays && lastMode < kModeTwinDelays)
    {
        out.twinSeedRequested = true;
        out.twinSeedSize = p.siz;
        out.twinSeedTime = p.rtm;
        out.twinSeedCutoff = p.rtc;
    }
    lastMode = mode;

    // Geometry: taken at once while nothing sounds; otherwise a change flips to the other tank.
    const float s = p.siz, pd = p.pdl, w = p.spr;
    // The geometry is taken at once when another engine is in use, the processor is unprepared, no
    // geometry is held yet, or the wet peak is at most 1e-5.
    if (out.engine != 0 || ! context.crossfadePrepared || ! heldValid || context.wetPeak <= kSilentWetPeak)
    {
        heldSize = s;
        heldPreDelay = pd;
        heldSpread = w;
        heldValid = true;
    }
    else if (! context.crossfadeRunning
             && (std::abs (s - heldSize) > kGeometryTolerance || std::abs (pd - heldPreDelay) > kGeometryTolerance
                 || std::abs (w - heldSpread) > kGeometryTolerance))
    {
        const bool activeIsA = activeTank.load (std::memory_order_acquire) == 0;
        // Example: at 48 kHz, 40000 samples since the last crossfade is about 0.83 s, over 0.8 s,
        // so the idle tank is overwritten with the active one first. The max with 1.0 avoids a
        // division by zero.
        if (context.samplesSinceCrossfade / std::max (context.hostSampleRate, 1.0) > kStaleTankSeconds)
            (activeIsA ? tankB : tankA) = (activeIsA ? tankA : tankB);
        // The XOR toggles the index between 0 and 1.
        activeTank.fetch_xor (1, std::memory_order_acq_rel);
        out.geometryCrossfade = true;
        // The crossfade starts from the level plus the program trim; -6 dB with no trim gives
        // about 0.501.
        out.crossfadeFromGain = decibelsToGain (p.lev + context.levelTrimDb);
        heldSize = s;
        heldPreDelay = pd;
        heldSpread = w;
    }

    // Ambience anchors, then the row voicing of the current program.
    AmbienceVoicing ambience;
    const bool amb = mode == kModeAmbience;
    if (amb)
        ambience = ambienceVoicingAt (p.rtm, heldSize, p.dif, p.rtl, p.ardl);

    const int row = rowForProgram (context.currentProgram);
    float rowTankQDb = -300.0f;
    // Row voicings are cached by row. A program with no row keeps the last loaded voicing but
    // turns the tank quantisation off with -300 dB.
    if (row >= 0)
    {
        if (row != rowVoicingRow)
        {
            rv = rowVoicingFor (row);
            rowVoicingRow = row;
        }
        rowTankQDb = rv.tankQDb;
    }

    // Only the engine in use is voiced; the other keeps its last settings.
    if (out.engine == 1)
        voiceTwinDelay (twinDelay, p, row);
    else if (out.engine == 2)
        voiceEffects (effects, p, row);

    // The tank is chosen after any flip, so a new geometry is voiced into the tank that fades in.
    orv::ReverbTank& t = activeTank.load (std::memory_order_acquire) == 0 ? tankA : tankB;
    TankPass pass { t, p, rv, amb ? &ambience : nullptr, mode, context.programAlgorithm, rowTankQDb,
                    heldSize, heldPreDelay, heldSpread };
    // Order matters: voiceTiming sets scaledSize for the span, voiceModulationAndTone sets
    // wanderRatio and voiceEarlySoundAndFilters sets burstBaseMs for voiceEarlyField, and
    // voiceDiffusionAndInjection sets the spread the tail uses.
    pass.voiceTiming();
    pass.voiceDiffusionAndInjection();
    pass.voiceModulationAndTone();
    pass.voiceEarlySoundAndFilters();
    pass.voiceEarlyField();

    float tail = 0.0f;
    if (out.engine == 2)
        tail = effectsTailSeconds (p.fxLng, p.fxPdl, p.fxFbl, p.fxFbd);
    else if (out.engine == 1)
        tail = twinDelayTailSeconds (p.tdDly, p.tdFb, p.tdMst);
    else
        tail = reverbTailSeconds (t.decaySeconds, t.decayHighRatio, t.bassMultiply, heldPreDelay, pass.spreadUsed);
    out.tailSeconds = limitTailSeconds (tail);
    return out;
}
} // namespace programs
