// Changes that would click: a switch (a section's, the pass filters', Bypass)
// or a knob's jump fades from the old chain's output to the new one's, the
// host's bypass fades to the dry input and back, the input gain glides. (A
// knob's smaller moves glide: CoefficientGlideTests, KnobSweepTests.) Each
// is checked bit for bit against the plain reference chain run as the fade
// defines it, and after the fade against the new chain run alone. The
// equaliser runs as a host's glue drives it: values written, the update
// designing them, blocks through Equaliser::process.

#include <engine/ChainState.h>
#include <engine/CoefficientUpdater.h>
#include <engine/Equaliser.h>
#include <engine/FadeRamp.h>
#include <engine/GainGlide.h>
#include <engine/ReferenceChain.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int preparedBlock = 512;
    constexpr std::int64_t seed = 0x5eed;

    /** One or two channels of a block. */
    struct Buffer
    {
        Buffer (int numChannels, int numSamples)
            : channels (numChannels), samples (numSamples), data ((size_t) numChannels, std::vector<float> ((size_t) numSamples))
        {
        }

        int getNumChannels() const noexcept                  { return channels; }
        int getNumSamples() const noexcept                   { return samples; }
        float getSample (int c, int i) const noexcept        { return data[(size_t) c][(size_t) i]; }
        void setSample (int c, int i, float v) noexcept      { data[(size_t) c][(size_t) i] = v; }
        const float* getReadPointer (int c, int i = 0) const { return data[(size_t) c].data() + i; }
        float* getWritePointer (int c)                       { return data[(size_t) c].data(); }
        float* right()                                       { return channels > 1 ? getWritePointer (1) : nullptr; }

        int channels, samples;
        std::vector<std::vector<float>> data;
    };

    /** A 1 kHz sine at -12 dBFS with a little of 97 Hz, from sample `offset` on. */
    Buffer sine (int channels, int samples, int offset)
    {
        Buffer buffer (channels, samples);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
            {
                const double t = (double) (i + offset) / rate;
                buffer.setSample (c, i, (float) (0.25 * std::sin (2.0 * M_PI * 1000.0 * t + c)
                                                 + 0.05 * std::sin (2.0 * M_PI * 97.0 * t)));
            }

        return buffer;
    }

    /** The reference chain on memories of its own. */
    struct Chain  : ChainState
    {
        Chain() { ChainState::seed = ::seed; }

        void run (Buffer& buffer, const ChainSettings& settings, int numSamples, const float* inputGains = nullptr)
        {
            processBlockReference (buffer.getWritePointer (0), buffer.right(), numSamples, settings, inputGains, *this);
        }
    };

    ::testing::AssertionResult sameSamples (const Buffer& expected, const Buffer& actual)
    {
        for (int c = 0; c < expected.getNumChannels(); ++c)
            for (int i = 0; i < expected.getNumSamples(); ++i)
                if (std::memcmp (expected.getReadPointer (c, i), actual.getReadPointer (c, i), sizeof (float)) != 0)
                    return ::testing::AssertionFailure() << "channel " << c << " sample " << i << ": "
                                                         << actual.getSample (c, i) << " instead of " << expected.getSample (c, i);

        return ::testing::AssertionSuccess();
    }

    /** The largest step between neighbouring samples of channel 0. */
    float largestStep (const std::vector<float>& x)
    {
        float step = 0.0f;

        for (size_t i = 1; i < x.size(); ++i)
            step = std::max (step, std::abs (x[i] - x[i - 1]));

        return step;
    }

    /** The parameter values as the plug-in holds them (its parameters keep
        single-precision values). */
    struct Store
    {
        double values[ParameterTable::numParameters];

        Store()
        {
            for (int i = 0; i < ParameterTable::numParameters; ++i)
                values[i] = ParameterTable::entries[i].defaultValue;
        }

        double get (int index) const noexcept { return values[index]; }
    };

    /** The equaliser with its coefficient update, driven as a host's glue
        drives it: a written value is designed at once, the next block takes
        it. */
    struct Rig
    {
        Rig()
        {
            updater.setSampleRate ((float) rate);
            updater.update (store);
            equaliser.prepare (rate, preparedBlock);
            equaliser.setSeed (seed);
        }

        void setParameter (int index, float value)
        {
            store.values[index] = (double) value;
            updater.noteChanged (1u << index);
            updater.update (store);
        }

        void setParameterByName (const char* name, float value)   { setParameter (ParameterTable::indexOf (name), value); }

        ChainSettings getLatestSettings()   { return updater.latest (store); }

        /** One block in place; a host's bypass that faded out leaves it as it came. */
        void process (Buffer& buffer, bool hostBypass = false)
        {
            equaliser.process (buffer.getWritePointer (0), buffer.right(), buffer.getNumSamples(), hostBypass);
        }

        Store store;
        CoefficientUpdater updater;
        Equaliser equaliser { updater };
    };

    /** An equaliser at 48 kHz with a +12 dB bell at 1 kHz in the mid section. */
    struct ClickFreeTest  : ::testing::Test
    {
        ClickFreeTest()
        {
            processor.setParameterByName ("MidGain", 1.0f);
            processor.setParameterByName ("MidFreq", (1000.0f - 330.0f) / 2170.0f);
            ramp.prepare (rate);
        }

        void process (Buffer& buffer, bool hostBypass = false)   { processor.process (buffer, hostBypass); }

        Rig processor;
        FadeRamp ramp;
        int sample = 0;   // where the next block starts
    };
}

//==============================================================================
TEST (FadeRampShape, RisesFromZeroToExactlyOneInSmallStepsOfTheSameTimeAtEveryRate)
{
    for (const double r : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        FadeRamp ramp;
        ramp.prepare (r);
        const int n = ramp.length();

        EXPECT_EQ (n, (int) std::lround (r * FadeRamp::fadeMilliseconds / 1000.0));
        EXPECT_EQ (ramp.weight (0), 0.0f);
        EXPECT_EQ (ramp.weight (n), 1.0f);

        // No step larger than the raised cosine's steepest, pi / 2n: the mix
        // moves by at most that share of the two chains' difference a sample.
        for (int k = 1; k <= n; ++k)
        {
            ASSERT_GE (ramp.weight (k), ramp.weight (k - 1)) << r << " Hz, step " << k;
            ASSERT_LE (ramp.weight (k) - ramp.weight (k - 1), (float) (M_PI / (2.0 * n)) * 1.0001f) << r << " Hz, step " << k;
        }
    }
}

//==============================================================================
TEST_F (ClickFreeTest, ASwitchOrAKnobFadesFromTheOldChainToTheNewOneAndThenIsTheNewOneExactly)
{
    struct Change { const char* name; float before, after; };
    const Change changes[] = {
        { "MF_In", 0.0f, 1.0f },      // the +12 dB bell switched in
        { "MF_In", 1.0f, 0.0f },      // and out
        { "Bypass", 0.0f, 1.0f },
        { "LPHP_In", 0.0f, 1.0f },    // high-pass and low-pass in at once
        { "MidGain", 0.75f, 1.0f },   // a knob's jump: +6 dB to +12 dB
        { "MidFreq", 0.1f, 0.5f },    // 547 Hz to 1415 Hz
    };

    // Shorter than a fade, the prepared size, longer than both.
    for (const int blockSize : { 64, preparedBlock, 4096 })
        for (const int channels : { 1, 2 })
            for (const auto& change : changes)
            {
                SCOPED_TRACE (::testing::Message() << change.name << " " << change.before << " -> " << change.after
                                                 << ", blocks of " << blockSize << ", " << channels << " channel(s)");
                Rig p;
                p.setParameterByName ("MidGain", 1.0f);
                p.setParameterByName ("MidFreq", (1000.0f - 330.0f) / 2170.0f);
                p.setParameterByName (change.name, change.before);
                const auto before = p.getLatestSettings();

                Chain oldChain;
                int start = 0;
                std::vector<float> before0, fading, after0;   // channel 0 before, during and after the fade

                for (int block = 0; block < 3; ++block, start += blockSize)
                {
                    auto buffer = sine (channels, blockSize, start);
                    auto expected = buffer;
                    p.process (buffer);
                    oldChain.run (expected, before, blockSize);
                    ASSERT_TRUE (sameSamples (expected, buffer)) << "steady block " << block;
                    before0.insert (before0.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
                }

                p.setParameterByName (change.name, change.after);
                const auto after = p.getLatestSettings();
                Chain newChain = oldChain;
                const int fade = ramp.length();
                fading.push_back (before0.back());

                for (int done = 0; done < fade + 2 * blockSize; done += blockSize, start += blockSize)
                {
                    auto buffer = sine (channels, blockSize, start);
                    auto oldOutput = buffer, expected = buffer;
                    p.process (buffer);
                    oldChain.run (oldOutput, before, blockSize);
                    newChain.run (expected, after, blockSize);

                    // Both chains saw the same input and draws; the fade mixes them.
                    const int mixed = std::clamp (fade - done, 0, blockSize);

                    for (int c = 0; c < channels; ++c)
                        ramp.mix (oldOutput.getReadPointer (c), expected.getReadPointer (c), expected.getWritePointer (c),
                                  mixed, std::min (done, fade));

                    ASSERT_TRUE (sameSamples (expected, buffer)) << (done < fade ? "fading, " : "after the fade, ")
                                                                 << done << " samples in";

                    const float* out = buffer.getReadPointer (0);
                    fading.insert (fading.end(), out, out + mixed);
                    after0.insert (after0.end(), out + mixed, out + blockSize);
                }

                // No sample of the fade moves further than the steady signal
                // before or after it does: an abrupt switch of the +12 dB
                // bell (or of Bypass with it in) steps by three quarters of
                // the sine's peak.
                EXPECT_LE (largestStep (fading), 1.05f * std::max (largestStep (before0), largestStep (after0)));
            }
}

TEST_F (ClickFreeTest, ASwitchTurnedBackDuringItsFadeTurnsTheFadeRoundAndEndsOnTheUntouchedChain)
{
    constexpr int blockSize = 64;
    processor.setParameterByName ("MF_In", 1.0f);
    const auto in = processor.getLatestSettings();
    Chain untouched;

    for (int block = 0; block < 4; ++block, sample += blockSize)
    {
        auto buffer = sine (2, blockSize, sample);
        auto expected = buffer;
        process (buffer);
        untouched.run (expected, in, blockSize);
        ASSERT_TRUE (sameSamples (expected, buffer));
    }

    processor.setParameterByName ("MF_In", 0.0f);
    const auto out = processor.getLatestSettings();
    Chain switched = untouched;
    const int fade = ramp.length();
    int step = 0;

    for (int block = 0; block < 14; ++block, sample += blockSize)
    {
        if (block == 3)
        {
            // Back in, three blocks into the fade: the mix turns round from
            // where it stands, towards the chain that never stopped.
            processor.setParameterByName ("MF_In", 1.0f);
            step = fade - step;
        }

        const bool turned = block >= 3;
        auto buffer = sine (2, blockSize, sample);
        auto fromChain = buffer, toChain = buffer;
        process (buffer);
        untouched.run (turned ? toChain : fromChain, in, blockSize);
        switched.run (turned ? fromChain : toChain, out, blockSize);

        const int mixed = std::clamp (fade - step, 0, blockSize);

        for (int c = 0; c < 2; ++c)
            ramp.mix (fromChain.getReadPointer (c), toChain.getReadPointer (c), toChain.getWritePointer (c), mixed, step);

        step += mixed;
        ASSERT_TRUE (sameSamples (toChain, buffer)) << "block " << block;
    }

    EXPECT_EQ (step, fade);   // the last blocks were the untouched chain's, bit for bit
}

TEST_F (ClickFreeTest, AnotherChangeDuringAFadeWaitsForItThenFadesOn)
{
    constexpr int blockSize = 128;
    const int fade = ramp.length();
    processor.setParameterByName ("MF_In", 0.0f);
    processor.setParameterByName ("HMF_In", 0.0f);
    const auto none = processor.getLatestSettings();
    processor.setParameterByName ("MF_In", 1.0f);
    const auto mid = processor.getLatestSettings();
    processor.setParameterByName ("HMF_In", 1.0f);   // during the first fade
    const auto both = processor.getLatestSettings();
    processor.setParameterByName ("HMF_In", 0.0f);
    processor.setParameterByName ("MF_In", 0.0f);

    Chain a;
    auto first = sine (2, blockSize, 0);
    auto firstExpected = first;
    process (first);
    a.run (firstExpected, none, blockSize);
    ASSERT_TRUE (sameSamples (firstExpected, first));
    sample = blockSize;

    // Mid in at block 1, high-mid too at block 2; the first fade ends in
    // block 4 (480 samples of 128-sample blocks), the second starts at block 5.
    const int firstFadeStart = 1, secondFadeStart = firstFadeStart + (fade + blockSize - 1) / blockSize;
    Chain b = a;
    int step = 0;

    for (int block = 1; block < 14; ++block, sample += blockSize)
    {
        if (block == 1) processor.setParameterByName ("MF_In", 1.0f);
        if (block == 2) processor.setParameterByName ("HMF_In", 1.0f);
        if (block == secondFadeStart) { a = b; step = 0; }   // from the mid chain as it stands

        auto buffer = sine (2, blockSize, sample);
        auto fromChain = buffer, toChain = buffer;
        process (buffer);

        if (block < secondFadeStart)
        {
            a.run (fromChain, none, blockSize);
            b.run (toChain, mid, blockSize);
        }
        else
        {
            a.run (fromChain, mid, blockSize);
            b.run (toChain, both, blockSize);
        }

        const int mixed = std::clamp (fade - step, 0, blockSize);

        for (int ch = 0; ch < 2; ++ch)
            ramp.mix (fromChain.getReadPointer (ch), toChain.getReadPointer (ch), toChain.getWritePointer (ch), mixed, step);

        step += mixed;
        ASSERT_TRUE (sameSamples (toChain, buffer)) << "block " << block;
    }

    EXPECT_EQ (step, fade);
}

TEST_F (ClickFreeTest, ANonFiniteInputDuringAFadeLeavesTheNextBlockFinite)
{
    constexpr int blockSize = 64;

    for (const float poison : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        Rig p;
            auto warm = sine (2, blockSize, 0);
        p.process (warm);

        // A fade of 480 samples starts; the bad sample comes in its first block.
        p.setParameterByName ("MF_In", 0.0f);
        auto bad = sine (2, blockSize, blockSize);
        bad.setSample (0, 5, poison);
        bad.setSample (1, 9, -poison);
        p.process (bad);

        auto next = sine (2, blockSize, 2 * blockSize);
        p.process (next);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_TRUE (std::isfinite (next.getSample (c, i))) << poison << ", channel " << c << " sample " << i;
    }
}

TEST_F (ClickFreeTest, TheHostBypassFadesToTheDryInputThenPassesItAndFadesBack)
{
    // 200-sample blocks: each fade of 480 ends inside its third block.
    constexpr int blockSize = 200;
    processor.setParameterByName ("MF_In", 1.0f);
    const auto settings = processor.getLatestSettings();
    const int fade = ramp.length();
    Chain chain;

    for (const int channels : { 2, 1 })
    {
        for (const bool bypassed : { true, false })
        {
            int step = 0;

            for (int block = 0; block < 5; ++block, sample += blockSize)
            {
                auto buffer = sine (channels, blockSize, sample);
                const auto dry = buffer;
                auto expected = buffer;
                process (buffer, bypassed);

                const int mixed = std::clamp (fade - step, 0, blockSize);

                // Fading out, the chain runs only while it is heard; once
                // faded out, not at all.
                if (! bypassed || mixed > 0)
                    chain.run (expected, settings, bypassed ? mixed : blockSize);

                for (int c = 0; c < channels; ++c)
                {
                    if (bypassed)
                        ramp.mix (expected.getReadPointer (c), dry.getReadPointer (c), expected.getWritePointer (c), mixed, step);
                    else
                        ramp.mix (dry.getReadPointer (c), expected.getReadPointer (c), expected.getWritePointer (c), mixed, step);
                }

                step += mixed;
                ASSERT_TRUE (sameSamples (expected, buffer)) << (bypassed ? "bypassing" : "back") << ", block " << block
                                                             << ", " << channels << " channel(s)";

                if (bypassed && mixed == 0)
                    ASSERT_TRUE (sameSamples (dry, buffer)) << "a true bypass";
            }
        }
    }
}

TEST_F (ClickFreeTest, TheInputGainGlidesSampleBySampleAndRestartsFromWhereItStands)
{
    constexpr int blockSize = 64;
    processor.setParameterByName ("MF_In", 1.0f);
    processor.setParameter (ParameterTable::inputGain, 0.5f);   // 0 dB
    const auto settings = processor.getLatestSettings();
    Chain chain;

    auto first = sine (2, blockSize, 0);
    process (first);
    auto firstExpected = sine (2, blockSize, 0);
    chain.run (firstExpected, settings, blockSize);
    ASSERT_TRUE (sameSamples (firstExpected, first));
    sample = blockSize;

    GainGlide glide;   // only its length is read; the gains are worked out here
    glide.prepare (rate);
    const int length = glide.glideLength();
    ASSERT_EQ (length, (int) std::lround (rate * GainGlide::glideMilliseconds / 1000.0));

    float from = settings.inputGain, to = from, current = from;
    int step = length;
    float largestGainStep = 0.0f, previousGain = from;

    for (int block = 0; block < 16; ++block, sample += blockSize)
    {
        if (block == 1 || block == 3)
        {
            // +12 dB, then -12 dB three blocks in: from where the gain stands.
            processor.setParameter (ParameterTable::inputGain, block == 1 ? 1.0f : 0.0f);
            from = current;
            to = processor.getLatestSettings().inputGain;
            step = 0;
        }

        float gains[blockSize];

        for (int i = 0; i < blockSize; ++i)
        {
            const int k = std::min (length, step + 1 + i);
            gains[i] = k == length ? to : (float) ((double) from + (double) k * (((double) to - (double) from) / length));
            largestGainStep = std::max (largestGainStep, std::abs (gains[i] - previousGain));
            previousGain = gains[i];
        }

        step = std::min (length, step + blockSize);
        current = gains[blockSize - 1];

        auto buffer = sine (2, blockSize, sample);
        auto expected = buffer;
        process (buffer);
        chain.run (expected, processor.getLatestSettings(), blockSize, gains);
        ASSERT_TRUE (sameSamples (expected, buffer)) << "block " << block;
    }

    EXPECT_EQ (current, processor.getLatestSettings().inputGain);

    // No step beyond the steeper glide's slope: 0 dB to +12 dB in one glide.
    EXPECT_LE (largestGainStep, (3.9810717f - 1.0f) / (float) length * 1.001f);
}
