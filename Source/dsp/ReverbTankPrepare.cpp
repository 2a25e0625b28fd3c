// ReverbTank structure: prepare and clearing.
#include "DspConstants.h"
#include "FilterDesign.h"
#include "ReverbTank.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orv
{
namespace
{
int ceilSamples (double sr, double seconds) { return static_cast<int> (std::ceil (sr * seconds)); }
int truncSamples (double sr, double seconds) { return static_cast<int> (sr * seconds); }

template <typename T, std::size_t N>
void zeroArray (T (&a)[N])
{
    std::memset (a, 0, sizeof (a));
}
} // namespace

void ReverbTank::prepare (double sr)
{
    // Rate; every update operation below recomputes at the new rate, and the early-field
    // tables are rebuilt on the first sample.
    sampleRate = sr;
    designGrids.prepareFor (sr);
    injectCache.invalidate();
    geometryCache.invalidate();
    diffusionCache.invalidate();
    injectReadCache.invalidate();
    coefCache.invalidate();
    tapBurstCacheValid = false;
    wallCacheValid = false;
    earlyFieldRefresh = 0;
    // A fresh loop takes its decay design at once; later designs glide in, a step per refresh.
    loopHasRun = false;
    glideStepsLeft = 0;
    glideSteps = std::max (1, static_cast<int> (std::lround (decayGlideSeconds * sr / kEarlyFieldRefreshPeriod)));

    // Predelay line: up to 1.3 s, plus room for a chunk of input written ahead of its reads.
    preDelayLine.resize (truncSamples (sr, 1.3) + 12 + kEarlyFieldRefreshPeriod);

    // Modulator, early, wall, tone and burst state back to their start.
    driftValue = 0.0f;
    driftTarget = 0.0f;
    driftCountdown = 0;
    zeroArray (tapModValue);
    zeroArray (tapModStep);
    zeroArray (tapModCountdown);
    zeroArray (tapJumpPrev);
    zeroArray (tapJumpFade);
    zeroArray (earlyLowpassState1);
    zeroArray (earlyLowpassState2);
    std::memset (wallPeakState, 0, sizeof (wallPeakState));
    std::memset (wallCascade.state, 0, sizeof (wallCascade.state));
    zeroArray (outputToneState);
    zeroArray (earlyFieldSmoothState);
    zeroArray (tapBurstRingL);
    zeroArray (tapBurstRingR);
    driftRng = 0x51ED2701u;
    tapModRng = 0x1234ABCDu;
    tapBurstWrite = 0;

    // Tap burst at the new rate.
    setTapBurst (tapBurstMs, tapBurstCount);

    // Density chains.
    for (auto& ap : densityAllpass)
        ap.line.resize (ceilSamples (sr, 0.031) + 12);
    densityAmount = std::clamp (densityAmount, 0.0f, 1.0f);
    densityFeedback = std::clamp (densityFeedback, 0.0f, 0.85f);
    zeroArray (densityLast);
    if (sr > 0.0)
    {
        static constexpr double kDensitySeconds[8] = { 0.00079, 0.0008927, 0.00137, 0.0015481,
                                                       0.00211, 0.0023843, 0.00323, 0.0036499 };
        for (int i = 0; i < 8; ++i)
        {
            densityAllpass[i].delaySamples = static_cast<float> (std::round (sr * kDensitySeconds[i]));
            densityAllpass[i].gain = 0.62f * densityAmount;
        }
    }

    // Early low-pass.
    if (sr > 0.0 && earlyLowpassHz > 0.0f)
    {
        earlyLowpassOn = earlyLowpassHz < 0.47 * sr;
        earlyLowpassCoef = static_cast<float> (1.0 - std::exp (-kTwoPi * earlyLowpassHz / sr));
    }
    else
    {
        earlyLowpassOn = false;
        earlyLowpassCoef = 0.0f;
    }

    // Wall re-applied at the new rate (its cache was invalidated above).
    setBandwidthWallHz (wallHz, wallPeakDb, wallPeakHz, wallOrder, wallPeakQ);

    // Input shelf: optional high-pass on the shelf delta, then two first-order low shelves of half the dB.
    zeroArray (inputShelfHpState);
    zeroArray (inputShelfState);
    designInputShelfHighPass();
    designInputShelf();

    // Output high shelf.
    std::memset (outputShelfState, 0, sizeof (outputShelfState));
    designOutputShelf();

    // Output biquad, low cut and side bass.
    std::memset (outputBiquadState, 0, sizeof (outputBiquadState));
    zeroArray (lowCutState);
    sideBassGain = std::max (0.0f, sideBassGain);
    {
        const double f = std::max (std::min (static_cast<double> (sideBassHz), 0.45 * sr), 20.0);
        sideBassCoef = static_cast<float> (1.0 - std::exp (-kTwoPi * f / sr));
    }
    zeroArray (sideBassState);

    // Expander.
    gateEnvelopeDb = 0.0f;
    gateHoldCountdown = 0;
    gateEnvelopeValid = false;
    gateRatio = std::max (1.0f, gateRatio);
    gateAttackCoef = static_cast<float> (1.0 - std::exp (-1.0 / (sr * 0.001 * std::max (gateAttackMs, 0.05f))));
    gateReleaseCoef = static_cast<float> (1.0 - std::exp (-1.0 / (sr * 0.001 * std::max (gateReleaseMs, 0.05f))));
    gateHoldSamples = static_cast<int> (std::min (1.0e9, std::max (0.0f, gateHoldMs) * 0.001 * sr));

    // Output tone and low cut.
    outputToneCoef = static_cast<float> (1.0 - std::exp (-kTwoPi * outputToneHz / sr));
    lowCutCoef = lowCutHz > 0.0f ? static_cast<float> (1.0 - std::exp (-kTwoPi * lowCutHz / sr)) : 0.0f;

    // Injection cluster.
    updateInjection();

    // Input and early diffusers.
    {
        static constexpr double kInput[4] = { 0.008155, 0.0064, 0.020095, 0.014965 };
        for (int i = 0; i < 4; ++i)
            inputAllpass[i].line.resize (ceilSamples (sr, kInput[i]) + 12);
    }
    updateDiffusion();
    {
        static constexpr double kEarly[4] = { 0.00331, 0.00587, 0.00369, 0.00533 };
        for (int i = 0; i < 4; ++i)
            earlyAllpass[i].line.resize (ceilSamples (sr, kEarly[i]) + 12);
    }

    // Early-field diffusers, tank allpasses, post allpasses and tank delays.
    for (auto& ap : earlyFieldAllpass)
        ap.line.resize (ceilSamples (sr, 0.005) + 12);
    {
        static constexpr double kMod[2] = { 0.10887, 0.120765 };
        static constexpr double kB[2] = { 0.1884, 0.242325 };
        static constexpr double kC[2] = { 0.098745, 0.104205 };
        static constexpr double kD[2] = { 0.088065, 0.091845 };
        static constexpr double kPost1[2] = { 0.081195, 0.084555 };
        static constexpr double kPost2[2] = { 0.116865, 0.125505 };
        static constexpr double kDelayA[2] = { 0.22443, 0.212535 };
        static constexpr double kDelayB[2] = { 0.1875, 0.15942 };
        static constexpr double kDelayC[2] = { 0.225, 0.255825 };
        for (int k = 0; k < 2; ++k)
        {
            tankModAllpass[k].line.resize (ceilSamples (sr, kMod[k]) + 12);
            tankAllpassB[k].line.resize (ceilSamples (sr, kB[k]) + 12);
            tankAllpassC[k].line.resize (ceilSamples (sr, kC[k]) + 12);
            tankAllpassD[k].line.resize (ceilSamples (sr, kD[k]) + 12);
            postAllpass1[k].line.resize (ceilSamples (sr, kPost1[k]) + 12);
            postAllpass2[k].line.resize (ceilSamples (sr, kPost2[k]) + 12);
            tankDelayA[k].resize (truncSamples (sr, 0.075) + truncSamples (sr, kDelayA[k]) + 4);
            tankDelayB[k].resize (truncSamples (sr, 0.075) + truncSamples (sr, kDelayB[k]) + 4);
            tankDelayC[k].resize (truncSamples (sr, kDelayC[k]) + 68);
        }
    }

    // Geometry, once the tank lines exist (it also runs updateCoefficients and updateInjection).
    applyGeometry();

    // Last spin rate re-applied at the new rate.
    setSpin (spinCacheRate * 43.0f);

    // Loop filter state.
    zeroArray (extraDampState);
    zeroArray (highInState);
    zeroArray (highOutState);
    zeroArray (halfOutput);
    zeroArray (dampState);
    zeroArray (dampState2);
    std::memset (bassStageState, 0, sizeof (bassStageState));

    // Decay design (applyGeometry has normally just run it, so the cache answers).
    updateCoefficients();
}

void ReverbTank::clearRecirculatingState() noexcept
{
    for (int k = 0; k < 2; ++k)
    {
        tankDelayA[k].clear();
        tankDelayB[k].clear();
        tankDelayC[k].clear();
        tankModAllpass[k].line.clear();
        tankAllpassB[k].line.clear();
        tankAllpassC[k].line.clear();
        tankAllpassD[k].line.clear();
        postAllpass1[k].line.clear();
        postAllpass2[k].line.clear();
    }
    halfOutput[0] = 0.0f;
    halfOutput[1] = 0.0f;
    loopHasRun = false; // nothing circulates: the next design applies at once
}

void ReverbTank::clearLoopFilterStates() noexcept
{
    // A new program in a running tank: its design applies at once to the cleared filters.
    loopHasRun = false;
    zeroArray (highInState);
    zeroArray (highOutState);
    zeroArray (extraDampState);
    zeroArray (dampState);
    zeroArray (dampState2);
    std::memset (bassStageState, 0, sizeof (bassStageState));
}

bool ReverbTank::loopIsLoud() const noexcept
{
    const float highShelfTop = (highA0 - highA1) / (1.0f - highB1);
    return std::max (bassShelfGainSq, highShelfTop) > kLoudLoopGain;
}

void ReverbTank::designInputShelfHighPass() noexcept
{
    if (sampleRate > 0.0 && inputShelfHighPassHz > 0.0f)
    {
        const auto c = butterworthHighPass (inputShelfHighPassHz, sampleRate);
        inputShelfHpB0 = c.b0;
        inputShelfHpB1 = c.b1;
        inputShelfHpB2 = c.b2;
        inputShelfHpA1 = c.a1;
        inputShelfHpA2 = c.a2;
    }
}

void ReverbTank::designInputShelf() noexcept
{
    // Two first-order low shelves of half the dB each.
    inputShelfOn = inputShelfDb != 0.0f && sampleRate > 0.0;
    if (inputShelfOn)
    {
        const double s = std::pow (10.0, inputShelfDb / 40.0);
        const double u = std::tan (kPi * inputShelfHz / sampleRate);
        inputShelfA0 = static_cast<float> ((s * u + 1.0) / (1.0 + u));
        inputShelfA1 = static_cast<float> ((s * u - 1.0) / (1.0 + u));
        inputShelfB1 = static_cast<float> ((u - 1.0) / (u + 1.0));
    }
}

void ReverbTank::designOutputShelf() noexcept
{
    outputShelfOn = outputShelfDb != 0.0f && sampleRate > 0.0;
    if (outputShelfOn)
    {
        const double s = std::pow (10.0, outputShelfDb / 20.0);
        const double u = std::tan (kPi * outputShelfHz / sampleRate);
        outputShelfA0 = static_cast<float> ((s + u) / (1.0 + u));
        outputShelfA1 = static_cast<float> ((u - s) / (1.0 + u));
        outputShelfB1 = static_cast<float> ((u - 1.0) / (u + 1.0));
    }
}

void ReverbTank::setOutputHighPass (float hz) noexcept
{
    outputBiquadOn = hz;
    BiquadCoefficients c; // identity
    if (hz > 0.0f && sampleRate > 0.0)
        c = butterworthHighPass (hz, sampleRate);
    outputBiquad[0] = c.b0;
    outputBiquad[1] = c.b1;
    outputBiquad[2] = c.b2;
    outputBiquad[3] = c.a1;
    outputBiquad[4] = c.a2;
}
} // namespace orv
