/*
 * Opens an audio file with libsndfile and delivers it as per-channel float. Read fills a caller's
 * buffer block by block through a reusable interleaved array. ReadAll loops read in 8192-frame
 * blocks into one buffer sized from the header's frame count.
 */
#include "audio/AudioFileReader.h"

#include "util/CliError.h"

AudioFileReader::AudioFileReader (const juce::File& file)  : source (file)
{
    const auto path = file.getFullPathName().toStdString();

    // Tested first so a missing file and a directory each get their own message instead of
    // libsndfile's generic one.
    if (! file.existsAsFile())
        throw Cli::failed ("input " + path + (file.isDirectory() ? " is a directory" : " does not exist"));

    handle = sf_open (path.c_str(), SFM_READ, &info);

    if (handle == nullptr)
        throw Cli::failed ("cannot read " + path + ": " + sf_strerror (nullptr));
}

AudioFileReader::~AudioFileReader()
{
    if (handle != nullptr)
        sf_close (handle);
}

int AudioFileReader::read (juce::AudioBuffer<float>& buffer)
{
    const int frames = buffer.getNumSamples();
    const int channels = info.channels;

    if (interleavedFrames < frames)
    {
        interleaved.realloc ((size_t) frames * (size_t) channels);
        interleavedFrames = frames;
    }

    const auto got = (int) sf_readf_float (handle, interleaved.get(), frames);

    // A short count without an error is the end of the file, not a failure.
    if (got < frames && sf_error (handle) != SF_ERR_NO_ERROR)
        throw Cli::failed ("cannot read " + source.getFullPathName().toStdString() + ": " + sf_strerror (handle));

    // Only channels both the file and the buffer have are filled; any further buffer channels keep
    // what they held.
    for (int c = 0; c < channels && c < buffer.getNumChannels(); ++c)
    {
        auto* dest = buffer.getWritePointer (c);

        for (int i = 0; i < got; ++i)
            dest[i] = interleaved[(size_t) i * (size_t) channels + (size_t) c];
    }

    return got;
}

juce::AudioBuffer<float> AudioFileReader::readAll()
{
    juce::AudioBuffer<float> all (info.channels, (int) juce::jmax<juce::int64> (0, info.frames));
    juce::AudioBuffer<float> block (info.channels, 8192);
    int done = 0;

    while (done < all.getNumSamples())
    {
        const int got = read (block);

        if (got == 0)
            break;

        // Caps the copy so frames beyond the header's count are dropped rather than written past
        // the buffer.
        const int n = juce::jmin (got, all.getNumSamples() - done);

        for (int c = 0; c < info.channels; ++c)
            all.copyFrom (c, done, block, c, 0, n);

        done += n;
    }

    // Shrinks to the frames actually read, keeping them, when the file ended early.
    all.setSize (info.channels, done, true);
    return all;
}
