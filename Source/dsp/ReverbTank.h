#pragma once

namespace orv
{
// Placeholder reverb tank: silent until the figure-eight tank lands.
class ReverbTank
{
public:
    void prepare (double sampleRate) { sampleRateHz = sampleRate; }
    void process (float in, float& outL, float& outR)
    {
        (void) in;
        outL = 0.0f;
        outR = 0.0f;
    }

    double sampleRateHz = 0.0;
};
} // namespace orv
