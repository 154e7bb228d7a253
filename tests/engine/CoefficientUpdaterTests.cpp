// The combining coefficient update: whatever threads change values and
// update at once, the set it ends with, and the one the audio side fetches,
// is a fresh design of the final values.

#include <engine/CoefficientUpdater.h>

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

namespace
{
    using namespace ParameterTable;

    /** The smallest store the updater reads: atomic values, defaults first. */
    struct Store
    {
        std::atomic<double> values[numParameters];

        Store()
        {
            for (int i = 0; i < numParameters; ++i)
                values[i] = entries[i].defaultValue;
        }

        double get (int index) const noexcept { return values[index].load(); }

        ParameterValues snapshot() const
        {
            ParameterValues v;

            for (int i = 0; i < numParameters; ++i)
                v[i] = get (i);

            return v;
        }
    };

    ::testing::AssertionResult sameSettings (const ChainSettings& actual, const ChainSettings& expected)
    {
        for (int s = 0; s < numSections; ++s)
            if (! (actual.sections[s] == expected.sections[s]))
                return ::testing::AssertionFailure() << "section " << s << " differs";

        if (actual.inputGain != expected.inputGain || actual.allpassCoefficient != expected.allpassCoefficient
            || actual.bypassed != expected.bypassed || actual.switchedIn != expected.switchedIn)
            return ::testing::AssertionFailure() << "gain, all-pass or switches differ";

        return ::testing::AssertionSuccess();
    }
}

TEST (CoefficientUpdater, TheFirstUpdateDesignsEverythingAtTheRate)
{
    Store store;
    CoefficientUpdater updater;
    updater.setSampleRate (48000.0f);
    updater.update (store);

    ChainSettings fetched;
    ASSERT_TRUE (updater.fetch (fetched));
    EXPECT_TRUE (sameSettings (fetched, designChain (store.snapshot(), 48000.0f)));
    EXPECT_FALSE (updater.fetch (fetched)) << "nothing new was published";
}

TEST (CoefficientUpdater, OnlyWhatChangedIsRedesignedAndTheSetStaysWhole)
{
    Store store;
    CoefficientUpdater updater;
    updater.update (store);

    std::mt19937 rng (7);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    std::uniform_int_distribution<int> anyParameter (0, numParameters - 1);

    for (int n = 0; n < 200; ++n)
    {
        const int i = anyParameter (rng);
        store.values[i] = isKnob (i) ? unit (rng) : (unit (rng) < 0.5 ? 1.0 : 0.0);
        updater.noteChanged (parameterBit (i));

        if (n % 50 == 0)
            updater.setSampleRate (n % 100 == 0 ? 96000.0f : 44100.0f);

        updater.update (store);
        ASSERT_TRUE (sameSettings (updater.latest (store), designChain (store.snapshot(), updater.getSampleRate())))
            << "after change " << n << " (parameter " << i << ")";
    }
}

TEST (CoefficientUpdater, ThreadsUpdatingAtOnceEndWithTheFinalValues)
{
    Store store;
    CoefficientUpdater updater;
    std::atomic<bool> stop { false };
    ChainSettings audioSide;

    // The audio side fetches all along; after it stops, this thread takes
    // its place with the set it last took.
    std::thread reader ([&]
    {
        while (! stop.load())
            updater.fetch (audioSide);
    });

    std::vector<std::thread> writers;

    for (int w = 0; w < 3; ++w)
        writers.emplace_back ([&, w]
        {
            std::mt19937 rng ((unsigned) w);
            std::uniform_real_distribution<double> unit (0.0, 1.0);

            for (int n = 0; n < 3000; ++n)
            {
                const int i = (w * 7 + n) % inputGain;   // knobs only: every write changes a design
                store.values[i] = unit (rng);
                updater.noteChanged (parameterBit (i));
                updater.update (store);
            }
        });

    for (auto& t : writers)
        t.join();

    stop = true;
    reader.join();

    // Nothing pending is left behind: the last published set is the design
    // of the final values.
    updater.fetch (audioSide);
    EXPECT_TRUE (sameSettings (audioSide, designChain (store.snapshot(), updater.getSampleRate())));
    EXPECT_TRUE (sameSettings (updater.latest (store), audioSide));
}

TEST (CoefficientUpdater, JumpsAreCountedSoTheAudioSideCrossFadesThemAndGlidesTheRest)
{
    // A knob moving by less than largeKnobJump glides; by more, or with the
    // values replaced as a whole (a program, a state) or a new rate, the
    // count of jumps in the published set goes up.
    struct Change { const char* what; int parameter; double value; std::uint32_t extraBits; float rate; bool jumps; };
    const Change changes[] = {
        { "a small knob move",              midGain, 0.55, 0,                                 44100.0f, false },
        { "a move just under the limit",    midFreq, 0.5 + 0.99 * CoefficientUpdater::largeKnobJump, 0, 44100.0f, false },
        { "a move just over the limit",     midFreq, 0.5 + 1.01 * CoefficientUpdater::largeKnobJump, 0, 44100.0f, true  },
        { "a switch",                       mfIn,    0.0,  0,                                 44100.0f, false },
        { "values replaced as a whole",     midGain, 0.51, CoefficientUpdater::valuesReplaced, 44100.0f, true  },
        { "a new rate",                     midGain, 0.5,  0,                                 48000.0f, true  },
    };

    for (const auto& change : changes)
    {
        Store store;
        store.values[midGain] = 0.5;
        store.values[midFreq] = 0.5;
        CoefficientUpdater updater;
        updater.update (store);

        ChainSettings before, after;
        ASSERT_TRUE (updater.fetch (before));

        store.values[change.parameter] = change.value;
        updater.noteChanged ((1u << change.parameter) | change.extraBits);

        if (change.rate != updater.getSampleRate())
            updater.setSampleRate (change.rate);

        updater.update (store);
        ASSERT_TRUE (updater.fetch (after)) << change.what;
        EXPECT_EQ (after.jumps != before.jumps, change.jumps) << change.what;
    }
}
