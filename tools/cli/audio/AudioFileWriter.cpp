#include "audio/AudioFileWriter.h"

#include "util/CliError.h"

#include <cerrno>

int AudioFileWriter::formatFor (const juce::File& file)
{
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

AudioFileWriter::AudioFileWriter (const juce::File& file, const juce::File& formatName, int numChannels, double sampleRate,
                                  int quality)
    : target (formatName), interleaved (numChannels)
{
    SF_INFO info {};
    info.samplerate = (int) sampleRate;
    info.channels = numChannels;
    info.format = formatFor (formatName);

    if (! sf_format_check (&info))
        throw Cli::failed ("cannot write " + formatName.getFileName().toStdString() + ": libsndfile cannot write that format at "
                           + std::to_string (info.samplerate) + " Hz with " + std::to_string (numChannels) + " channels");

    errno = 0;
    handle = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);

    // Named as the user named it (not the temporary written first), with
    // the system's reason when there is one.
    if (handle == nullptr)
    {
        if (errno != 0)
            throw Cli::cannotWrite (formatName.getFullPathName().toStdString(), errno);

        throw Cli::failed ("cannot write " + formatName.getFullPathName().toStdString() + ": " + sf_strerror (nullptr));
    }

    // Float output keeps overs as they are; only integer formats clip.
    sf_command (handle, SFC_SET_CLIPPING, nullptr, SF_TRUE);

    // libsndfile's defaults come out at 85 to 135 kbps on music. Its
    // compression level runs the other way (0 is the best), and for MP3 a
    // level names a bitrate only in constant-bitrate mode; both are set
    // before the first sample.
    const auto type = info.format & SF_FORMAT_TYPEMASK;

    if (type == SF_FORMAT_MPEG || type == SF_FORMAT_OGG)
    {
        if (type == SF_FORMAT_MPEG)
        {
            int mode = SF_BITRATE_MODE_CONSTANT;
            sf_command (handle, SFC_SET_BITRATE_MODE, &mode, sizeof (mode));
        }

        double level = 1.0 - juce::jlimit (minQuality, maxQuality, quality) / (double) maxQuality;
        sf_command (handle, SFC_SET_COMPRESSION_LEVEL, &level, sizeof (level));
    }
}

AudioFileWriter::~AudioFileWriter()
{
    if (handle != nullptr)
        sf_close (handle);
}

void AudioFileWriter::write (const juce::AudioBuffer<float>& buffer, int numFrames)
{
    if (sf_writef_float (handle, interleaved.from (buffer, numFrames), numFrames) != numFrames)
        throw Cli::failed ("cannot write " + target.getFullPathName().toStdString() + ": " + sf_strerror (handle));
}

void AudioFileWriter::close()
{
    if (handle == nullptr)
        return;

    sf_write_sync (handle);
    const auto result = sf_close (handle);
    handle = nullptr;

    if (result != 0)
        throw Cli::failed ("cannot finish " + target.getFullPathName().toStdString() + ": " + sf_error_number (result));
}
