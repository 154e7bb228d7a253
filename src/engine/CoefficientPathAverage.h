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

    Corners closer together than a sixteenth of the window are not kept
    apart: the piece from the last kept corner runs straight to the newest
    point, which bounds the corners a window holds. Plain arithmetic on a
    fixed array, for the audio thread.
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
        corners[0].time = 0;
        std::copy (std::begin (points), std::end (points), corners[0].points);
        newest = corners[0];
    }

    /** The path goes on in a straight line from the newest point to
        `points` at `time`; averages are asked for from the newest point's
        time on. */
    void extendTo (std::int64_t time, const BiquadCoefficients (&points)[numSections]) noexcept
    {
        // Corners no window from here on reaches (but the one at or before
        // the earliest window's start).
        while (count > 1 && corner (1).time <= newest.time - window)
        {
            first = (first + 1) % capacity;
            --count;
        }

        // The newest point becomes a corner if it is far enough on (and
        // there is room: a window holds about minimumCornersApart of them).
        if (newest.time - corner (count - 1).time >= std::max (1, window / minimumCornersApart) && count < capacity)
            corner (count++) = newest;

        newest.time = time;
        std::copy (std::begin (points), std::end (points), newest.points);
    }

    /** Section s's average over (t − window, t], for t up to the newest point. */
    BiquadCoefficients averageAt (int s, std::int64_t t) const noexcept
    {
        const std::int64_t from = t - window;
        Sum sum;

        // Before the path began it stood at its first point.
        const auto& start = corner (0);

        if (from < start.time)
            sum.add (start.points[s], start.points[s], (double) (std::min (start.time, t) - from));

        for (int i = 0; i < count; ++i)
        {
            const auto& a = corner (i);
            const auto& b = i + 1 < count ? corner (i + 1) : newest;
            const std::int64_t lo = std::max (a.time, from), hi = std::min (b.time, t);

            if (hi > lo)
                sum.add (pointAt (a, b, s, lo), pointAt (a, b, s, hi), (double) (hi - lo));
        }

        const double w = (double) window;
        return { sum.c.b0 / w, sum.c.b1 / w, sum.c.b2 / w, sum.c.a1 / w, sum.c.a2 / w };
    }

    int length() const noexcept   { return window; }

private:
    static constexpr int minimumCornersApart = 16;
    static constexpr int capacity = minimumCornersApart + 4;

    struct Point
    {
        std::int64_t time = 0;
        BiquadCoefficients points[numSections];
    };

    /** The area under a straight piece: its length times its middle. */
    struct Sum
    {
        BiquadCoefficients c;

        void add (const BiquadCoefficients& x, const BiquadCoefficients& y, double length) noexcept
        {
            c.b0 += 0.5 * (x.b0 + y.b0) * length;
            c.b1 += 0.5 * (x.b1 + y.b1) * length;
            c.b2 += 0.5 * (x.b2 + y.b2) * length;
            c.a1 += 0.5 * (x.a1 + y.a1) * length;
            c.a2 += 0.5 * (x.a2 + y.a2) * length;
        }
    };

    /** Section s on the piece from a to b, at time t within it. */
    static BiquadCoefficients pointAt (const Point& a, const Point& b, int s, std::int64_t t) noexcept
    {
        if (t == a.time)
            return a.points[s];

        if (t == b.time)
            return b.points[s];

        const double u = (double) (t - a.time) / (double) (b.time - a.time);
        const auto& x = a.points[s];
        const auto& y = b.points[s];
        return { x.b0 + (y.b0 - x.b0) * u, x.b1 + (y.b1 - x.b1) * u, x.b2 + (y.b2 - x.b2) * u,
                 x.a1 + (y.a1 - x.a1) * u, x.a2 + (y.a2 - x.a2) * u };
    }

    Point& corner (int i) noexcept               { return corners[(first + i) % capacity]; }
    const Point& corner (int i) const noexcept   { return corners[(first + i) % capacity]; }

    Point corners[capacity];
    Point newest;
    int first = 0, count = 1;
    int window = 1;
};
