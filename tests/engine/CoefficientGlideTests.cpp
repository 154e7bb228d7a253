// Knob moves glide: the coefficients move sample by sample towards the newest
// design. Checked here on the engine alone: every coefficient set on the way
// is a stable section, and once the knob is still the glide lands and every
// block is the plain chain's, bit for bit.


#include <engine/ChainCrossfade.h>
#include <engine/ChainState.h>
#include <engine/CoefficientDesign.h>
#include <engine/CoefficientGlide.h>
#include <engine/ReferenceChain.h>

#include <dsp/ShelfAndPassDesigns.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
    using namespace ParameterTable;

    constexpr double rate = 48000.0;

    /** Inside the triangle of stable second-order denominators. */
    bool isStable (const BiquadCoefficients& c)
    {
        return std::abs (c.a2) < 1.0 && std::abs (c.a1) < 1.0 + c.a2;
    }

    std::vector<float> sine (int n, int offset)
    {
        std::vector<float> x ((size_t) n);

        for (int i = 0; i < n; ++i)
            x[(size_t) i] = (float) (0.25 * std::sin (2.0 * M_PI * 1000.0 * (i + offset) / rate));

        return x;
    }

    /** Every section's design at the values, all sections switched in. */
    ChainSettings allIn (ParameterValues v, float sampleRate)
    {
        for (int i = 0; i < numParameters; ++i)
            if (entries[i].kind == Kind::onOff)
                v[i] = i == bypass ? 0.0 : 1.0;

        return designChain (v, sampleRate);
    }
}

TEST (CoefficientGlide, EveryStepOfEveryGlideIsAStableSection)
{
    // Knobs jumping about at random (within what glides) at the lowest and
    // highest rates, new values at random block sizes, bells through 0 dB
    // (the identity design) included: after every block every section's
    // coefficients must lie inside the stability triangle.
    for (const float sampleRate : { 8000.0f, 48000.0f, 384000.0f })
    {
        std::mt19937 rng (11);
        std::uniform_real_distribution<double> unit (0.0, 1.0), nudge (-0.19, 0.19);
        std::uniform_int_distribution<int> anyBlock (1, 700);

        ParameterValues v;

        for (int i = 0; i < numParameters; ++i)
            v[i] = unit (rng);

        auto standing = allIn (v, sampleRate);
        CoefficientGlide glide;
        glide.prepare (sampleRate);
        ChainState m;
        std::vector<float> buffer (700);

        for (int block = 0; block < 3000; ++block)
        {
            const int n = anyBlock (rng);

            if (block % 3 != 2)
            {
                for (int i = 0; i < numParameters; ++i)
                    if (entries[i].kind == Kind::knob)
                        v[i] = std::clamp (v[i] + nudge (rng), 0.0, 1.0);

                // Now and then a bell right at 0 dB.
                if (block % 7 == 0)
                    v[midGain] = 0.5;

                const auto target = allIn (v, sampleRate);
                glide.glideTo (target, standing, n);
                standing = target;
            }

            for (int i = 0; i < n; ++i)
                buffer[(size_t) i] = (float) (unit (rng) - 0.5);

            if (glide.isGliding())
                glide.process (buffer.data(), nullptr, n, standing, m);

            for (int s = 0; s < numSections; ++s)
                ASSERT_TRUE (isStable (glide.position()[s]))
                    << sampleRate << " Hz, block " << block << ", section " << s
                    << ": a1 " << glide.position()[s].a1 << ", a2 " << glide.position()[s].a2;
        }
    }
}

TEST (CoefficientGlide, OnceTheKnobIsStillTheGlideLandsAndEveryBlockIsThePlainChainsBitForBit)
{
    struct Pattern { const char* name; std::vector<int> sizes; };
    const Pattern patterns[] = {
        { "32", { 32 } }, { "64", { 64 } }, { "512", { 512 } }, { "2048", { 2048 } }, { "4096", { 4096 } },
        { "irregular", { 480, 17, 1024, 64, 300, 1 } },
    };

    for (const auto& pattern : patterns)
        for (const bool stereo : { false, true })
        {
            SCOPED_TRACE (std::string ("blocks of ") + pattern.name + (stereo ? ", stereo" : ", mono"));

            ParameterValues v;

            for (int i = 0; i < numParameters; ++i)
                v[i] = entries[i].defaultValue;

            ChainCrossfade chain;
            chain.prepare (rate, 4096);
            ChainState m;
            int done = 0, n = 0;

            const auto run = [&] (const ChainSettings& settings, int size)
            {
                auto left = sine (size, done), right = sine (size, done + 7);
                chain.settingsMayHaveChanged();
                chain.process (left.data(), stereo ? right.data() : nullptr, size, settings, m);
                done += size;
                return std::make_pair (left, right);
            };

            run (allIn (v, (float) rate), 64);

            // A quarter of a second of the mid bell's gain and frequency
            // moving on every block: they glide, nothing fades.
            while (done < (int) (0.25 * rate))
            {
                const int size = pattern.sizes[(size_t) n++ % pattern.sizes.size()];
                v[midGain] = 0.3 + 0.4 * done / (0.25 * rate);
                v[midFreq] = 0.6 - 0.3 * done / (0.25 * rate);
                run (allIn (v, (float) rate), size);
                ASSERT_TRUE (chain.isGliding());
                ASSERT_FALSE (chain.isFading());
            }

            // Still: the glide lands within its settling time (the longest
            // glide time, settlingGlideTimes times, and once more to land,
            // and a block).
            const auto still = allIn (v, (float) rate);
            const int longestGlide = (int) (GlideTiming::intervalsPerGlide * GlideTiming::longestIntervalMilliseconds / 1000.0 * rate);
            const int deadline = done + (CoefficientGlide::settlingGlideTimes + 1) * longestGlide + 2 * 4096;

            while (chain.isGliding())
            {
                ASSERT_LT (done, deadline) << "the glide never landed";
                run (still, pattern.sizes[(size_t) n++ % pattern.sizes.size()]);
            }

            // From here on the plain reference chain on the same memories.
            ChainState reference = m;

            for (int block = 0; block < 6; ++block)
            {
                const int size = pattern.sizes[(size_t) n++ % pattern.sizes.size()];
                auto left = sine (size, done), right = sine (size, done + 7);
                processBlockReference (left.data(), stereo ? right.data() : nullptr, size, still, reference);
                const auto [outLeft, outRight] = run (still, size);

                ASSERT_EQ (0, std::memcmp (left.data(), outLeft.data(), sizeof (float) * (size_t) size)) << "block " << block;

                if (stereo)
                    ASSERT_EQ (0, std::memcmp (right.data(), outRight.data(), sizeof (float) * (size_t) size)) << "block " << block;
            }

            EXPECT_EQ (0, std::memcmp (reference.sections, m.sections, sizeof (m.sections)));
            EXPECT_EQ (reference.seed, m.seed);
        }
}
