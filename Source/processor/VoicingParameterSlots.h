#pragma once

#include "programs/VoicingPass.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The raw-value slots of every parameter the voicing pass reads, looked up once, so that a block
// fills the pass's parameter snapshot without any lookup by id.
class VoicingParameterSlots
{
public:
    explicit VoicingParameterSlots (juce::AudioProcessorValueTreeState& tree);

    // The current values, read once each.
    programs::VoicingParameters read() const noexcept;

private:
    struct Slot
    {
        std::atomic<float>* value;
        float programs::VoicingParameters::*field;
    };
    static constexpr int kScalarCount = 34;
    static constexpr int kPairCount = 5;
    Slot scalars[kScalarCount];
    std::atomic<float>* preEchoLevel[12];
    std::atomic<float>* preEchoDelay[12];
    std::atomic<float>* delayTime[4];
    std::atomic<float>* delayFeedback[4];
    std::atomic<float>* delayLevel[4];
    struct Pair
    {
        std::atomic<float>* value[2];
    };
    Pair pairs[kPairCount];
};
