#pragma once

/** What a match is asked to do. The defaults are those of `lumarin match`. */
struct MatchOptions
{
    /** Width of the fractional-octave smoothing, in octaves (1/3 by default). */
    double smoothingOctaves = 1.0 / 3.0;

    /** The frequencies the fit and the error cover, in Hz. */
    double lowHz = 30.0, highHz = 16000.0;

    /** The share of the correction to apply: 0 (none) to 1 (all). */
    double amount = 1.0;

    /** Set the head gain (Outgain) to the level difference, within its range. */
    bool applyLevel = false;

    /** The sample rate the plug-in will run the setting at (the source's). */
    double sampleRate = 48000.0;

    /** A match needs this much sound (seconds) in the source and in the
        reference to say anything about their balance. */
    static constexpr double shortestSoundSeconds = 10.0;

    /** The limits the options must keep. */
    static constexpr double lowestHz = 10.0, highestHz = 24000.0;
    static constexpr double narrowestSmoothing = 1.0 / 24.0, widestSmoothing = 2.0;
};
