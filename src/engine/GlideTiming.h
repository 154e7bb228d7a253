#pragma once

#include <algorithm>
#include <cmath>

/** How long a glide to a new value takes, from how often new values come:
    twice the time since the last one (a host sends one per block, an editor
    one per mouse move), or twice the widest recent interval where they come
    irregularly (it lets go slowly), and never less than a shortest time.
    After a pause (no value within `longestIntervalMilliseconds`) nothing of
    the earlier values counts and the block about to run is the interval.

    A glide re-aimed at every new value over twice the interval follows an
    automation of steady speed at that speed, with no step in speed at any
    block's edge, whatever the block size. Shared by the coefficients' glide
    and the input gain's; plain counting, for the audio thread.
*/
class GlideTiming
{
public:
    static constexpr double longestIntervalMilliseconds = 100.0;
    static constexpr int intervalsPerGlide = 2;

    /** The times for a rate; forgets earlier values. */
    void prepare (double sampleRate, double shortestMilliseconds) noexcept
    {
        shortest = std::max (1, (int) std::lround (sampleRate * shortestMilliseconds / 1000.0));
        longest = std::max (1, (int) std::lround (sampleRate * longestIntervalMilliseconds / 1000.0));
        sinceLastValue = longest + 1;
        widest = 0;
    }

    /** Samples a glide to a value arriving now takes, before a block of
        blockSize. */
    int glideTime (int blockSize) const noexcept
    {
        return std::max (intervalsPerGlide * widestInterval (blockSize), shortest);
    }

    /** The longest glide the interval rule gives. */
    int longestGlide() const noexcept   { return intervalsPerGlide * longest; }

    /** A new value arrived now (before a block of blockSize). */
    void noteValue (int blockSize) noexcept
    {
        widest = widestInterval (blockSize);
        sinceLastValue = 0;
    }

    /** Samples that ran since. */
    void advance (int numSamples) noexcept
    {
        sinceLastValue = std::min (longest + 1, sinceLastValue + std::max (0, numSamples));
    }

private:
    /** The interval a value arriving now counts with: the time since the
        last one, or the widest recent one, which shrinks by the interval's
        share of four longest intervals per value. */
    int widestInterval (int blockSize) const noexcept
    {
        if (sinceLastValue > longest)
            return std::max (1, blockSize);

        const double decay = 1.0 - std::min (1.0, (double) sinceLastValue / (4.0 * longest));
        return std::max (sinceLastValue, (int) ((double) widest * decay));
    }

    int shortest = 441, longest = 4410;
    int sinceLastValue = 4411;   // samples since the last value, up to longest + 1
    int widest = 0;              // the widest recent interval, letting go slowly
};
