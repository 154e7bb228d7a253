/*
 * Builds the comparison a fit scores against: smoothed source and reference powers over the range,
 * the points where both sit within usableRangeDb of their loudest band level, their dB curves and
 * the scaled target. The constructor also caches each usable point's window on the raw source
 * power, so smoothedChangeDb can turn any per-grid-point power gain into a smoothed change in dB.
 * The error, residual and level methods then compare that change with the stored curves, with the
 * mean removed.
 */
#include "MatchTarget.h"

#include "OctaveSmoothing.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace
{
    double toDb (double power) noexcept   { return 10.0 * std::log10 (power); }

    /** The smoothed power at point k of a spectrum: the mean over the window
        of the points it holds; 0 when it holds none or the window has silence. */
    double smoothedPower (const LongTermSpectrum& s, int k, int half)
    {
        double sum = 0.0;
        int count = 0;

        // The window is clipped at the grid's ends and skips points the spectrum does not hold, so
        // edge points average fewer values.
        for (int i = std::max (0, k - half); i <= std::min (SpectrumGrid::size - 1, k + half); ++i)
            if (s.holds (i))
                sum += s.power (i), ++count;

        return count > 0 ? sum / count : 0.0;
    }

    /** Points within the range whose smoothed level is above the
        spectrum's floor. Levels are compared per fraction of an octave
        (power per hertz times frequency), as a band analyser shows them:
        per hertz, music's top octaves would sit far below its bass. */
    std::vector<bool> clearOfFloor (const std::vector<double>& smoothed, const std::vector<int>& points)
    {
        std::vector<double> band (smoothed.size());

        for (size_t j = 0; j < smoothed.size(); ++j)
            band[j] = smoothed[j] * SpectrumGrid::frequency (points[j]);

        const double peak = *std::max_element (band.begin(), band.end());
        // A usableRangeDb of 60 puts the floor at peak × 10⁻⁶: with a peak of 1.0, a band at 10⁻⁶
        // counts and one at 10⁻⁷ does not.
        const double floor = peak * std::pow (10.0, -MatchTarget::usableRangeDb / 10.0);
        std::vector<bool> clear (band.size());

        for (size_t j = 0; j < band.size(); ++j)
            clear[j] = band[j] > 0.0 && band[j] >= floor;

        return clear;
    }
}

MatchTarget::MatchTarget (const LongTermSpectrum& source, const LongTermSpectrum& reference, const MatchOptions& o)
{
    const int half = OctaveSmoothing::halfWidth (o.smoothingOctaves);
    // The 1e-9 nudges keep a range edge that lands exactly on a grid point inside the range
    // despite rounding error in log2.
    const int lo = std::max (0, (int) std::ceil (std::log2 (o.lowHz / SpectrumGrid::lowestHz) * SpectrumGrid::pointsPerOctave - 1.0e-9));
    const int hi = std::min (SpectrumGrid::size - 1, (int) std::floor (std::log2 (o.highHz / SpectrumGrid::lowestHz) * SpectrumGrid::pointsPerOctave + 1.0e-9));

    std::vector<double> ref, src;
    std::vector<int> candidates;

    for (int k = lo; k <= hi; ++k)
    {
        candidates.push_back (k);
        ref.push_back (smoothedPower (reference, k, half));
        src.push_back (smoothedPower (source, k, half));
    }

    if (candidates.empty())
        throw std::invalid_argument ("the range holds no point of the analysis");

    const auto refClear = clearOfFloor (ref, candidates), srcClear = clearOfFloor (src, candidates);

    for (size_t j = 0; j < candidates.size(); ++j)
    {
        if (! refClear[j] || ! srcClear[j])
            continue;

        used.push_back (candidates[j]);
        refDb.push_back (toDb (ref[j]));
        srcDb.push_back (toDb (src[j]));
        target.push_back (o.amount * (refDb.back() - srcDb.back()));
    }

    if ((int) used.size() < fewestPoints)
        throw std::invalid_argument ("too few frequencies in the range where both have sound ("
                                     + std::to_string (used.size()) + " of " + std::to_string (candidates.size()) + ")");

    // The cached slice spans every window of every used point, so powerGain need only cover first
    // to end.
    first = std::max (0, used.front() - half);
    end = std::min (SpectrumGrid::size, used.back() + half + 1);

    sourcePower.resize ((size_t) (end - first));
    for (int i = first; i < end; ++i)
        sourcePower[(size_t) (i - first)] = source.holds (i) ? source.power (i) : 0.0;

    for (const int k : used)
    {
        const int a = std::max (first, k - half) - first, b = std::min (end - 1, k + half) - first + 1;
        windowStart.push_back (a);
        windowEnd.push_back (b);

        double sum = 0.0;
        for (int i = a; i < b; ++i)
            sum += sourcePower[(size_t) i];

        // Points the source lacks add 0, so this sum over held points cancels smoothedPower's
        // count in the ratio below.
        windowSum.push_back (sum);
    }
}

void MatchTarget::smoothedChangeDb (const double* powerGain, double* changeDb) const
{
    for (size_t j = 0; j < used.size(); ++j)
    {
        double sum = 0.0;

        for (int i = windowStart[j]; i < windowEnd[j]; ++i)
            sum += sourcePower[(size_t) i] * powerGain[i];

        // The ratio of gained to ungained window power: unit gains give 0 dB, and a gain of 2 on
        // every point gives about 3.01 dB.
        changeDb[j] = toDb (sum / windowSum[j]);
    }
}

double MatchTarget::rmsWithoutMean (const std::vector<double>& a, const double* b)
{
    double sum = 0.0, squares = 0.0;

    for (size_t j = 0; j < a.size(); ++j)
    {
        const double r = a[j] - b[j];
        sum += r;
        squares += r * r;
    }

    const double n = (double) a.size();
    const double mean = sum / n;
    // Variance as mean of squares minus squared mean, so a constant offset (level) costs nothing;
    // the max guards against a tiny negative from rounding.
    return std::sqrt (std::max (0.0, squares / n - mean * mean));
}

double MatchTarget::errorAgainstTarget (const double* changeDb) const
{
    return rmsWithoutMean (target, changeDb);
}

double MatchTarget::errorAgainstReference (const double* changeDb) const
{
    std::vector<double> difference (used.size());

    for (size_t j = 0; j < used.size(); ++j)
        difference[j] = refDb[j] - srcDb[j];

    return rmsWithoutMean (difference, changeDb);
}

double MatchTarget::levelDifference (const double* changeDb) const
{
    double sum = 0.0;

    for (size_t j = 0; j < used.size(); ++j)
        sum += refDb[j] - srcDb[j] - changeDb[j];

    return sum / (double) used.size();
}

void MatchTarget::residuals (const double* changeDb, double* out) const
{
    double mean = 0.0;

    // out takes each raw residual while their sum builds; subtracting the mean then makes their
    // RMS equal errorAgainstTarget.
    for (size_t j = 0; j < used.size(); ++j)
        mean += out[j] = target[j] - changeDb[j];

    mean /= (double) used.size();

    for (size_t j = 0; j < used.size(); ++j)
        out[j] -= mean;
}
