#pragma once

#include "LongTermSpectrum.h"
#include "MatchOptions.h"

#include <string>
#include <vector>

/** The comparison a match works on: the smoothed spectra of the source and
    the reference over the range, the points where both are clear of their
    noise floors, the target curve (reference minus source, scaled by the
    amount) and the error of any response applied to the source.

    The source's smoothed spectrum after an equaliser is computed the way an
    analyser would see the processed audio: the equaliser's power gain is
    applied to the unsmoothed source spectrum, point by point, and then
    smoothed. So a narrow bell is judged by what it does to the 1/3-octave
    band, not by its peak. */
class MatchTarget
{
public:
    /** Points closer than this (in dB per fraction of an octave) to the
        spectrum's loudest smoothed point count; quieter ones are near its
        noise floor (a lossy codec's empty top octave, a steep low cut,
        dither). */
    static constexpr double usableRangeDb = 60.0;

    /** Fewer usable points than this (half an octave) and there is nothing to fit. */
    static constexpr int fewestPoints = SpectrumGrid::pointsPerOctave / 2;

    /** Throws std::invalid_argument when the range holds fewer than
        fewestPoints usable points. */
    MatchTarget (const LongTermSpectrum& source, const LongTermSpectrum& reference, const MatchOptions& options);

    /** The first and one past the last grid point whose power gain the error reads. */
    int firstGridPoint() const noexcept   { return first; }
    int endGridPoint() const noexcept     { return end; }

    /** Usable points (grid indices) and their curves in dB. */
    const std::vector<int>& points() const noexcept               { return used; }
    const std::vector<double>& referenceDb() const noexcept       { return refDb; }
    const std::vector<double>& sourceDb() const noexcept          { return srcDb; }
    const std::vector<double>& targetDb() const noexcept          { return target; }

    /** The change in dB an equaliser with these power gains (one per grid
        point from firstGridPoint() to endGridPoint()) makes to the smoothed
        source at each usable point. */
    void smoothedChangeDb (const double* powerGain, double* changeDb) const;

    /** RMS in dB, level removed, of target − change (how far the change
        falls short of the target). */
    double errorAgainstTarget (const double* changeDb) const;

    /** RMS in dB, level removed, of the reference against the changed source. */
    double errorAgainstReference (const double* changeDb) const;

    /** The mean of reference − changed source in dB: what the level removed. */
    double levelDifference (const double* changeDb) const;

    /** The residuals target − change, minus their mean, written to out (one per usable point). */
    void residuals (const double* changeDb, double* out) const;

private:
    static double rmsWithoutMean (const std::vector<double>& a, const double* b);

    int first = 0, end = 0;
    std::vector<int> used;
    std::vector<double> refDb, srcDb, target;

    // Per usable point: the window of grid points its smoothing averages,
    // and the source's power there (0 where the source has none).
    std::vector<int> windowStart, windowEnd;
    std::vector<double> sourcePower, windowSum;
};
