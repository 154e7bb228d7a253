#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** A buffer's channels as one array, frame after frame: the layout
    libsndfile and libebur128 take. The storage stays between blocks and
    grows to the longest one. */
class InterleavedFrames
{
public:
    explicit InterleavedFrames (int numChannels) : channels (numChannels) {}

    /** The first numFrames frames of the buffer's first channels, interleaved;
        valid until the next call. */
    const float* from (const juce::AudioBuffer<float>& buffer, int numFrames)
    {
        if (capacity < numFrames)
        {
            samples.realloc ((size_t) numFrames * (size_t) channels);
            capacity = numFrames;
        }

        for (int c = 0; c < channels; ++c)
        {
            const auto* src = buffer.getReadPointer (c);

            for (int i = 0; i < numFrames; ++i)
                samples[(size_t) i * (size_t) channels + (size_t) c] = src[i];
        }

        return samples.get();
    }

private:
    int channels;
    juce::HeapBlock<float> samples;
    int capacity = 0;
};
