#pragma once

#include "SpectrumGrid.h"

#include <vector>

/** The long-term average power spectrum of some audio on SpectrumGrid: the
    mean, over the frames that held sound, of each point's power. Spectra
    of several files add up weighted by how long each sounded.

    A point a file cannot hold (above its Nyquist frequency) has no weight
    from that file; a point no file holds has no weight at all. */
struct LongTermSpectrum
{
    /** Per point: the sum over frames of power × frame duration, and the sum of the durations. */
    std::vector<double> weightedPower = std::vector<double> (SpectrumGrid::size, 0.0);
    std::vector<double> seconds = std::vector<double> (SpectrumGrid::size, 0.0);

    /** Seconds of sound (frames above the silence floor) that went in. */
    double soundSeconds = 0.0;

    /** The mean power at point k; 0 where nothing was measured. */
    double power (int k) const noexcept   { return seconds[(size_t) k] > 0.0 ? weightedPower[(size_t) k] / seconds[(size_t) k] : 0.0; }

    /** True when some audio reached point k. */
    bool holds (int k) const noexcept     { return seconds[(size_t) k] > 0.0; }

    /** Adds another spectrum's frames to this one (averaging by length). */
    void add (const LongTermSpectrum& other);
};
