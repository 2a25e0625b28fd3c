#pragma once

namespace orv
{
// Four-line twin delay. Silent until its engine lands.
class TwinDelay
{
public:
    void prepare (double sampleRate) { sampleRateHz = sampleRate; }
    void process (float inL, float inR, float& outL, float& outR)
    {
        (void) inL;
        (void) inR;
        outL = 0.0f;
        outR = 0.0f;
    }

    double sampleRateHz = 0.0;
};
} // namespace orv
