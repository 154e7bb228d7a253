// The colouring stage's generator on a plain seed, against the framework's
// own generator and against itself (jumps, filled arrays).

#include "engine/RandomSequence.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // Ordinary, negative, top-bit and out-of-48-bit-range seeds: the
    // framework accepts any 64-bit seed and masks it on the first step.
    const int64_t seeds[] = { 0, 1, -1, 42, 0x7fffffffffffffffLL, (int64_t) 0x8000000000000000ULL,
                              0x0123456789abcdefLL, -0x5deece66dLL, 0xffffffffffffLL };

    // Runs RandomSequence on a plain int64_t seed alongside juce::Random started from the same
    // seed. Each draw must match and leave the same seed behind, so the two sequences can never
    // drift apart.
    TEST (RandomSequence, MatchesFrameworkGeneratorDrawForDraw)
    {
        for (int64_t seed : seeds)
        {
            juce::Random framework (seed);
            int64_t plain = seed;

            for (int i = 0; i < 2000; ++i)
            {
                // Every third draw is an int and the rest are doubles, so both draw kinds advance
                // one shared seed sequence.
                if (i % 3 == 0)
                    ASSERT_EQ (RandomSequence::nextInt (plain), framework.nextInt()) << "seed " << seed << ", draw " << i;
                else
                    ASSERT_EQ (RandomSequence::nextDouble (plain), framework.nextDouble()) << "seed " << seed << ", draw " << i;

                // Compares the stored seed after every draw, not just the outputs, so a masking or
                // stepping difference is reported at the draw where it first appears.
                ASSERT_EQ (plain, framework.getSeed());
            }
        }
    }

    TEST (RandomSequence, MatchesClockSeededFrameworkGenerator)
    {
        juce::Random framework;   // seeded from the clock, as the processor's is
        // Copies the clock-chosen seed out of the framework generator so the plain sequence starts
        // on the same value.
        int64_t plain = framework.getSeed();

        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (RandomSequence::nextDouble (plain), framework.nextDouble()) << "draw " << i;
    }

    TEST (RandomSequence, AdvanceEqualsSteppingOneAtATime)
    {
        for (int64_t seed : seeds)
        {
            int64_t stepped = seed;
            uint64_t steps = 0;

            // The targets rise, so stepping resumes from the previous target instead of
            // restarting; going from 63 to 64 takes only one more step.
            for (uint64_t target : { 0ULL, 1ULL, 2ULL, 3ULL, 4ULL, 5ULL, 63ULL, 64ULL, 1000ULL, 3 * 4099ULL, 123457ULL })
            {
                for (; steps < target; ++steps)
                    stepped = RandomSequence::nextSeed (stepped);

                ASSERT_EQ (RandomSequence::advance (seed, target), stepped) << "seed " << seed << ", " << target << " steps";
            }
        }
    }

    TEST (RandomSequence, AdvanceComposesAndHasPeriodTwoToThe48)
    {
        constexpr uint64_t period = 1ULL << 48;

        for (int64_t seed : seeds)
        {
            const int64_t masked = seed & (int64_t) RandomSequence::seedMask;
            // Zero steps returns the seed exactly, so out-of-range seeds such as -1 come back
            // unmasked.
            EXPECT_EQ (RandomSequence::advance (seed, 0), seed) << "zero steps must not even mask";
            // A full period of 2^48 steps lands on the seed masked to 48 bits, and half a period
            // must not.
            EXPECT_EQ (RandomSequence::advance (seed, period), masked);
            EXPECT_NE (RandomSequence::advance (seed, period / 2), masked);

            const uint64_t a = 0x9e3779b97f4aULL, b = 0x1234567890ULL;
            // Two jumps of a and b steps must equal one jump of a + b steps.
            EXPECT_EQ (RandomSequence::advance (RandomSequence::advance (seed, a), b),
                       RandomSequence::advance (seed, a + b));
        }
    }

    TEST (RandomSequence, FillDoublesEqualsSuccessiveDraws)
    {
        constexpr double untouched = -1.0;

        // Count runs 0 through 40 one at a time, then jumps by 331 to 371 and 702, since 1033
        // exceeds 1030.
        for (int stride : { 1, 2, 3 })
            for (int count = 0; count <= 1030; count += (count < 40 ? 1 : 331))
            {
                const int64_t seed = 0x0123456789abcdefLL + count;
                // One spare stride past the last draw, filled with -1, catches writes beyond count
                // * stride; for count 2 and stride 3 that is 9 slots, with draws at 0 and 3.
                std::vector<double> filled ((size_t) (count * stride + stride), untouched);
                int64_t fillSeed = seed, drawSeed = seed;

                RandomSequence::fillDoubles (fillSeed, filled.data(), count, stride);

                for (size_t i = 0; i < filled.size(); ++i)
                {
                    // In that example, index 6 is a multiple of the stride but not below count *
                    // stride, so it must stay untouched.
                    const bool isDraw = i % (size_t) stride == 0 && i < (size_t) (count * stride);
                    const double expected = isDraw ? RandomSequence::nextDouble (drawSeed) : untouched;
                    ASSERT_EQ (filled[i], expected) << "stride " << stride << ", count " << count << ", index " << i;
                }

                // The fill must also leave the seed where count successive draws would.
                EXPECT_EQ (fillSeed, drawSeed) << "stride " << stride << ", count " << count;
            }
    }
}
