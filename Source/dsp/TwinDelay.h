#pragma once

#include "CubicReadBatch.h"
#include "DelayLine.h"
#include "DspConstants.h"
#include "TankPrimitives.h"
#include "WanderBank.h"

#include <cmath>

namespace orv
{
// Four-line twin delay: a left and a right main line (0, 1) and a left and a
// right second line (2, 3), each read once per sample at its own, optionally wandering, time.
// Taps 0 and 1 pass a one-pole low-pass; the feedback matrix either cross-couples the second
// taps into the main lines (normal routing) or feeds the right main tap into both second lines
// (cross routing). The wet sum gets a fixed make-up gain; the dry input is added per channel.
//
// The voicing writes every setting and then calls deriveDelaySamples() (and dampCoefficient()
// for dampCoef); the engine converts times only in prepare and renders in process.
// Allocation happens only in the constructor (8-sample lines) and in prepare.
class TwinDelay
{
public:
    static constexpr int kLines = 4;
    // Make-up gain of the wet part.
    static constexpr float kMakeUpGain = 2.9174f;
    // Cross routing: shares of the right main tap sent to the left and right second lines.
    static constexpr float kCrossShareLeft = 0.32f;
    static constexpr float kCrossShareRight = 0.68f;
    // dampHz at or above this (and 0 or below) leaves a tap undamped.
    static constexpr float kDampOffHz = 20000.0f;

    double sampleRate = 48000.0;
    bool linearInterpolation = false;
    int lineLength = 8;
    int writeIndex = 0; // common write position; every line's own writeIndex follows it
    DelayLine lines[kLines]; // [0] main L, [1] main R, [2] second L, [3] second R

    float delayMs[kLines] = { 100.0f, 200.0f, 300.0f, 400.0f };
    float delaySamples[kLines] = { 4800.0f, 9600.0f, 14400.0f, 19200.0f };
    float tapLevel[kLines] = { 1.0f, 1.0f, 1.0f, 1.0f };
    float feedback[kLines] = { 0.0f, 0.0f, 0.0f, 0.0f };
    float dampHz[2] = { 0.0f, 0.0f };
    float dampCoef[2] = { 1.0f, 1.0f };
    float dampState[2] = { 0.0f, 0.0f };
    float pan[2] = { 0.0f, 1.0f }; // share of taps 0 and 1 sent to the right output
    int routing = 0;               // 1 = cross routing, anything else = normal
    float crossAmount = 0.0f;
    float dryLevel[2] = { 0.0f, 0.0f };
    float fineSamples[2] = { 0.0f, 0.0f }; // added to the left lines (0, 2) and the right lines (1, 3)
    float timeScale = 1.0f;

    WanderMod wander[kLines];
    float modDepthSamples = 0.0f; // 0 = no modulation
    // Rate of the modulators and the state for which the voicing last seeded them.
    float modRateHz = 0.0f;
    bool modValid = false;
    double modSampleRate = 0.0;

    TwinDelay()
    {
        for (auto& line : lines)
            line.resize (lineLength); // process before prepare reads and writes 8-sample lines
        for (auto& w : wander)
        {
            w.rngState = 1;
            w.holdSamples = 4800;
            w.smoothCoef = 0.01f;
        }
    }

    // One-pole low-pass coefficient: 1 - exp(-2 pi hz / sr) for 0 < hz < 20000, else 1 (off).
    static float dampCoefficient (float hz, double sampleRate) noexcept
    {
        if (hz > 0.0f && hz < kDampOffHz)
            return static_cast<float> (1.0 - std::exp (-kTwoPi * static_cast<double> (hz) / sampleRate));
        return 1.0f;
    }

    // delaySamples[i] = timeScale * sampleRate * delayMs[i] * 0.001 + fineSamples[i & 1],
    // limited to lineLength - 2 and then raised to 1 (prepare does this; so does the voicing).
    void deriveDelaySamples() noexcept
    {
        const double maxDelay = static_cast<double> (lineLength - 2);
        for (int i = 0; i < kLines; ++i)
        {
            double d = static_cast<double> (timeScale) * sampleRate * static_cast<double> (delayMs[i]) * 0.001
                       + static_cast<double> (fineSamples[i & 1]);
            if (d > maxDelay)
                d = maxDelay;
            if (d < 1.0)
                d = 1.0;
            delaySamples[i] = static_cast<float> (d);
        }
    }

    void prepare (double newSampleRate)
    {
        sampleRate = newSampleRate;
        const double len = std::trunc (newSampleRate * 4.0) + 64.0;
        lineLength = len > 8.0 ? static_cast<int> (len) : 8; // a nonsensical rate keeps usable lines
        for (auto& line : lines)
            line.resize (lineLength);
        for (int i = 0; i < 2; ++i)
            dampCoef[i] = dampCoefficient (dampHz[i], sampleRate);
        deriveDelaySamples();
        dampState[0] = dampState[1] = 0.0f;
        writeIndex = 0;
    }

    // The sample delaySamples writes back on one line (1 = the newest). Linear mode: no minimum;
    // cubic mode: below 3 samples exactly 3 back, otherwise Catmull-Rom.
    float readLine (int line, float d) const noexcept
    {
        return linearInterpolation ? lines[line].readLinear (d) : lines[line].read (d);
    }

    ORV_FORCE_INLINE void process (float inL, float inR, float& outL, float& outR) noexcept
    {
        // 1. Read the four taps (before the writes: a tap of d samples hears the input d samples ago).
        float t[kLines];
        if (modDepthSamples > 0.0f)
        {
            const float maxDelay = static_cast<float> (lineLength - 2);
            float d[kLines];
            for (int i = 0; i < kLines; ++i)
            {
                float di = delaySamples[i] + wander[i].step() * modDepthSamples;
                di = di > maxDelay ? maxDelay : di;
                d[i] = di < 1.0f ? 1.0f : di;
            }
            readTaps (d, t);
        }
        else
        {
            readTaps (delaySamples, t);
        }

        // Taps nobody hears read as 0, as the runs of processBlock() skip them.
        for (int i = 0; i < kLines; ++i)
            t[i] = tapHeard (i) ? t[i] : 0.0f;

        // 2. Damp the main taps.
        for (int i = 0; i < 2; ++i)
        {
            if (dampCoef[i] < 1.0f)
            {
                dampState[i] += dampCoef[i] * (t[i] - dampState[i]);
                t[i] = dampState[i];
            }
        }

        // 3. Write the four lines at the common index.
        float w0, w1, w2, w3;
        if (routing == 1)
        {
            w0 = inL + feedback[0] * t[0];
            w1 = inR + feedback[1] * t[1];
            w2 = inL + feedback[3] * t[3] + kCrossShareLeft * crossAmount * t[1];
            w3 = inR + feedback[2] * t[2] + kCrossShareRight * crossAmount * t[1];
        }
        else
        {
            w0 = inL + feedback[0] * t[0] + feedback[3] * t[3];
            w1 = inR + feedback[1] * t[1] + feedback[2] * t[2];
            w2 = inL + feedback[3] * t[3];
            w3 = inR + feedback[2] * t[2];
        }
        lines[0].write (w0);
        lines[1].write (w1);
        lines[2].write (w2);
        lines[3].write (w3);

        // 4. Advance the common index (the lines, all lineLength long, wrapped with it).
        writeIndex = lines[0].writeIndex;

        // 5. Levelled, panned taps with the make-up gain, plus the dry input.
        const float a = t[0] * tapLevel[0];
        const float b = t[1] * tapLevel[1];
        outL = (t[2] * tapLevel[2] + (1.0f - pan[0]) * a + (1.0f - pan[1]) * b) * kMakeUpGain + inL * dryLevel[0];
        outR = (t[3] * tapLevel[3] + pan[0] * a + pan[1] * b) * kMakeUpGain + inR * dryLevel[1];
    }

    // process() over n samples from arrays (out may not alias in). Runs of samples whose reads
    // all lie behind the run go stage by stage: every tap's reads, the damping, the writes and
    // the outputs, each in sample order with process()'s arithmetic, so the bits are the same.
    void processBlock (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
    {
        for (int start = 0; start < n;)
        {
            const int run = runLength (n - start);
            if (run < 2)
                process (inL[start], inR[start], outL[start], outR[start]);
            else
                processRun (inL + start, inR + start, outL + start, outR + start, run);
            start += run < 2 ? 1 : run;
        }
    }

private:
    static constexpr int kLongestRun = 64;
    // A bound on how far a modulator's output strays beyond [-1, 1] through its rounding.
    static constexpr float kModulatorBound = 1.001f;

    // How many samples (at most available) can go as one run: no read may reach a sample the run
    // writes, whatever the modulators do meanwhile.
    int runLength (int available) const noexcept
    {
        const float maxDelay = static_cast<float> (lineLength - 2);
        const float swing = modDepthSamples > 0.0f ? modDepthSamples * kModulatorBound : 0.0f;
        float nearest = 1.0e30f;
        for (int i = 0; i < kLines; ++i)
        {
            if (! tapHeard (i))
                continue;
            // As process() clamps it; a NaN counts as the shortest delay.
            float d = delaySamples[i] - swing;
            d = d >= 1.0f ? d : 1.0f;
            d = d < maxDelay ? d : maxDelay;
            nearest = d < nearest ? d : nearest;
        }
        // Cubic reads reach floor (d) - 1 back (d at least 3), linear ones trunc (d) back.
        const float reach = linearInterpolation ? nearest : DelayLine::atLeastReadMinimum (nearest) - 1.0f;
        int room = reach < static_cast<float> (kLongestRun) ? static_cast<int> (reach) : kLongestRun;
        return room < available ? room : available;
    }

    void processRun (const float* inL, const float* inR, float* outL, float* outR, int run) noexcept
    {
        const int first = lines[0].writeIndex;
        float t[kLines][kLongestRun];
        const float maxDelay = static_cast<float> (lineLength - 2);
        const bool moving = modDepthSamples > 0.0f;
        float steps[kLines][kLongestRun];
        if (moving)
        {
            WanderMod* const mods[kLines] = { &wander[0], &wander[1], &wander[2], &wander[3] };
            float* const out[kLines] = { steps[0], steps[1], steps[2], steps[3] };
            stepWanderFour (mods, out, run);
        }
        for (int i = 0; i < kLines; ++i)
        {
            float* const d = steps[i];
            if (moving)
            {
                for (int m = 0; m < run; ++m)
                {
                    float di = delaySamples[i] + d[m] * modDepthSamples;
                    di = di > maxDelay ? maxDelay : di;
                    d[m] = di < 1.0f ? 1.0f : di;
                }
            }
            DelayLine& line = lines[i];
            if (! tapHeard (i))
            {
                for (int m = 0; m < run; ++m)
                    t[i][m] = 0.0f;
            }
            else if (linearInterpolation)
            {
                const int kept = line.writeIndex;
                for (int m = 0; m < run; ++m)
                {
                    line.writeIndex = first + m >= lineLength ? first + m - lineLength : first + m;
                    t[i][m] = line.readLinear (moving ? d[m] : delaySamples[i]);
                }
                line.writeIndex = kept;
            }
            else if (! moving)
            {
                readCubicRun (line, delaySamples[i], DelayLine::kReadMinimum, first, run, t[i]);
            }
            else
            {
                for (int m = 0; m < run; ++m)
                    d[m] = DelayLine::atLeastReadMinimum (d[m]);
                readCubicShifted (line, first, d, t[i], run);
            }
        }

        for (int i = 0; i < 2; ++i)
        {
            if (dampCoef[i] < 1.0f)
            {
                float state = dampState[i];
                for (int m = 0; m < run; ++m)
                {
                    state += dampCoef[i] * (t[i][m] - state);
                    t[i][m] = state;
                }
                dampState[i] = state;
            }
        }

        float w[kLines][kLongestRun];
        for (int m = 0; m < run; ++m)
        {
            const float l = inL[m], r = inR[m];
            if (routing == 1)
            {
                w[0][m] = l + feedback[0] * t[0][m];
                w[1][m] = r + feedback[1] * t[1][m];
                w[2][m] = l + feedback[3] * t[3][m] + kCrossShareLeft * crossAmount * t[1][m];
                w[3][m] = r + feedback[2] * t[2][m] + kCrossShareRight * crossAmount * t[1][m];
            }
            else
            {
                w[0][m] = l + feedback[0] * t[0][m] + feedback[3] * t[3][m];
                w[1][m] = r + feedback[1] * t[1][m] + feedback[2] * t[2][m];
                w[2][m] = l + feedback[3] * t[3][m];
                w[3][m] = r + feedback[2] * t[2][m];
            }
        }
        for (int i = 0; i < kLines; ++i)
            lines[i].writeRun (w[i], run);
        writeIndex = lines[0].writeIndex;

        for (int m = 0; m < run; ++m)
        {
            const float a = t[0][m] * tapLevel[0];
            const float b = t[1][m] * tapLevel[1];
            outL[m] = (t[2][m] * tapLevel[2] + (1.0f - pan[0]) * a + (1.0f - pan[1]) * b) * kMakeUpGain + inL[m] * dryLevel[0];
            outR[m] = (t[3][m] * tapLevel[3] + pan[0] * a + pan[1] * b) * kMakeUpGain + inR[m] * dryLevel[1];
        }
    }

    // Whether tap i reaches the output, a line's input or a damping state; a tap that reaches
    // none (level and feedback 0) is not read, and counts as 0.
    bool tapHeard (int i) const noexcept
    {
        if (tapLevel[i] != 0.0f || feedback[i] != 0.0f)
            return true;
        if (i < 2 && dampCoef[i] < 1.0f)
            return true;
        return i == 1 && routing == 1 && crossAmount != 0.0f;
    }

    ORV_FORCE_INLINE void readTaps (const float* d, float* t) const noexcept
    {
        if (linearInterpolation)
            for (int i = 0; i < kLines; ++i)
                t[i] = lines[i].readLinear (d[i]);
        else
        {
            const DelayLine* const all[kLines] = { &lines[0], &lines[1], &lines[2], &lines[3] };
            readCubicBatch (all, d, t, kLines);
        }
    }
};
} // namespace orv
