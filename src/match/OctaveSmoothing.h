#pragma once

/** Fractional-octave smoothing on SpectrumGrid: each point becomes the mean
    power of the points within half the smoothing width either side (a
    rectangular window on the log-frequency axis), as 1/3-octave analysers
    band a spectrum. */
namespace OctaveSmoothing
{
    /** Grid points either side of the centre that a window of `octaves` covers (at least 0). */
    int halfWidth (double octaves) noexcept;
}
