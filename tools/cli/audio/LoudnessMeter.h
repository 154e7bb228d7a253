#pragma once

#include "audio/InterleavedFrames.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <ebur128.h>

/** Sample peak and integrated loudness (EBU R128, through libebur128) of a
    signal fed to it block by block. */
class LoudnessMeter
{
public:
    LoudnessMeter (int numChannels, double sampleRate);
    ~LoudnessMeter();

    LoudnessMeter (const LoudnessMeter&) = delete;
    LoudnessMeter& operator= (const LoudnessMeter&) = delete;

    /** Adds the first numFrames frames of the buffer. */
    void add (const juce::AudioBuffer<float>& buffer, int numFrames);

    /** The largest absolute sample, in dBFS (-inf for silence). */
    double peakDb() const;

    /** The integrated loudness in LUFS (-inf when everything was gated out,
        for example silence or less than 400 ms). */
    double integratedLufs() const;

private:
    ebur128_state* state = nullptr;
    int channels;
    float peak = 0.0f;
    InterleavedFrames interleaved;
};

/** A level for a report: "-3.2" or "-inf". */
juce::String formatLevel (double db);
