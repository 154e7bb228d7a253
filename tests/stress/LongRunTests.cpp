// The long run: the equivalent of an hour of audio at 48 kHz through one
// processor, as a session left playing: blocks of random sizes (1 to 4096),
// random automation of every parameter, the host's bypass toggled, programs
// changed, and the input in stretches of ordinary noise, loud squares,
// silence, subnormals and NaN/infinities. No block of finite input may
// give a non-finite sample (a block with NaN in its input may pass it on,
// as BadAudioTests describe, never the block after), and no section may stick: every few minutes of audio the
// processor and a fresh one restored from its state play the same noise,
// and once both have settled they sound the same.
//
// It runs far faster than real time (under ten seconds in a release build
// on this two-core machine, loaded). The sanitizer builds, many times
// slower, run ten minutes of audio instead (a few seconds there);
// LUMARIN_LONG_RUN_SECONDS sets the length.

#include "HostAutomation.h"

#include <processor/OstrelEqAudioProcessor.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int maxBlock = 4096;

    double longRunSeconds()
    {
        if (const char* text = std::getenv ("LUMARIN_LONG_RUN_SECONDS"))
            return std::atof (text);

       #if LUMARIN_CHECK_EXCHANGE
        return 600.0;    // a sanitizer build: the same paths, shorter
       #else
        return 3600.0;
       #endif
    }

    /** A small fast generator (xorshift64*), seeded: the run is the same
        every time, so a failure can be replayed. */
    struct Random
    {
        std::uint64_t state;

        std::uint64_t next() noexcept
        {
            state ^= state >> 12; state ^= state << 25; state ^= state >> 27;
            return state * 0x2545f4914f6cdd1dull;
        }

        int below (int n) noexcept           { return (int) (next() % (std::uint64_t) n); }
        float unit() noexcept                { return (float) (next() >> 40) * (1.0f / 16777216.0f); }
        float symmetric() noexcept           { return unit() * 2.0f - 1.0f; }
    };

    enum class Input { noise, loud, silence, subnormal, nonFinite, numKinds };

    const char* nameOf (Input kind)
    {
        switch (kind)
        {
            case Input::noise:     return "noise";
            case Input::loud:      return "loud";
            case Input::silence:   return "silence";
            case Input::subnormal: return "subnormal";
            case Input::nonFinite: return "non-finite";
            case Input::numKinds:  break;
        }

        return "?";
    }

    float sampleOf (Input kind, Random& r, std::int64_t frame)
    {
        constexpr auto tiny = std::numeric_limits<float>::denorm_min();

        switch (kind)
        {
            case Input::noise:     return 0.5f * r.symmetric();
            case Input::loud:      return (frame / 37) % 2 != 0 ? 8.0f : -8.0f;   // +18 dBFS squares
            case Input::silence:   return 0.0f;
            case Input::subnormal: return (float) (r.below (200) - 100) * tiny;
            case Input::nonFinite:
            {
                const int pick = r.below (4);
                return pick == 0 ? std::numeric_limits<float>::quiet_NaN()
                     : pick == 1 ? std::numeric_limits<float>::infinity()
                     : pick == 2 ? -std::numeric_limits<float>::infinity()
                                 : 0.5f * r.symmetric();
            }
            case Input::numKinds:  break;
        }

        return 0.0f;
    }

    /** A random value for a parameter: a switch gets 0 or 1 (or, now and
        then, something between, which counts as off). */
    float randomValue (Random& r, int index)
    {
        if (! ParameterTable::isKnob (index) && r.below (8) != 0)
            return (float) r.below (2);

        return r.unit();
    }

    /** Both processors play the same noise for two seconds; after the first
        (fades, glides and the filters' memories of what came before have
        died away) the processor that has been running must sound like a
        fresh one restored from its state. Returns the largest difference
        relative to the fresh one's peak. */
    double differenceFromFresh (OstrelEqAudioProcessor& running, Random& r)
    {
        juce::MemoryBlock state;
        running.getStateInformation (state);

        OstrelEqAudioProcessor fresh;
        fresh.prepareToPlay (rate, maxBlock);
        fresh.setStateInformation (state.getData(), (int) state.getSize());

        juce::AudioBuffer<float> a (2, 1024), b (2, 1024);
        juce::MidiBuffer midi;
        double peak = 0.0, largest = 0.0;

        for (int block = 0; block < 94; ++block)   // 2 s at 48 kHz
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 1024; ++i)
                    a.setSample (c, i, 0.25f * r.symmetric());

            b.makeCopyOf (a, true);
            running.processBlock (a, midi);
            fresh.processBlock (b, midi);

            if (block < 47)
                continue;

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 1024; ++i)
                {
                    peak = std::max (peak, (double) std::abs (b.getSample (c, i)));
                    largest = std::max (largest, (double) std::abs (a.getSample (c, i) - b.getSample (c, i)));
                }
        }

        return peak > 0.0 ? largest / peak : (largest > 0.0 ? 1.0 : 0.0);
    }
}

TEST (LongRun, AnHourOfHostileAudioNeverGoesNonFiniteNorSticks)
{
    const auto totalFrames = (std::int64_t) (longRunSeconds() * rate);
    const std::int64_t checkEvery = (std::int64_t) (300.0 * rate);   // every 5 minutes of audio
    std::cout << "long run: " << longRunSeconds() << " s of audio at " << rate << " Hz" << std::endl;

    OstrelEqAudioProcessor processor;
    processor.setRandomSeed (27);
    processor.prepareToPlay (rate, maxBlock);

    Random r { 0x5eed1e55ull };
    juce::AudioBuffer<float> buffer (2, maxBlock);
    juce::MidiBuffer midi;

    Input kind = Input::noise;
    std::int64_t stretchEnds = 0, nextCheck = checkEvery, nonFinite = 0, firstNonFinite = -1;
    int checks = 0, programChanges = 0, bypassToggles = 0;
    double worstDifference = 0.0;
    std::int64_t framesOfKind[(int) Input::numKinds] {};
    bool hostBypassed = false;

    for (std::int64_t frame = 0; frame < totalFrames;)
    {
        if (frame >= stretchEnds)
        {
            kind = (Input) r.below ((int) Input::numKinds);
            stretchEnds = frame + (std::int64_t) ((0.05 + 4.95 * r.unit()) * rate);
        }

        // What a host does between two blocks.
        const int automated = r.below (4) == 0 ? 1 + r.below (ParameterTable::numParameters) : 0;
        for (int k = 0; k < automated; ++k)
        {
            const int index = r.below (ParameterTable::numParameters);
            TestSupport::deliverAutomation (*processor.getParameters()[index], randomValue (r, index));
        }

        if (r.below (200) == 0)
        {
            processor.setCurrentProgram (r.below (ProgramBank::numHostPrograms));
            ++programChanges;
        }

        if (r.below (150) == 0)
        {
            hostBypassed = ! hostBypassed;
            ++bypassToggles;
        }

        const int n = (int) std::min<std::int64_t> (1 + r.below (maxBlock), totalFrames - frame);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, 0, n);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                block.setSample (c, i, sampleOf (kind, r, frame + i));

        if (hostBypassed)
            processor.processBlockBypassed (block, midi);
        else
            processor.processBlock (block, midi);

        // A block with NaN or infinity in its input may carry it into its
        // output (the plug-in passes what it computes; the memories are
        // cleared at the end of the block); every block of finite input,
        // the first after a non-finite stretch included, comes out finite.
        if (kind != Input::nonFinite)
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    if (! std::isfinite (block.getSample (c, i)))
                    {
                        if (firstNonFinite < 0)
                            firstNonFinite = frame + i;

                        ++nonFinite;
                    }

        framesOfKind[(int) kind] += n;
        frame += n;

        if (frame >= nextCheck || frame >= totalFrames)
        {
            nextCheck += checkEvery;
            ++checks;

            // The host's bypass off for the comparison: the fade back to
            // the processed sound is over long before the second half.
            hostBypassed = false;

            const auto difference = differenceFromFresh (processor, r);
            worstDifference = std::max (worstDifference, difference);
            EXPECT_LT (difference, 1.0e-2) << "after " << frame / rate << " s of audio the processor no longer sounds like "
                                              "a fresh one with its state: a section is stuck";
        }
    }

    EXPECT_EQ (nonFinite, 0) << "non-finite output from finite input, first at " << firstNonFinite / rate << " s";

    std::cout << "long run: " << checks << " comparisons with a fresh processor (largest difference " << worstDifference
              << " of its peak), " << programChanges << " program changes, "
              << bypassToggles << " host bypass toggles; input";
    for (int k = 0; k < (int) Input::numKinds; ++k)
        std::cout << " " << nameOf ((Input) k) << " " << juce::String (framesOfKind[k] / rate, 0) << " s";
    std::cout << std::endl;

    // Every kind of input came, and the host's changes happened.
    for (int k = 0; k < (int) Input::numKinds; ++k)
        EXPECT_GT (framesOfKind[k], 0) << nameOf ((Input) k);
    EXPECT_GT (programChanges, 0);
    EXPECT_GT (bypassToggles, 0);
    EXPECT_GE (checks, 1);
}
