#pragma once

#include "audio/InterleavedFrames.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <sndfile.h>

/** Writes an audio file block by block through libsndfile, in the format its
    name's extension names: 32-bit float for .wav (the default), .aif/.aiff
    and .caf, 24-bit for .flac, Vorbis for .ogg, MPEG layer III for .mp3.

    The lossy two take a quality from 0 to 10: Vorbis's own quality scale
    (as oggenc -q; variable bitrate), and for MP3 a constant bitrate from
    32 kbps (0) through 160 (4, 5), 192 (6) and 256 (8) to 320 (9, 10). */
class AudioFileWriter
{
public:
    /** The libsndfile format for a file name. Throws a usage error for an
        extension it does not write. */
    static int formatFor (const juce::File& file);

    /** Creates the file (its name decides the format: pass the final name
        as `formatName` when writing under a temporary one). Throws a
        failure when it cannot. */
    AudioFileWriter (const juce::File& file, const juce::File& formatName, int numChannels, double sampleRate,
                     int quality = defaultQuality);

    static constexpr int defaultQuality = 6, minQuality = 0, maxQuality = 10;
    ~AudioFileWriter();

    AudioFileWriter (const AudioFileWriter&) = delete;
    AudioFileWriter& operator= (const AudioFileWriter&) = delete;

    /** Writes the first numFrames frames of the buffer. Throws on error. */
    void write (const juce::AudioBuffer<float>& buffer, int numFrames);

    /** Flushes and closes; throws when the data did not reach the disk. */
    void close();

private:
    juce::File target;     ///< the name the user gave: messages name it
    SNDFILE* handle = nullptr;
    InterleavedFrames interleaved;
};
