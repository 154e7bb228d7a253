/*
 * Tracks the sample peak of each block directly and, when libebur128 could be set up, feeds the
 * same frames interleaved into its integrated-loudness state. A failed setup leaves the peak
 * working and the loudness at -inf.
 */
#include "audio/LoudnessMeter.h"

#include <ebur128.h>

#include <cmath>
#include <limits>

LoudnessMeter::LoudnessMeter (int numChannels, double sampleRate)
    : state (ebur128_init ((unsigned) numChannels, (unsigned long) sampleRate, EBUR128_MODE_I)),
      channels (numChannels), interleaved (numChannels)
{
    // A mono file is heard on both speakers: count it as two channels, as
    // the recommendation does for dual mono.
    if (state != nullptr && numChannels == 1)
        ebur128_set_channel (state, 0, EBUR128_DUAL_MONO);
}

LoudnessMeter::~LoudnessMeter()
{
    if (state != nullptr)
        ebur128_destroy (&state);
}

void LoudnessMeter::add (const juce::AudioBuffer<float>& buffer, int numFrames)
{
    // The peak is kept even when there is no loudness state.
    for (int c = 0; c < channels; ++c)
        peak = juce::jmax (peak, buffer.getMagnitude (c, 0, numFrames));

    if (state == nullptr)
        return;

    ebur128_add_frames_float (state, interleaved.from (buffer, numFrames), (size_t) numFrames);
}

double LoudnessMeter::peakDb() const
{
    // A peak of 0.5 gives 20 × log10(0.5) ≈ -6.0 dBFS; zero has no logarithm, hence -inf.
    return peak > 0.0f ? 20.0 * std::log10 ((double) peak) : -std::numeric_limits<double>::infinity();
}

double LoudnessMeter::integratedLufs() const
{
    double lufs = -HUGE_VAL;

    if (state == nullptr || ebur128_loudness_global (state, &lufs) != EBUR128_SUCCESS)
        return -std::numeric_limits<double>::infinity();

    return lufs;
}

juce::String formatLevel (double db)
{
    // One decimal place: -3.24 prints as "-3.2"; infinities and NaN print as "-inf".
    return std::isfinite (db) ? juce::String (db, 1) : juce::String ("-inf");
}
