/*
 * Loads and checks WAV or AIFF input, and writes WAV audio or raw bytes through a temporary file
 * so that a failed write leaves no partial file at the target path. probeAudioFile and
 * readAudioFile both go through openAudioFile, which rejects missing or unreadable files, anything
 * but mono or stereo, out-of-range sample rates and overlong inputs before any data is copied out.
 * Both writers fill a hidden temporary beside the target, then hand it to moveIntoPlace, and
 * delete the temporary on any failure. Every function returns an error message, or an empty string
 * on success.
 */
#include "AudioFiles.h"

namespace
{
// Batch renders write from several threads: a generator of its own, not the shared system one.
juce::File temporarySibling (const juce::File& target)
{
    // Keeping the temporary in the target's own folder keeps the final move inside one directory.
    // The leading dot hides it on Unix-like systems, and the random hex suffix keeps concurrent
    // writes to the same target apart.
    return target.getSiblingFile ("." + target.getFileName() + ".part-" + juce::String::toHexString (juce::Random().nextInt()));
}

juce::String moveIntoPlace (const juce::File& temp, const juce::File& target)
{
    if (! temp.moveFileTo (target))
    {
        // Deleting the temporary after a failed move stops stray .part files from piling up beside
        // the target.
        temp.deleteFile();
        return "cannot write " + target.getFullPathName();
    }
    return {};
}

juce::String openAudioFile (const juce::File& file, std::unique_ptr<juce::AudioFormatReader>& reader)
{
    if (! file.existsAsFile())
        return "input file not found: " + file.getFullPathName();

    juce::AudioFormatManager formats;
    // Passing true makes WAV the manager's default format; AIFF is registered as a second choice.
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    reader.reset (formats.createReaderFor (file));
    if (reader == nullptr)
        return "cannot read " + file.getFullPathName() + " as WAV or AIFF audio";
    if (reader->numChannels < 1 || reader->numChannels > 2)
        return "input must be mono or stereo, " + file.getFileName() + " has " + juce::String (reader->numChannels)
               + " channels";
    // The range is written negated so that a NaN rate, which fails both comparisons, is also
    // rejected.
    if (! (reader->sampleRate >= 8000.0 && reader->sampleRate <= 768000.0))
        return "unsupported sample rate " + juce::String (reader->sampleRate) + " in " + file.getFileName();
    // The cap is 48000 * 3600 * 4 = 691,200,000 samples, which is below the int maximum of
    // 2,147,483,647, so the (int) cast in readAudioFile cannot overflow.
    if (reader->lengthInSamples > (juce::int64) 48000 * 3600 * 4)
        return "input is too long: " + file.getFileName();
    return {};
}
} // namespace

bool hasAudioExtension (const juce::File& file)
{
    return file.hasFileExtension ("wav;wave;aif;aiff");
}

juce::String probeAudioFile (const juce::File& file, AudioFileInfo& out)
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    if (auto error = openAudioFile (file, reader); error.isNotEmpty())
        return error;
    out.channels = (int) reader->numChannels;
    out.sampleRate = reader->sampleRate;
    out.lengthInSamples = reader->lengthInSamples;
    return {};
}

juce::String readAudioFile (const juce::File& file, LoadedAudio& out)
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    if (auto error = openAudioFile (file, reader); error.isNotEmpty())
        return error;
    const int length = (int) reader->lengthInSamples;
    out.samples.setSize ((int) reader->numChannels, length);
    out.sampleRate = reader->sampleRate;
    // A zero-length file skips the read and succeeds with an empty buffer.
    if (length > 0 && ! reader->read (&out.samples, 0, length, 0, true, true))
        return "cannot read the samples of " + file.getFullPathName();
    return {};
}

juce::String writeWavAtomically (const juce::File& target, const juce::AudioBuffer<float>& audio,
                                 double sampleRate, bool floatSamples)
{
    if (target.isDirectory())
        return "output is a folder: " + target.getFullPathName();
    if (! target.getParentDirectory().isDirectory())
        return "output folder does not exist: " + target.getParentDirectory().getFullPathName();

    const auto temp = temporarySibling (target);
    {
        auto stream = std::make_unique<juce::FileOutputStream> (temp);
        if (! stream->openedOk())
            return "cannot write " + target.getFullPathName();

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
            stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), floatSamples ? 32 : 24, {}, 0));
        if (writer == nullptr)
        {
            // The stream is still owned here, so resetting it closes the temporary before it is
            // deleted.
            stream.reset();
            temp.deleteFile();
            return "cannot create a WAV writer for " + target.getFullPathName();
        }
        stream.release(); // the writer owns the stream now
        const bool ok = writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()) && writer->flush();
        // Destroying the writer closes the stream it owns, and this must happen before the
        // temporary is deleted or moved.
        writer.reset();
        if (! ok)
        {
            temp.deleteFile();
            return "writing " + target.getFullPathName() + " failed";
        }
    }
    return moveIntoPlace (temp, target);
}

juce::String writeBytesAtomically (const juce::File& target, const juce::MemoryBlock& data)
{
    // These are the same checks as in writeWavAtomically, reported with a single generic message.
    if (target.isDirectory() || ! target.getParentDirectory().isDirectory())
        return "cannot write " + target.getFullPathName();
    const auto temp = temporarySibling (target);
    if (! temp.replaceWithData (data.getData(), data.getSize()))
    {
        temp.deleteFile();
        return "cannot write " + target.getFullPathName();
    }
    return moveIntoPlace (temp, target);
}
