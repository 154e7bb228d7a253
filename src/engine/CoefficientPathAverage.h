#pragma once

#include "SectionTable.h"

#include "dsp/BiquadCoefficients.h"

#include <algorithm>
#include <cstdint>

/** Every section's coefficients along a path of straight pieces (the glide's
    lag, CoefficientGlide), and their average over the last `window` samples
    of it: the path smoothed by a sliding window.

    The average of a path of straight pieces over a window of fixed length is
    a curve whose slope moves continuously, so the path's bends no longer
    show; where the bends come at a steady interval and the window is that
    interval, nothing of them is left at the interval's rate or its
    multiples. Each average is a mix, with weights that are never negative
    and add up to one, of points on the path, so it lies in any convex set
    that holds the path (the stable sections). Before the first point the
    path stands at that point.

    Corners closer together than a quarter of the window are not kept
    apart: the piece from the last kept corner runs straight to the newest
    point, which bounds the corners a window holds. A section whose path has
    stood still for the whole window averages to where it stands, exactly
    and without the sum (a knob moves one or two sections of eight). Plain
    arithmetic on a fixed array, for the audio thread.
*/
class CoefficientPathAverage
{
public:
    /** A new path standing at `points` at time 0, averaged over `samples`. */
    void start (const BiquadCoefficients (&points)[numSections], int samples) noexcept
    {
        window = std::max (1, samples);
        first = 0;
        count = 1;
        point (0).time = 0;
        std::copy (std::begin (points), std::end (points), point (0).at);
        point (1) = point (0);
        std::fill (std::begin (stillSince), std::end (stillSince), 0);
    }

    /** The path goes on in a straight line from the newest point to
        `points` at `time`; averages are asked for from the newest point's
        time on. */
    void extendTo (std::int64_t time, const BiquadCoefficients (&points)[numSections]) noexcept
    {
        auto* newest = &point (count);

        // Corners no window from here on reaches (but the one at or before
        // the earliest window's start).
        while (count > 1 && point (1).time <= newest->time - window)
        {
            first = (first + 1) % capacity;
            --count;
        }

        // The newest point becomes a corner if it is far enough on (there
        // is room: a window holds about minimumCornersApart of them);
        // otherwise the new one takes its place.
        if (newest->time - point (count - 1).time >= std::max (1, window / minimumCornersApart) && count + 1 < capacity)
            newest = &point (++count);

        newest->time = time;
        std::copy (std::begin (points), std::end (points), newest->at);

        // A section that moves on the last piece stands still from its end
        // at the earliest (the pieces before it are as they were).
        for (int s = 0; s < numSections; ++s)
            if (points[s] != point (count - 1).at[s])
                stillSince[s] = time;
    }

    /** Section s's average over (t − window, t], for t up to the newest point. */
    BiquadCoefficients averageAt (int s, std::int64_t t) const noexcept
    {
        const std::int64_t from = t - window;

        if (from >= stillSince[s])
            return point (count).at[s];

        BiquadCoefficients sum;

        // Before the path began it stood at its first point.
        if (from < point (0).time)
            add (sum, point (0).at[s], point (0).at[s], (double) (std::min (point (0).time, t) - from));

        for (int i = 0; i < count; ++i)
        {
            const auto& a = point (i);
            const auto& b = point (i + 1);
            const std::int64_t lo = std::max (a.time, from), hi = std::min (b.time, t);

            if (hi > lo)
                add (sum, at (a, b, s, lo), at (a, b, s, hi), (double) (hi - lo));
        }

        const double w = 1.0 / (double) window;
        return { sum.b0 * w, sum.b1 * w, sum.b2 * w, sum.a1 * w, sum.a2 * w };
    }

    int length() const noexcept   { return window; }

private:
    static constexpr int minimumCornersApart = 4;
    static constexpr int capacity = minimumCornersApart + 4;

    struct Point
    {
        std::int64_t time = 0;
        BiquadCoefficients at[numSections];
    };

    /** The area under a straight piece, its length times its middle, added
        to `sum`. */
    static void add (BiquadCoefficients& sum, const BiquadCoefficients& x, const BiquadCoefficients& y, double length) noexcept
    {
        const double half = 0.5 * length;
        sum.b0 += (x.b0 + y.b0) * half;
        sum.b1 += (x.b1 + y.b1) * half;
        sum.b2 += (x.b2 + y.b2) * half;
        sum.a1 += (x.a1 + y.a1) * half;
        sum.a2 += (x.a2 + y.a2) * half;
    }

    /** Section s on the piece from a to b, at time t within it. */
    static BiquadCoefficients at (const Point& a, const Point& b, int s, std::int64_t t) noexcept
    {
        if (t == a.time)
            return a.at[s];

        if (t == b.time)
            return b.at[s];

        const double u = (double) (t - a.time) / (double) (b.time - a.time);
        const auto& x = a.at[s];
        const auto& y = b.at[s];
        return { x.b0 + (y.b0 - x.b0) * u, x.b1 + (y.b1 - x.b1) * u, x.b2 + (y.b2 - x.b2) * u,
                 x.a1 + (y.a1 - x.a1) * u, x.a2 + (y.a2 - x.a2) * u };
    }

    // The corners, oldest first, then the newest point: `count` corners
    // from `first` on, the newest in the slot after them.
    Point& point (int i) noexcept               { return points[(first + i) % capacity]; }
    const Point& point (int i) const noexcept   { return points[(first + i) % capacity]; }

    Point points[capacity];
    int first = 0, count = 1;
    int window = 1;
    std::int64_t stillSince[numSections] {};   // each section's path stands still from here on
};
