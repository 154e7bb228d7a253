// The running equaliser as a host's glue drives it, without the framework:
// steady blocks are the reference chain bit for bit, the host's bypass ends
// in a true bypass and comes back, and a bad sample does not stay.

#include <engine/CoefficientDesign.h>
#include <engine/CoefficientUpdater.h>
#include <engine/Equaliser.h>
#include <engine/FadeRamp.h>
#include <engine/ReferenceChain.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
    using namespace ParameterTable;

    constexpr double rate = 48000.0;
    constexpr int maxBlock = 512;
    constexpr std::int64_t seed = 0x5eed1234abcdLL;

    /** The values the updater designs from: every section in, gains away from 0 dB. */
    struct Store
    {
        double values[numParameters];

        Store()
        {
            for (int i = 0; i < numParameters; ++i)
                values[i] = entries[i].defaultValue;

            values[lphpIn] = 1.0;
            values[lowGain] = values[midGain] = values[highGain] = 0.8;
            values[lowMidGain] = values[highMidGain] = 0.25;
            values[inputGain] = 0.6;
        }

        double get (int index) const noexcept { return values[index]; }

        ParameterValues snapshot() const
        {
            ParameterValues v;

            for (int i = 0; i < numParameters; ++i)
                v[i] = values[i];

            return v;
        }
    };

    struct EqualiserTest  : ::testing::Test
    {
        EqualiserTest()
        {
            updater.setSampleRate ((float) rate);
            updater.update (store);
            equaliser.prepare (rate, maxBlock);
            equaliser.setSeed (seed);
        }

        std::vector<float> noise (int numSamples)
        {
            std::uniform_real_distribution<float> sample (-0.9f, 0.9f);
            std::vector<float> signal ((size_t) numSamples);

            for (auto& s : signal)
                s = sample (random);

            return signal;
        }

        Store store;
        CoefficientUpdater updater;
        Equaliser equaliser { updater };
        std::mt19937 random { 11 };
    };
}

TEST_F (EqualiserTest, SteadyBlocksAreTheReferenceChainBitForBit)
{
    const ChainSettings settings = designChain (store.snapshot(), (float) rate);
    ChainState reference;
    reference.seed = seed;

    // Stereo, then mono (the right channel's memories stay as they were),
    // at block sizes from one frame to the prepared maximum.
    for (const int size : { 1, 64, 512, 300, 7, 512, 128, 33 })
    {
        const bool stereo = size != 300 && size != 33;
        auto left = noise (size), right = noise (size);
        auto expectedLeft = left, expectedRight = right;

        ASSERT_TRUE (equaliser.process (left.data(), stereo ? right.data() : nullptr, size, false));
        processBlockReference (expectedLeft.data(), stereo ? expectedRight.data() : nullptr, size, settings, reference);

        ASSERT_EQ (std::memcmp (left.data(), expectedLeft.data(), sizeof (float) * (size_t) size), 0) << size;
        ASSERT_EQ (std::memcmp (right.data(), expectedRight.data(), sizeof (float) * (size_t) size), 0) << size;
    }
}

TEST_F (EqualiserTest, AnEmptyBlockRunsNothing)
{
    float left = 0.5f, right = -0.5f;
    EXPECT_FALSE (equaliser.process (&left, &right, 0, false));
    EXPECT_FALSE (equaliser.process (&left, &right, 0, true));
    EXPECT_EQ (left, 0.5f);
    EXPECT_EQ (right, -0.5f);
}

TEST_F (EqualiserTest, TheHostsBypassFadesToATrueBypassAndBack)
{
    auto warmUp = noise (maxBlock), other = noise (maxBlock);
    equaliser.process (warmUp.data(), other.data(), maxBlock, false);

    FadeRamp ramp;
    ramp.prepare (rate);
    int faded = 0;

    // Fading out the chain still runs; the block after the fade is untouched.
    while (faded < ramp.length())
    {
        auto left = noise (100), right = noise (100);
        ASSERT_TRUE (equaliser.process (left.data(), right.data(), 100, true));
        faded += 100;
    }

    const auto dryLeft = noise (maxBlock), dryRight = noise (maxBlock);
    auto left = dryLeft, right = dryRight;
    EXPECT_FALSE (equaliser.process (left.data(), right.data(), maxBlock, true));
    EXPECT_EQ (left, dryLeft);
    EXPECT_EQ (right, dryRight);

    // Switched off, the chain runs again: by the end of the fade the output
    // is the processed signal, not the input.
    left = dryLeft;
    right = dryRight;
    EXPECT_TRUE (equaliser.process (left.data(), right.data(), maxBlock, false));
    EXPECT_NE (left[(size_t) maxBlock - 1], dryLeft[(size_t) maxBlock - 1]);
}

TEST_F (EqualiserTest, ANonFiniteSampleDoesNotStayInTheChain)
{
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        auto left = noise (maxBlock), right = noise (maxBlock);
        left[10] = bad;
        equaliser.process (left.data(), right.data(), maxBlock, false);

        left = noise (maxBlock);
        right = noise (maxBlock);
        equaliser.process (left.data(), right.data(), maxBlock, false);

        for (int i = 0; i < maxBlock; ++i)
            ASSERT_TRUE (std::isfinite (left[(size_t) i]) && std::isfinite (right[(size_t) i])) << "sample " << i;
    }
}
