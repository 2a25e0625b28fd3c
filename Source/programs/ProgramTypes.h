#pragma once

#include <cstdint>

namespace programs
{
// One early-field tap of a row's body-tap list.
struct BodyTap
{
    float delayMs;
    float gain;
    std::int32_t side; // 0 left, 1 right
};

// ProgramDef is assembled from three parts so that rows can share one parameter set.
struct ProgramName
{
    const char* name;
};

// Values copied into the host parameters when the program is loaded.
struct ProgramParameters
{
    float reverbTime;      // s   -> "rtm"
    float shapePercent;    // 0..100, "shp" receives shapePercent * 2.55
    float spread;          // ms  -> "spr"
    float size;            // m   -> "siz"; also the row's reference size
    float hfCutoff;        // Hz  -> "hfc"
    float preDelay;        // ms  -> "pdl"
    float bassMultiply;    //     -> "bas"
    float crossover;       // Hz  -> "xov"
    float rtHfCutoff;      // Hz  -> "rtc"
    float diffusion;       // %   -> "dif"
    std::int32_t mode;     // index of the "mode" choice
    float preEchoLevel[12]; //    -> "plv1".."plv12"
    float preEchoDelay[12]; // ms -> "pdel1".."pdel12"
    float spin;            //     -> "spn"
    float wander;          //     -> "wan"; also the row's reference wander
    float shelf;           //     -> "shl"
    float level;           // dB  -> "lev" when the trim gives no level
    std::int32_t engine;   // 0 reverb tank, 1 delay-type engine
};

// Per-row voicing that no parameter exposes.
struct ProgramVoicingBlock
{
    float width;
    float dampingPoles;
    float lowCutHz;
    float modDepthMs;
    float bassMapBlend;
    float hfCutoffScale;
    float dampingAmount;
    float outputShelfDb;
    float inputShelfDb;
    float inputShelfHz;
    std::int32_t earlyDry;
    float earlyToTank;
    float bloomOffsetMs;
    float bloomMix;
    float earlyLowpassHz;
    float densityAmount;
    float densityFeedback;
    float postAllpassAmount;
    float tapBurstMs;
    float decayHighRatio;
    float spreadScale;
    const BodyTap* bodyTaps;
    std::int32_t bodyTapCount;
    float bodyTapGain;
    float tankInputGain;
    float earlyFieldToTankGain;
    float earlyFieldDiffusion;
    float decayDiffusion;
    float earlyFieldSmoothHz;
    float bodyTapLowpassShare;
    float sizeFactor;
    float innerDiffusion;
    float modDiffusion;
    float allpassSkew;
    float modAllpassScale;
    float innerAllpassScale;
    float decayAllpassScale;
    float echoMirrorA;
    float echoMirrorB;
    float echoFlatten;
};

// One factory program row: name, parameter values, voicing block (in that order). Name and
// parameters are bases, read as rec.name, rec.reverbTime, ...; the voicing block is a member,
// rec.block, so that the row voicing can take it over whole.
struct ProgramDef : ProgramName, ProgramParameters
{
    ProgramVoicingBlock block;
};

// Effects-engine values of the rows 85..94.
struct EffectsProgramDef
{
    float fxSpn;
    float fxSlp;
    float fxLng;
    float fxWan;
    std::int32_t fxNum;
    float fxPdl;
    float fxMon;        // fraction; the parameter takes percent
    float fxFbl;        // linear; the parameter takes dB
    float fxFbd;
    float fxDif;
    float fxInd;
    bool fxSgn;
    float outputTrimDb;
};

// Twin-delay values of the rows 45..54.
struct TwinDelayProgramDef
{
    float delayMs[4];
    float level[4];      // linear
    float feedback[4];   // signed fraction
    float rolloffHz[2];  // 0 = off
    float pan[2];        // 0..1
    std::int32_t routing;
    float crossAmount;
    float modDepthMs;
    float modRateHz;
};

// Per-row trim applied on top of the row's voicing block.
struct ProgramTrim
{
    std::int32_t row;
    float decayScale;
    float decayHighRatio;
    float wanderScale;
    float hfCutoffScale;
    float inputShelfDbOffset;
    float inputShelfHz;
    float spreadScale;
    float twinLinearInterpolation;
    float directTapGain;
    float earlyDryForce;
    float spinOverride;
    float bassScale;
    float modScale;
    float inputDiffusionScale;
    float earlyFieldAmount;
    float sideBassGain;
    float sideBassHz;
    float gateThresholdDb;
    float gateRatio;
    float gateHoldMs;
    float earlyFieldLevelDb;
    float earlyFieldTaps;
    float levelTrimDb;
    float programLevelDb;
};

// Tank quantisation level of one row.
struct TankQEntry
{
    std::int32_t row;
    float db;
};
} // namespace programs
