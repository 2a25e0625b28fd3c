#pragma once

#include "dsp/DspConstants.h"

#include <cmath>

// The fixed output shelf of one channel: the bilinear image of (s + wz) / (s + wp), unity at
// high frequencies and a shelf below a few hertz that keeps DC and subsonic drift off the output.
struct OutputShelf
{
    // Corner frequencies per side; the sides differ slightly so the two channels do not drift alike.
    static constexpr double kLeftPoleHz = 4.998;
    static constexpr double kLeftZeroHz = 1.424;
    static constexpr double kRightPoleHz = 6.515;
    static constexpr double kRightZeroHz = 1.498;

    float b0 = 1.0f, b1 = 0.0f, a1 = 0.0f, x1 = 0.0f, y1 = 0.0f;

    // Coefficients computed in double, stored as float; the filter state starts at rest.
    static OutputShelf design (double sampleRate, double poleHz, double zeroHz) noexcept
    {
        const double k = 2.0 * sampleRate;
        const double cp = std::tan (orv::kPi * poleHz / sampleRate);
        const double cz = std::tan (orv::kPi * zeroHz / sampleRate);
        const double norm = k + cp * k;
        OutputShelf f;
        f.b0 = (float) ((cz * k + k) / norm);
        f.b1 = (float) ((cz * k - k) / norm);
        f.a1 = (float) ((cp * k - k) / norm);
        return f;
    }
    static OutputShelf left (double sampleRate) noexcept { return design (sampleRate, kLeftPoleHz, kLeftZeroHz); }
    static OutputShelf right (double sampleRate) noexcept { return design (sampleRate, kRightPoleHz, kRightZeroHz); }

    void process (float* data, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = data[i];
            const float y = b0 * x + b1 * x1 - a1 * y1;
            x1 = x;
            y1 = y;
            data[i] = y;
        }
    }
};
