// The glide's curve is the lag's path averaged over a sliding window
// (CoefficientPathAverage). Checked against the average worked out sample by
// sample over the whole path: blocks of every size, corners dropped as the
// window passes them, many tiny blocks along a straight stretch, whose
// corners are not all kept, and a section that stops while the others go on.

#include <engine/CoefficientPathAverage.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace
{
    constexpr int window = 480;

    /** A path given by its points at whole samples, averaged the long way:
        over (t − window, t], each sample's interval a trapezoid (exact for a
        path that is straight between whole samples); before the path began
        it stood at its first point. */
    struct WholePath
    {
        std::vector<double> at;   // the path at samples 0, 1, 2, ...

        /** Straight on from the last point to `value` at sample `time`. */
        void extendTo (std::int64_t time, double value)
        {
            const double from = at.back();
            const auto start = (std::int64_t) at.size() - 1;

            for (std::int64_t t = start + 1; t <= time; ++t)
                at.push_back (from + (value - from) * (double) (t - start) / (double) (time - start));
        }

        double averageAt (std::int64_t t) const
        {
            double sum = 0.0;

            for (std::int64_t u = t - window; u < t; ++u)
            {
                const auto point = [this] (std::int64_t v) { return at[(size_t) std::max<std::int64_t> (0, v)]; };
                sum += 0.5 * (point (u) + point (u + 1));
            }

            return sum / window;
        }
    };

    /** Every section's five fields on the path, from one value each;
        section 0 from its own. */
    void fill (BiquadCoefficients (&points)[numSections], double value, double firstSection)
    {
        for (int s = 0; s < numSections; ++s)
        {
            const double v = s == 0 ? firstSection : value;
            points[s] = { v, 2.0 * v, -v, v + s, 0.5 * v };
        }
    }
}

TEST (CoefficientPathAverage, IsTheAverageOfThePathOverTheWindowBehindEachSample)
{
    std::mt19937 rng (5);
    std::uniform_real_distribution<double> anywhere (-1.0, 1.0);

    struct Phase { const char* name; int shortest, longest; bool straight; };
    const Phase phases[] = {
        { "blocks of 120 to 1500 frames, bending at each", window / 4, 1500, false },
        { "blocks of 1 to 5 frames along a straight line", 1, 5, true },
        { "blocks of 120 to 1500 frames again", window / 4, 1500, false },
    };

    // Section 0 goes along until the middle of the first phase and stands
    // still from there: once its window has passed that, its average is
    // exactly where it stands.
    BiquadCoefficients points[numSections];
    WholePath whole { { 0.25 } }, stopping { { 0.25 } };
    std::int64_t stoppedAt = -1;
    fill (points, 0.25, 0.25);
    CoefficientPathAverage average;
    average.start (points, window);
    std::int64_t now = 0;

    for (const auto& phase : phases)
    {
        std::uniform_int_distribution<int> anyBlock (phase.shortest, phase.longest);
        const double slope = anywhere (rng) / 1000.0;

        for (int block = 0; block < 400; ++block)
        {
            // A straight stretch ends with a block long enough that its
            // end is kept as a corner: the bend after it is a real one.
            const int n = phase.straight && block == 399 ? window / 4 : anyBlock (rng);
            const double value = phase.straight ? whole.at.back() + slope * n : anywhere (rng);
            whole.extendTo (now + n, value);

            if (stoppedAt < 0 && block == 200)
                stoppedAt = now;

            stopping.extendTo (now + n, stoppedAt < 0 ? value : stopping.at.back());
            fill (points, value, stopping.at.back());
            average.extendTo (now + n, points);

            for (const std::int64_t t : { now + 1, now + (n + 1) / 2, now + n })
            {
                const double expected = whole.averageAt (t);
                const auto c = average.averageAt (numSections - 1, t);

                ASSERT_NEAR (c.b0, expected, 1.0e-12) << phase.name << ", block " << block << ", sample " << t;
                ASSERT_NEAR (c.b1, 2.0 * expected, 1.0e-12) << phase.name << ", block " << block;
                ASSERT_NEAR (c.b2, -expected, 1.0e-12) << phase.name << ", block " << block;
                ASSERT_NEAR (c.a1, expected + numSections - 1, 1.0e-12) << phase.name << ", block " << block;
                ASSERT_NEAR (c.a2, 0.5 * expected, 1.0e-12) << phase.name << ", block " << block;

                const auto first = average.averageAt (0, t);
                ASSERT_NEAR (first.b0, stopping.averageAt (t), 1.0e-12) << phase.name << ", block " << block << ", sample " << t;

                if (stoppedAt >= 0 && t - window >= stoppedAt)
                    ASSERT_EQ (first.b0, stopping.at.back()) << phase.name << ", block " << block << ", sample " << t;
            }

            now += n;
        }
    }

}
