#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <sndfile.h>

/** Reads an audio file block by block through libsndfile (WAV, AIFF, FLAC,
    Ogg, MP3 and whatever else it knows), as 32-bit float. */
class AudioFileReader
{
public:
    /** Opens the file. Throws a failure when it is missing, unreadable or not
        audio libsndfile understands. */
    explicit AudioFileReader (const juce::File& file);
    ~AudioFileReader();

    AudioFileReader (const AudioFileReader&) = delete;
    AudioFileReader& operator= (const AudioFileReader&) = delete;

    int numChannels() const noexcept      { return info.channels; }
    double sampleRate() const noexcept    { return (double) info.samplerate; }
    juce::int64 lengthInFrames() const noexcept { return (juce::int64) info.frames; }

    /** Reads up to the buffer's length into its first numChannels()
        channels; returns the frames read (0 at the end). Throws on a read
        error. */
    int read (juce::AudioBuffer<float>& buffer);

    /** Reads the whole remaining file. */
    juce::AudioBuffer<float> readAll();

private:
    juce::File source;
    SF_INFO info {};
    SNDFILE* handle = nullptr;
    juce::HeapBlock<float> interleaved;
    int interleavedFrames = 0;
};
