/*
 * Writes float audio blocks to a file through libsndfile, choosing container and encoding from a
 * file name's extension. The constructor checks the format, opens the handle and sets clipping.
 * Write interleaves each block into a reusable array before handing it over. Close flushes and
 * closes, reporting a failed close, so the destructor only releases a handle close never reached.
 */
#include "AudioFileWriter.h"

#include "CliError.h"

int AudioFileWriter::formatFor (const juce::File& file)
{
    // Lower-cased first, so "Take.FLAC" matches ".flac" and becomes 24-bit FLAC; a name with no
    // extension falls through to float WAV.
    const auto ext = file.getFileExtension().toLowerCase();

    if (ext == ".wav" || ext.isEmpty())   return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    if (ext == ".aif" || ext == ".aiff")  return SF_FORMAT_AIFF | SF_FORMAT_FLOAT;
    if (ext == ".caf")                    return SF_FORMAT_CAF | SF_FORMAT_FLOAT;
    if (ext == ".flac")                   return SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
    if (ext == ".ogg" || ext == ".oga")   return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    if (ext == ".mp3")                    return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;

    throw Cli::usage ("cannot write " + file.getFileName().toStdString()
                      + ": unknown audio extension (use .wav, .aiff, .caf, .flac, .ogg or .mp3)");
}

AudioFileWriter::AudioFileWriter (const juce::File& file, const juce::File& formatName, int numChannels, double sampleRate)
    : target (file), channels (numChannels)
{
    SF_INFO info {};
    info.samplerate = (int) sampleRate;
    info.channels = numChannels;
    info.format = formatFor (formatName);

    // Checked before opening, so a rate or channel count the format cannot take is reported
    // without creating a file.
    if (! sf_format_check (&info))
        throw Cli::failed ("cannot write " + formatName.getFileName().toStdString() + ": libsndfile cannot write that format at "
                           + std::to_string (info.samplerate) + " Hz with " + std::to_string (numChannels) + " channels");

    handle = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);

    if (handle == nullptr)
        throw Cli::failed ("cannot write " + file.getFullPathName().toStdString() + ": " + sf_strerror (nullptr));

    // Float output keeps overs as they are; only integer formats clip.
    sf_command (handle, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

AudioFileWriter::~AudioFileWriter()
{
    if (handle != nullptr)
        sf_close (handle);
}

void AudioFileWriter::write (const juce::AudioBuffer<float>& buffer, int numFrames)
{
    // The array only grows: a 512-frame block after a 1024-frame one reuses the larger storage.
    if (interleavedFrames < numFrames)
    {
        interleaved.realloc ((size_t) numFrames * (size_t) channels);
        interleavedFrames = numFrames;
    }

    for (int c = 0; c < channels; ++c)
    {
        const auto* src = buffer.getReadPointer (c);

        for (int i = 0; i < numFrames; ++i)
            interleaved[(size_t) i * (size_t) channels + (size_t) c] = src[i];
    }

    if (sf_writef_float (handle, interleaved.get(), numFrames) != numFrames)
        throw Cli::failed ("cannot write " + target.getFullPathName().toStdString() + ": " + sf_strerror (handle));
}

void AudioFileWriter::close()
{
    if (handle == nullptr)
        return;

    sf_write_sync (handle);
    const auto result = sf_close (handle);
    // Cleared before any throw so the destructor does not close the same handle a second time.
    handle = nullptr;

    if (result != 0)
        throw Cli::failed ("cannot finish " + target.getFullPathName().toStdString() + ": " + sf_error_number (result));
}
