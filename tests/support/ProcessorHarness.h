/*
 * Drives a HalcyraProcessor as a host would: set parameters by their real value, prepare with a
 * bus layout, push a two-channel signal through in fixed-size blocks while collecting the output,
 * and build silent or impulse inputs.
 */
#pragma once

#include "processor/HalcyraProcessor.h"

#include <cmath>
#include <vector>

// Small helpers for driving the processor the way a host does.
namespace harness
{
// Maps the real value into the parameter's 0 to 1 range, then sets it with host notification. id
// must name an existing parameter.
inline void setParam (HalcyraProcessor& p, const char* id, float realValue)
{
    auto* r = p.apvts.getParameter (id);
    r->setValueNotifyingHost (r->convertTo0to1 (realValue));
}

inline void prepare (HalcyraProcessor& p, double rate, int block, int inputs = 2)
{
    // The bus layout is set before prepareToPlay so the processor is prepared for these channel
    // counts.
    p.setPlayConfigDetails (inputs, 2, rate, block);
    p.prepareToPlay (rate, block);
}

// Runs a two-channel signal through the processor in blocks; returns the output.
inline juce::AudioBuffer<float> render (HalcyraProcessor& p, const juce::AudioBuffer<float>& input, int block)
{
    juce::AudioBuffer<float> out (2, input.getNumSamples());
    juce::AudioBuffer<float> buf (2, block);
    juce::MidiBuffer midi;
    for (int pos = 0; pos < input.getNumSamples(); pos += block)
    {
        // The last block may be shorter: 1000 samples in blocks of 512 gives 512, then 488.
        // setSize keeps the buffer's memory.
        const int n = std::min (block, input.getNumSamples() - pos);
        buf.setSize (2, n, false, false, true);
        for (int c = 0; c < 2; ++c)
            buf.copyFrom (c, 0, input, std::min (c, input.getNumChannels() - 1), pos, n);
        p.processBlock (buf, midi);
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, pos, buf, c, 0, n);
    }
    return out;
}

inline juce::AudioBuffer<float> silence (int samples)
{
    juce::AudioBuffer<float> b (2, samples);
    b.clear();
    return b;
}

// Puts the same sample on both channels at index at, which must be below samples.
inline juce::AudioBuffer<float> impulse (int samples, int at = 0, float height = 1.0f)
{
    auto b = silence (samples);
    b.setSample (0, at, height);
    b.setSample (1, at, height);
    return b;
}

} // namespace harness
