#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

struct LoadedAudio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

// What a WAV or AIFF file holds, read from its header.
struct AudioFileInfo
{
    int channels = 0;
    double sampleRate = 0.0;
    juce::int64 lengthInSamples = 0;
};

// True for the extensions read as audio input (WAV and AIFF, any case).
bool hasAudioExtension (const juce::File& file);

// Opens a WAV or AIFF file and checks that it can be rendered, without reading its samples.
// Returns an error message (empty on success).
juce::String probeAudioFile (const juce::File& file, AudioFileInfo& out);

// Reads a WAV or AIFF file, with the same checks. Returns an error message (empty on success).
juce::String readAudioFile (const juce::File& file, LoadedAudio& out);

// Writes a stereo WAV through a temporary file beside the target, renamed only when
// everything was written, so a failure never leaves a partial file behind.
juce::String writeWavAtomically (const juce::File& target, const juce::AudioBuffer<float>& audio,
                                 double sampleRate, bool floatSamples);

// Writes bytes the same way.
juce::String writeBytesAtomically (const juce::File& target, const juce::MemoryBlock& data);
