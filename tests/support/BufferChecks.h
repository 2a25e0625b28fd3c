/*
 * Checks on rendered audio and test inputs: whether every sample of a buffer is finite, whether
 * two buffers match bit for bit, and a string built by repeating a piece a given number of times.
 */
#pragma once

// Small checks on rendered audio and test inputs, shared by the processor, renderer, stress and
// host tests.
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstring>
#include <string>

namespace bufferchecks
{
inline bool allFinite (const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (c, i)))
                return false;
    return true;
}

// Compares raw bytes with memcmp, so 0.0 and -0.0 count as different and two identical NaN
// patterns count as equal. Buffers of different shape return false before any sample is read.
inline bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

// The reserve makes room for the whole result at once; times of 0 gives an empty string.
inline std::string repeated (const std::string& piece, int times)
{
    std::string s;
    s.reserve (piece.size() * (size_t) times);
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}
} // namespace bufferchecks
