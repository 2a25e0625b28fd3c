#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

struct LoadedAudio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

// Reads a WAV or AIFF file. Returns an error message (empty on success).
juce::String readAudioFile (const juce::File& file, LoadedAudio& out);

// Writes a stereo WAV through a temporary file beside the target, renamed only when
// everything was written, so a failure never leaves a partial file behind.
juce::String writeWavAtomically (const juce::File& target, const juce::AudioBuffer<float>& audio,
                                 double sampleRate, bool floatSamples);

// Writes bytes the same way.
juce::String writeBytesAtomically (const juce::File& target, const juce::MemoryBlock& data);
