#pragma once

#include "DecayDesignGrids.h"
#include "DelayLine.h"
#include "InputCache.h"
#include "TankPrimitives.h"

#include <cstdint>

namespace orv
{
// One early-field tap.
struct EarlyTap
{
    float delayMs = 0.0f;
    float gain = 0.0f;
    int side = 0;              // 0 = left lane, 1 = right lane
    float lowpassShare = 0.0f; // part of the tap routed through the early-field smoother
    bool feedsTank = true;
};

// Figure-eight plate reverb tank with predelay, early sound, injection cluster and output chain.
// Settings are plain public members; whoever writes them calls the matching update operation.
// Files: ReverbTankPrepare.cpp (structure, prepare, clear), ReverbTankProcess.cpp (blocks and chunks,
// early-field sums), ReverbTankInput.cpp (input side), ReverbTankLoop.cpp (loop and output chain),
// ReverbTankDecay.cpp with LoopResponse.h (decay design), ReverbTankGeometry.cpp (injection, diffusion,
// geometry), ReverbTankEarlyField.cpp (early field, bursts, modulation rates, output wall).
class ReverbTank
{
public:
    ReverbTank() = default;
    ReverbTank (const ReverbTank&) = default;
    // Complete value copy; vectors reallocate only when the target's buffers are smaller.
    ReverbTank& operator= (const ReverbTank&) = default;

    void prepare (double sampleRate);
    // One sample; the same as a block of one.
    void process (float in, float& outL, float& outR) noexcept;
    // numSamples samples; output is identical to calling process for each, whatever the block size.
    void processBlock (const float* in, float* outL, float* outR, int numSamples) noexcept;
    void clearRecirculatingState() noexcept;
    // The loop's filter memories (damping, bass stages, high shelf, extra damping), cleared when a
    // new program starts in a running tank so the old settings' states do not ring into it.
    void clearLoopFilterStates() noexcept;
    // Whether the loop's bass or high shelf lifts by more than kLoudLoopGain: the circulating
    // sound of the old settings would come out too loud under new ones.
    bool loopIsLoud() const noexcept;
    static constexpr float kLoudLoopGain = 16.0f;
    // Bound on the loop signal after the decay filters (+30 dB over full scale).
    static constexpr float kLoopCeiling = 32.0f;

    // Update operations; each returns at once when its cached inputs are unchanged.
    void updateCoefficients();
    void applyGeometry();
    void updateDiffusion();
    void updateInjection();
    void refreshInjectRead();
    void setSpin (float spin);
    void setBandwidthWallHz (float wallHz, float peakDb, float peakHz, int order, float peakQ);
    void setTapBurst (float ms, int count);
    void generateEarlyField (float level, float spanMs, int count, float slopeDb);
    void mirrorInjectionEchoes (float level, float spread);

    // Fixed-form filters, designed from their settings at the tank's rate (no cache: cheap).
    void designInputShelfHighPass() noexcept; // when the rate and inputShelfHighPassHz are positive
    void designInputShelf() noexcept;         // sets inputShelfOn
    void designOutputShelf() noexcept;        // sets outputShelfOn
    // The output biquad as a Butterworth high-pass at hz (on when hz > 0); identity before prepare.
    void setOutputHighPass (float hz) noexcept;

    static constexpr int kEarlyFieldMax = 512;
    // The early field's tap positions follow the wander at this pace (samples); blocks are cut into
    // chunks no longer than this, each within one set of positions.
    static constexpr int kEarlyFieldRefreshPeriod = 64;
    static constexpr int kTapBurstMax = 128;
    static constexpr int kTapBurstRing = 4096; // power of two; holds a 20 ms burst up to 204.8 kHz
    static constexpr int kWallMaxStages = 16;
    static constexpr int kInjectTaps = 24;
    static constexpr int kOutputTaps = 14;
    static constexpr int kTapMods = 18;
    static constexpr int kJumpFadeSamples = 144; // a tap jump's crossfade from the old position

    // ---- Rate and decay ----
    double sampleRate = 0.0;
    float decayHighRatio = 0.0f;
    float sizeScale = 1.0f;
    float decaySeconds = 2.4f;
    float bassMultiply = 1.5f;
    float dampingHz = 2800.0f;
    float crossoverHz = 150.0f;
    float preDelayMs = 14.0f;
    float loopGain = 0.5f, bassShelfGainSq = 1.0f, dampCoef = 0.5f;
    float bassA0 = 1.0f, bassA1 = 0.0f, bassB1 = 0.0f;
    float highA0 = 1.0f, highA1 = 0.0f, highB1 = 0.0f;
    float loopTrim = 1.0f, loopPeakGain = 0.0f;
    float highInState[2] = {}, highOutState[2] = {}; // high shelf input and output state per half
    float loopSeconds = 0.725f;
    float diffusion = 0.99f;
    float inputDiffusionScale = 1.0f;
    float echoFlatten = 0.0f;
    float spinCacheRate = 1.0f; // last spin rate in Hz
    bool spinCacheValid = false;
    double spinCacheSampleRate = 0.0;
    float earlyWanderMs = 0.21f;
    float tankQuantum = 0.0f;
    bool earlyDry = false;
    float directTapMs = 0.0f;
    float directTapGain = 0.0f;
    float extraDelayMs = 0.0f;
    float innerDiffusion = 0.0f, modDiffusion = 0.0f;
    float allpassSkew = 0.0f;
    float modAllpassScale = 1.0f, innerAllpassScale = 1.0f, decayAllpassScale = 1.0f;
    float driftMs = 0.0f;
    float driftValue = 0.0f, driftTarget = 0.0f;
    int driftCountdown = 0;
    std::uint32_t driftRng = 0x51ED2701u;
    float modDepthMs = 2.0f;
    float extraDampCoef = 0.0f;
    bool extraDampOn = false;
    float extraDampState[2] = {};
    float tapWobbleMs = 0.0f, tapWobbleHz = 6.0f;
    float tapModValue[kTapMods] = {}, tapModStep[kTapMods] = {};
    int tapModCountdown[kTapMods] = {};
    float tapJumpMs = 0.0f;
    float tapJumpPrev[4] = {};
    int tapJumpFade[4] = {};
    std::uint32_t tapModRng = 0x1234ABCDu;
    float outputToneMix = 0.0f;
    int dampingPoles = 1;
    bool bassCompensate = true;
    bool sizeScalesTimes = true;
    float decayDiffusion = 0.35f;
    float dampingAmount = 1.0f;
    float outputToneHz = 1650.0f;
    float outputToneCoef = 1.0f;
    float outputToneState[2] = {};
    bool wallOn = false;
    float wallHz = 0.0f;
    int wallStages = 4, wallOrder = 8;
    bool earlyLowpassOn = false;
    float earlyLowpassHz = 0.0f, earlyLowpassCoef = 0.0f;
    float earlyLowpassState1[2] = {}, earlyLowpassState2[2] = {}; // first and second pole, per lane
    bool wallPeakOn = false;
    float wallPeakDb = 0.0f, wallPeakHz = 0.0f, wallPeakQ = 2.0f;
    float wallPeak[5] = { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f }; // b0, b1, b2, a1, a2
    float wallPeakState[2][2] = {};                          // [channel][z1, z2]
    bool inputShelfOn = false;
    float inputShelfDb = 0.0f, inputShelfHz = 250.0f, inputShelfHighPassHz = 0.0f;
    float inputShelfHpB0 = 1.0f, inputShelfHpB1 = 0.0f, inputShelfHpB2 = 0.0f;
    float inputShelfHpA1 = 0.0f, inputShelfHpA2 = 0.0f;
    float inputShelfHpState[2] = {}; // z1, z2
    float inputShelfA0 = 1.0f, inputShelfA1 = 0.0f, inputShelfB1 = 0.0f;
    float inputShelfState[4] = {}; // stage 0 x1, y1, stage 1 x1, y1
    bool outputShelfOn = false;
    float outputShelfDb = 0.0f, outputShelfHz = 2500.0f;
    float outputShelfA0 = 1.0f, outputShelfA1 = 0.0f, outputShelfB1 = 0.0f;
    float outputShelfState[2][2] = {}; // [channel][x1, y1]
    struct WallCascade
    {
        float b0[kWallMaxStages] = {}, b1[kWallMaxStages] = {}, b2[kWallMaxStages] = {};
        float a1[kWallMaxStages] = {}, a2[kWallMaxStages] = {};
        float state[kWallMaxStages][2][2] = {}; // [stage][channel][z1, z2]
    } wallCascade;
    float lowCutHz = 0.0f, lowCutCoef = 0.0f;
    float lowCutState[2] = {};
    float outputBiquadOn = 0.0f;
    float outputBiquad[5] = { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f }; // b0, b1, b2, a1, a2
    float outputBiquadState[2][2] = {};                          // [channel][z1, z2]
    float width = 1.0f;
    float sideBassGain = 1.0f, sideBassHz = 500.0f, sideBassCoef = 0.0f;
    float sideBassState[2] = {};
    float gateThresholdDb = -1000.0f, gateRatio = 1.0f;
    float gateAttackCoef = 1.0f, gateReleaseCoef = 1.0f, gateEnvelopeDb = 0.0f;
    bool gateEnvelopeValid = false;
    float gateAttackMs = 1.0f, gateReleaseMs = 8.0f, gateHoldMs = 0.0f;
    int gateHoldSamples = 0, gateHoldCountdown = 0;

    // ---- Early sound and injection ----
    float injectAmount = 0.0f, injectSpanMs = 0.0f;
    float injectOffsetMs[kInjectTaps] = {}, injectGain[kInjectTaps] = {};
    float injectDirectGain = 1.0f;
    float earlyTapMs[12] = {}, earlyTapGain[12] = {};
    bool earlyTimesAbsolute = true;
    int earlyFieldRefresh = 0;
    // The early field's read offsets and gains, rebuilt every 64 samples. Offsets are samples back,
    // at least 3 and reduced modulo the pre-delay line. Per output lane (0 left, 1 right), the
    // lane's taps with a direct and with a smoothed gain; for the tank feed, the taps feeding it;
    // each list in table order and without the taps whose gain is 0 (they would add nothing).
    struct EarlySumTaps
    {
        int count = 0;
        int samples[kEarlyFieldMax] = {};
        float gain[kEarlyFieldMax] = {};
        void add (int offset, float g) noexcept
        {
            if (g == 0.0f)
                return;
            samples[count] = offset;
            gain[count++] = g;
        }
    };
    EarlySumTaps earlyDirectTaps[2], earlySoftTaps[2], earlyTankTaps;
    float earlyFieldSmooth = 0.0f;
    float earlyFieldSmoothState[2] = {};
    EarlyTap earlyField[kEarlyFieldMax];
    float earlyFieldToTankGain = 0.0f;
    float earlyFieldToTankSum = 0.0f;
    // Per chunk, per sample: the early-tap wander (ms; [0] even taps, [1] odd), the early field's
    // direct (A) and smoothed (B) lane sums ([lane][sample]) and its tank feed.
    float chunkEarlyWander[2][kEarlyFieldRefreshPeriod] = {};
    float chunkWander[8][kEarlyFieldRefreshPeriod] = {}; // each wander modulator's steps
    float chunkLaneA[2][kEarlyFieldRefreshPeriod] = {}, chunkLaneB[2][kEarlyFieldRefreshPeriod] = {};
    float chunkToTank[kEarlyFieldRefreshPeriod] = {};
    // Per chunk, per sample: the pre-delay line's fixed reads (pre-delay, its offset read, the
    // injection cluster's weighted sum, the direct tap).
    float chunkPreDelay[kEarlyFieldRefreshPeriod] = {}, chunkPreOffset[kEarlyFieldRefreshPeriod] = {};
    float chunkInject[kEarlyFieldRefreshPeriod] = {}, chunkDirectTap[kEarlyFieldRefreshPeriod] = {};
    // Per chunk, per sample: the diffused tank input and the early sound ([0] left, [1] right).
    float chunkTankIn[kEarlyFieldRefreshPeriod] = {};
    float chunkEarlyOut[2][kEarlyFieldRefreshPeriod] = {};
    // Per chunk, per sample: the loop's modulators (tap modulators, the modulated allpasses'
    // shifts, the first and last delays' wandering centres with the drift), the jump fades of the
    // last [0], [1] and first [2], [3] delays' reads, and the halves' outputs.
    float chunkTapMod[kTapMods][kEarlyFieldRefreshPeriod] = {};
    bool tapModsOn = false;   // the chunk's tap modulators move (else chunkTapMod is all 0)
    bool jumpFadesOn = false; // some jump fade runs in the chunk (valid while tapModsOn is false)
    float chunkAllpassMod[2][kEarlyFieldRefreshPeriod] = {};
    float chunkCentreA[2][kEarlyFieldRefreshPeriod] = {}, chunkCentreB[2][kEarlyFieldRefreshPeriod] = {};
    int chunkJumpFade[4][kEarlyFieldRefreshPeriod] = {};
    float chunkJumpPrev[4][kEarlyFieldRefreshPeriod] = {};
    float chunkHalfOut[2][kEarlyFieldRefreshPeriod] = {};
    // The longest run the loop takes at once; 1 makes the loop sample by sample, the order that
    // every run gives the same samples as.
    int longestLoopRun = kEarlyFieldRefreshPeriod;
    int earlyFieldCount = 0;
    int tapBurstCount = 24;
    float tapBurstMs = 0.0f;
    bool tapBurstOn = false;
    int tapBurstDelayL[kTapBurstMax] = {}, tapBurstDelayR[kTapBurstMax] = {};
    float tapBurstGainL[kTapBurstMax] = {}, tapBurstGainR[kTapBurstMax] = {};
    float tapBurstRingL[kTapBurstRing] = {}, tapBurstRingR[kTapBurstRing] = {};
    int tapBurstWrite = 0;

    // ---- Lines and allpass sections ----
    TankAllpass postAllpass1[2], postAllpass2[2];
    float postAllpassAmount = 0.0f;
    TankAllpass densityAllpass[8];
    TankAllpass earlyFieldAllpass[4];
    float earlyFieldDiffusion = 0.0f, densityAmount = 0.0f, densityFeedback = 0.0f;
    float densityLast[2] = {};
    float tankInputGain = 1.0f;
    float earlyTapLevel = 1.0f, earlyToTank = 0.0f;
    float preDelayOffsetMs = 0.0f, preDelayOffsetMix = 1.0f;
    DelayLine preDelayLine;
    TankAllpass inputAllpass[4];
    TankAllpass earlyAllpass[4];
    TankAllpass tankModAllpass[2];
    TankAllpass tankAllpassB[2];
    TankAllpass tankAllpassC[2];
    TankAllpass tankAllpassD[2];
    DelayLine tankDelayA[2];
    DelayLine tankDelayB[2];
    DelayLine tankDelayC[2];
    float outputTapSamples[kOutputTaps] = {};
    float injectReadSamples[kInjectTaps] = {};
    float preDelaySamples = 1.0f, preDelayOffsetSamples = 1.0f, directTapSamples = 1.0f;
    float tankDelayCSamples[2] = {}, tankDelayACenter[2] = {}, tankDelayBCenter[2] = {};
    WanderMod wander[8]; // [0],[1] modulated allpasses, [2],[3] tankDelayA, [4],[5] tankDelayB, [6],[7] early taps
    float halfOutput[2] = {};
    float dampState[2] = {}, dampState2[2] = {};
    float bassStageState[4][2] = {}; // stage 0 in, stage 0 out, stage 1 in, stage 1 out; [half]

    // ---- Update caches: the inputs each operation last ran with; prepare invalidates them all ----
    InputCache coefCache;       // updateCoefficients
    DecayDesignGrids designGrids; // the decay design's frequency grids at the present rate
    InputCache geometryCache;   // applyGeometry
    InputCache diffusionCache;  // updateDiffusion
    InputCache injectCache;     // updateInjection: amount and effective span
    InputCache injectReadCache; // refreshInjectRead; updateInjection invalidates it (new offsets)
    double tapBurstCacheSampleRate = 0.0;
    bool tapBurstCacheValid = false;
    double wallCacheSampleRate = 0.0;
    bool wallCacheValid = false;

    // ---- Decay glide ----
    // A new decay design reaches a running loop over about 20 ms instead of at once: the loop
    // gain, trim, damping and both shelves move geometrically, a step at each early-field refresh,
    // so that no sequence of designs releases one design's stored lift into the next. The last
    // step lands on the design's exact coefficients; a loop that has not run (or was just cleared
    // for a new program) takes a design at once.
    static constexpr float kDecayGlideSeconds = 0.02f;
    float decayGlideSeconds = kDecayGlideSeconds; // taken by prepare; 0 applies a design at the next refresh
    // What the coefficients are made from: all positive, so that they glide by constant ratios.
    struct DecayShape
    {
        float loopGain = 0.5f, loopTrim = 1.0f, dampCoef = 0.5f;
        float bassShelf = 1.0f, bassTan = 1.0f, highShelf = 1.0f; // shelf gains, tan of the crossover
    };
    struct LoopCoefficients
    {
        float loopGain, loopTrim, dampCoef, bassA0, bassA1, bassB1, highA0, highA1, highB1;
    };
    DecayShape designedShape; // of the last design
    DecayShape glideShape;    // what the loop runs now
    float glideRatio[6] = { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    LoopCoefficients glideTarget {};
    // The high shelf's fixed 2.5 kHz terms at this rate, taken when a glide starts: tan term, 1 / (1 + it).
    double glideHighTan = 1.0, glideHighNorm = 0.5;
    int glideStepsLeft = 0;
    int glideSteps = 1;
    bool loopHasRun = false;

private:
    // The decay design proper; false when its inputs are unchanged (or the rate is unknown).
    bool designDecay();
    LoopCoefficients loopCoefficients() const noexcept;
    void setLoopCoefficients (const LoopCoefficients& c) noexcept;
    // Starts a glide from the coefficients and shape the loop ran before the new design.
    void startDecayGlide (const LoopCoefficients& from, const DecayShape& fromShape) noexcept;
    // One step of a running glide.
    void stepDecayGlide() noexcept;
    // The tank input and the early sound of count samples whose input was written from
    // pre-delay index firstWrite on, with their early-field sums and fixed reads computed; leaves
    // the pre-delay line's write index after the last of them.
    void renderTankInput (int firstWrite, int count) noexcept;
    // The loop and the output chain for count samples whose tank input and early sound are
    // rendered.
    void renderLoop (int count, float* outL, float* outR) noexcept;
    // Steps the loop's modulators over count samples, keeping their outputs per chunk sample.
    void stepLoopModulators (int count) noexcept;
    // One step of the tap modulators and the jump fades, kept for sample index of the chunk.
    void stepTapModulators (int index, float msToSamples) noexcept;
    // How many samples from start (of at most available) the loop can take as one run.
    int loopRunLength (int start, int available) const noexcept;
    // The extremes of the loop's reads over a run, each at least the reads' minimum.
    struct LoopReach
    {
        float nearestEnd[2] = { 1.0e30f, 1.0e30f }, farthestEnd[2] = { DelayLine::kReadMinimum, DelayLine::kReadMinimum };
        float nearestAllpass[2] = { 1.0e30f, 1.0e30f };
        float farthestAllpass[2] = { DelayLine::kReadMinimum, DelayLine::kReadMinimum };
        float farthestFirst[2] = { DelayLine::kReadMinimum, DelayLine::kReadMinimum };
        float tapModPeak = 0.0f; // the output taps' largest modulation
    };
    LoopReach movingLoopReach (int start, int available) const noexcept;
    // The same while no tap modulator moves and no jump fade runs (most programs), four at a time.
    LoopReach stillLoopReach (int start, int available) const noexcept;
    int runLengthFor (const LoopReach& reach, int available) const noexcept;
    // The loop for run samples from start; its halves' outputs go to chunkHalfOut.
    void renderLoopRun (int start, int run) noexcept;
    // Half k's last-delay reads for count samples from start, the first as of write index
    // firstIndex (the sample's own write made), with their jump fades.
    void readLoopEnds (int k, int start, int count, int firstIndex) noexcept;
    // Reads of a wandering delay line for count samples from start, the first as of write index
    // firstIndex: at centre plus tapMod, crossfaded from the previous jump position while jump
    // fade j runs (centre, tapMod and the fades indexed by chunk sample).
    void readJumpFaded (DelayLine& line, int firstIndex, int j, const float* centre, const float* tapMod, int start,
                        int count, float* out) noexcept;
    // The line output tap j reads. Taps 0-6 make the left output, 7-13 the right, from the first
    // delays (0), the decay allpasses' lines (1) and the last delays (2) of both halves.
    const DelayLine& outputTapLine (int j) const noexcept
    {
        static constexpr int kLine[kOutputTaps] = { 0, 0, 1, 2, 0, 1, 2, 0, 0, 1, 2, 0, 1, 2 };
        static constexpr int kHalf[kOutputTaps] = { 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1 };
        const int half = kHalf[j];
        return kLine[j] == 0 ? tankDelayA[half] : (kLine[j] == 1 ? tankAllpassB[half].line : tankDelayB[half]);
    }
    DelayLine& outputTapLine (int j) noexcept
    {
        return const_cast<DelayLine&> (static_cast<const ReverbTank&> (*this).outputTapLine (j));
    }
    // The output chain of sample index, from its fourteen output tap reads v.
    void renderOutputSample (int index, const float* v, float& outL, float& outR) noexcept;
    // The pre-delay line's reads at fixed delays for count samples from pre-delay index firstWrite
    // on, a delay at a time (consecutive reads, side by side).
    void readFixedTaps (int firstWrite, int count) noexcept;
    bool injectionOn() const noexcept;
    // Rebuilds the early field's read positions and gain splits for the wander at this sample.
    void refreshEarlyFieldTaps (float wanderEven, float wanderOdd) noexcept;
    // The early field's lane sums and tank feed for count samples whose input was written from
    // pre-delay index firstWrite on.
    void sumEarlyField (int firstWrite, int count) noexcept;
    // One list's sums over count samples into sum (which it overwrites).
    void sumTaps (const EarlySumTaps& taps, int firstWrite, int count, float* sum) const noexcept;
};
} // namespace orv
