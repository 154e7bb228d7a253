#pragma once

#include "audio/AudioFileWriter.h"
#include "preset/Setting.h"

#include <juce_core/juce_core.h>

#include <atomic>

/** What one rendered file reports. */
struct RenderResult
{
    juce::File input, output;
    double audioSeconds = 0.0;     ///< length of the audio
    double wallSeconds = 0.0;      ///< time the render took (reading, processing, writing)
    double peakInDb = 0.0, peakOutDb = 0.0;
    double loudnessIn = 0.0, loudnessOut = 0.0;   ///< integrated, LUFS

    double realtimeFactor() const   { return wallSeconds > 0.0 ? audioSeconds / wallSeconds : 0.0; }
};

/** Equalises one audio file through a plug-in instance of its own, loaded
    for the file's sample rate and channel count (mono or stereo), so every
    file is rendered as if by a fresh plug-in, whatever ran before it.
    Runs on any thread; the instance is created and destroyed on the
    message thread.
*/
struct FileRenderer
{
    juce::File bundle;
    Setting setting;
    int blockSize = 512;
    int quality = AudioFileWriter::defaultQuality;   ///< of .mp3 and .ogg outputs (AudioFileWriter)
    bool force = false;
    juce::Array<juce::File> inputs;   ///< every input of the run: no output may replace one

    /** Renders `input` into `output` (atomically). Adds the frames done to
        `progress` as it goes. Throws a Cli error on failure. */
    RenderResult render (const juce::File& input, const juce::File& output, std::atomic<juce::int64>& progress) const;

    /** Opens the input to check it can be rendered (exists, is audio, mono
        or stereo); returns its length in frames. Throws otherwise. */
    static juce::int64 checkInput (const juce::File& input);
};
