#pragma once

#include <cmath>

/** The frequency axis every spectrum of the match lives on: points spaced
    1/24 octave apart from 10 Hz up to 24 kHz. One axis for files of any
    sample rate, so sources and references of different rates average and
    compare point by point; fine enough that the narrowest bell the panel
    can make (about 0.6 octave wide) is drawn by a dozen points. */
namespace SpectrumGrid
{
    constexpr double lowestHz = 10.0;
    constexpr double highestHz = 24000.0;
    constexpr int pointsPerOctave = 24;

    /** Points on the axis: 10 Hz · 2^(k/24) for k = 0 .. size - 1, the last at or below 24 kHz. */
    constexpr int size = 270;

    /** The frequency of point k in Hz. */
    inline double frequency (int k) noexcept
    {
        return lowestHz * std::exp2 ((double) k / pointsPerOctave);
    }

    /** The point nearest to a frequency (not limited to the axis). */
    inline int nearestPoint (double hz) noexcept
    {
        return (int) std::lround (std::log2 (hz / lowestHz) * pointsPerOctave);
    }
}
