// A knob automated the way hosts send it, one value per block (or per
// irregular block), must reach the sound as smoothly as a design for every
// sample would: the residual the listener hears besides the sweep itself
// (SweepResidual) within 6 dB of that per-sample ideal, for every kind of
// section and at every block size. Nor may the host's block size show: at
// blocks of 512 frames and more the residual stays within 6 dB of what
// blocks of 32 leave (the coefficients' path must not bend at every new
// value, which a high-pass with a sine just above its corner turns into
// sidebands at the block rate). And however fast a knob moves, at the
// lowest and highest rates the chain stays stable.

#include <processor/OstrelEqAudioProcessor.h>

#include "SweepResidual.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
    using namespace ParameterTable;

    constexpr double rate = 48000.0;
    constexpr double sinePeak = 0.25;
    constexpr double sweepStart = 0.5, sweepTime = 2.0, measureEnd = sweepStart + sweepTime + 0.1, runTime = 2.95;

    /** One knob swept across its range, the others held, the switches of its
        section on and every other off. */
    struct Sweep
    {
        const char* name;
        Index knob;
        double sineHertz;
        std::vector<std::pair<Index, double>> fixed;

        /** Every value, as the 32-bit value a host sends, with the knob at
            position u (0..1) of the sweep. */
        ParameterValues valuesAt (double u) const
        {
            auto v = SweepResidual::heldValues (fixed);

            v[knob] = (double) (float) u;
            return v;
        }

        /** Where the automation stands at a time. */
        static double positionAt (double seconds)
        {
            return std::clamp ((seconds - sweepStart) / sweepTime, 0.0, 1.0);
        }

        float input (int i) const
        {
            return (float) (sinePeak * std::sin (2.0 * M_PI * sineHertz * i / rate));
        }
    };

    const double oneKilohertz = (1000.0 - 330.0) / 2170.0;   // MidFreq at 1 kHz

    const Sweep sweeps[] = {
        { "input gain",     inputGain,      1000.0, {} },
        { "bell gain",      midGain,      1000.0, { { mfIn, 1.0 }, { midFreq, oneKilohertz } } },
        { "bell freq",      midFreq,      1000.0, { { mfIn, 1.0 }, { midGain, 1.0 } } },
        { "bell width",     midQ,         1000.0, { { mfIn, 1.0 }, { midGain, 1.0 }, { midFreq, oneKilohertz } } },
        { "low freq",       lowFreq,       100.0, { { lfIn, 1.0 }, { lowGain, 1.0 } } },
        { "low gain",       lowGain,       100.0, { { lfIn, 1.0 }, { lowFreq, (100.0 - 30.0) / 270.0 } } },
        { "high freq",      highFreq,     4000.0, { { hfIn, 1.0 }, { highGain, 1.0 } } },
        { "high gain",      highGain,     4000.0, { { hfIn, 1.0 }, { highFreq, (10.0 - 2.5) / 22.5 } } },
        { "high-pass freq", highpassFreq,  100.0, { { lphpIn, 1.0 }, { lowcutIn, 1.0 } } },
        { "high-mid freq",  highMidFreq,  4000.0, { { hmfIn, 1.0 }, { highMidGain, 1.0 } } },
    };

    /** A host's block sizes: fixed ones, and one that changes every block. */
    struct Blocks
    {
        const char* name;
        std::vector<int> sizes;   // used in turn
        bool large = false;       // one size of 512 frames or more: within 6 dB of blocks of 32
    };

    // The first is the small blocks the large ones are held against.
    const Blocks blockPatterns[] = {
        { "32", { 32 } }, { "64", { 64 } }, { "512", { 512 }, true }, { "2048", { 2048 }, true }, { "4096", { 4096 }, true },
        { "irregular", { 480, 17, 1024, 64, 300, 1 } },
    };

    /** The processor at `sampleRate` through a sweep, one automation value
        before each block as the plug-in wrappers pass them on; channel 0's
        output. `positionAt (seconds)` gives the knob's place on the sweep. */
    std::vector<float> runProcessor (const Sweep& s, const Blocks& blocks, double sampleRate, double seconds,
                                     const std::function<double (double)>& positionAt, const std::function<float (int)>& input)
    {
        OstrelEqAudioProcessor p;
        p.setRandomSeed (0x5deece66dLL);
        p.prepareToPlay (sampleRate, *std::max_element (blocks.sizes.begin(), blocks.sizes.end()));

        const auto start = s.valuesAt (positionAt (0.0));

        for (int i = 0; i < numParameters; ++i)
            p.getParameters()[i]->setValue ((float) start[i]);

        const int total = (int) (seconds * sampleRate);
        std::vector<float> output;
        output.reserve ((size_t) total);
        juce::MidiBuffer midi;

        for (int done = 0, n = 0; done < total; ++n)
        {
            const int size = std::min (blocks.sizes[(size_t) n % blocks.sizes.size()], total - done);
            p.getParameters()[s.knob]->setValue ((float) positionAt (done / sampleRate));

            juce::AudioBuffer<float> buffer (1, size);

            for (int i = 0; i < size; ++i)
                buffer.setSample (0, i, input (done + i));

            p.processBlock (buffer, midi);
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + size);
            done += size;
        }

        return output;
    }
}

//==============================================================================
TEST (KnobSweeps, EveryKnobAtEveryBlockSizeIsWithinSixDecibelsOfAPerSampleDesignAndOfSmallBlocks)
{
    for (const auto& s : sweeps)
    {
        const int total = (int) (runTime * rate);
        const auto ideal = SweepResidual::perSampleSweep (
            total, (float) rate, s.knob,
            [&s] (int i) { return s.valuesAt (Sweep::positionAt (i / rate)); },
            [&s] (int i) { return s.input (i); });
        const double idealDb = SweepResidual::residualDb (ideal, rate, s.sineHertz, sinePeak, sweepStart, measureEnd);

        double smallBlocksDb = NAN;

        for (const auto& blocks : blockPatterns)
        {
            const auto output = runProcessor (s, blocks, rate, runTime, Sweep::positionAt,
                                              [&s] (int i) { return s.input (i); });
            const double residualDb = SweepResidual::residualDb (output, rate, s.sineHertz, sinePeak, sweepStart, measureEnd);

            EXPECT_LE (residualDb, idealDb + 6.0) << s.name << ", blocks of " << blocks.name << ": " << residualDb
                                                  << " dB against " << idealDb << " dB designed per sample";

            if (&blocks == &blockPatterns[0])
                smallBlocksDb = residualDb;

            if (blocks.large)
                EXPECT_LE (residualDb, smallBlocksDb + 6.0) << s.name << ", blocks of " << blocks.name << ": " << residualDb
                                                            << " dB against " << smallBlocksDb << " dB in blocks of "
                                                            << blockPatterns[0].name;
        }
    }
}

TEST (KnobSweeps, AKnobSweptFastAtTheLowestAndHighestRatesStaysStable)
{
    // Up across the whole range and back in 0.2 s, then in 40 ms (steps of
    // up to a tenth of the range per block glide, larger ones fade), then
    // held still from 0.6 s on.
    const auto upAndDown = [] (double t)
    {
        const double period = t < 0.4 ? 0.2 : 0.04;
        const double phase = std::fmod (std::min (t, 0.6), period) / period;
        return phase < 0.5 ? 2.0 * phase : 2.0 - 2.0 * phase;
    };

    for (const double sampleRate : { 8000.0, 384000.0 })
        for (const auto& s : sweeps)
            for (const Blocks& blocks : { Blocks { "32", { 32 } }, Blocks { "irregular", { 480, 17, 1024, 64, 300, 1 } } })
            {
                // Noise at -6 dBFS: every frequency the sections reach.
                uint32_t state = 12345u;
                const auto noise = [&state] (int)
                {
                    state = state * 1664525u + 1013904223u;
                    return (float) (0.5 * ((double) (state >> 8) / 8388608.0 - 1.0));
                };

                const auto output = runProcessor (s, blocks, sampleRate, 1.0, upAndDown, noise);
                const auto still = (size_t) (0.8 * sampleRate);
                float largest = 0.0f, largestStill = 0.0f;

                for (size_t i = 0; i < output.size(); ++i)
                {
                    ASSERT_TRUE (std::isfinite (output[i])) << s.name << " at " << sampleRate << " Hz, blocks of " << blocks.name;
                    largest = std::max (largest, std::abs (output[i]));

                    if (i >= still)
                        largestStill = std::max (largestStill, std::abs (output[i]));
                }

                // Moving this fast, the sections ring (a design for every
                // sample reaches about 12 here at 8 kHz), but an unstable
                // one grows without bound; held still, a +12 dB section
                // gives a few times the input.
                EXPECT_LT (largest, 100.0f) << s.name << " at " << sampleRate << " Hz, blocks of " << blocks.name;
                EXPECT_LT (largestStill, 8.0f) << s.name << " at " << sampleRate << " Hz, blocks of " << blocks.name;
            }
}
