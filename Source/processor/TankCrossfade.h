#pragma once

#include <atomic>

// The blend from the outgoing to the incoming reverb tank after a program or geometry change.
// A starter makes the incoming tank ready, flips the active tank, then calls start(); the audio
// thread renders both tanks and calls blend() per sample until the crossfade ends.
class TankCrossfade
{
public:
    static constexpr double kSeconds = 0.3;
    // The count of samples since the last crossfade ended saturates here (2^30).
    static constexpr int kSamplesSinceEndMax = 1 << 30;
    // Levels below this linear gain count as silent: the outgoing tank is not scaled up from 0.
    static constexpr float kSilentLevelGain = 1e-9f;

    // A 300 ms crossfade at this rate; ends any running one and saturates the count.
    void prepare (double sampleRate) noexcept;

    // Starts from position 0. fromGain is the linear wet level the outgoing tank had; equal-power
    // gains suit two different tanks, linear ones two settings of the same. The running flag is
    // set last, after everything the audio thread reads with it.
    void start (float fromGain, bool equalPower) noexcept;

    bool isRunning() const noexcept { return running.load (std::memory_order_acquire); }
    // Ends a running crossfade at once (its incoming tank plays on alone).
    void cancel() noexcept
    {
        running.store (false, std::memory_order_release);
        position = 1.0f;
    }
    // As if no crossfade had run for a long time: the next geometry change copies a tank.
    void forgetLastEnd() noexcept { samplesSinceCrossfade = kSamplesSinceEndMax; }
    // Whether prepare has given it a step (a crossfade can run).
    bool isPrepared() const noexcept { return step > 0.0f; }

    // One sample while running: advances the position (the crossfade ends at 1) and mixes the
    // outgoing tank's output into the incoming one's. The wet signal is scaled by the present
    // levelGain later, so the outgoing part is rescaled to keep the level it had.
    void blend (float& wetL, float& wetR, float outgoingL, float outgoingR, float levelGain) noexcept;

    // Of the next maxSamples samples, how many blend() takes while running: all of them, or up to
    // and including the one on which the crossfade ends (the position's steps added as blend adds them).
    int samplesLeft (int maxSamples) const noexcept
    {
        float p = position;
        for (int n = 1; n <= maxSamples; ++n)
        {
            p = p + step;
            if (p >= 1.0f)
                return n;
        }
        return maxSamples;
    }

    // After each block: counts the samples since the last crossfade ended, while none runs.
    void countBlock (int numSamples) noexcept;

    int samplesSinceEnd() const noexcept { return samplesSinceCrossfade; }

private:
    // Written by the starter before running is set; read by the audio thread after it sees running.
    std::atomic<bool> running { false };
    float position = 1.0f;
    float fromGain = 1.0f;
    bool equalPower = false;
    float step = 0.0f;
    int samplesSinceCrossfade = kSamplesSinceEndMax;
};
