// Hostile input: NaN, infinities, the largest floats, subnormals and
// full-scale square waves, as single samples and as whole blocks, with the
// filters in and bypassed. Whatever came in, the first block after the bad
// samples stop is finite and carries the signal again. (The cost per block
// of such input is measured in bench/BadAudioBench.cpp.)

#include <processor/OstrelEqAudioProcessor.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
    // The rate and block size go to prepareToPlay, and blockSize is also the buffer length, so
    // each bad block fills exactly one processBlock call.
    constexpr double rate = 44100.0;
    constexpr int blockSize = 256;

    using Sample = std::function<float (int channel, int index)>;

    float nan()          { return std::numeric_limits<float>::quiet_NaN(); }
    float inf()          { return std::numeric_limits<float>::infinity(); }
    float largest()      { return std::numeric_limits<float>::max(); }
    // denorm_min times 1000 is still far below the smallest normal float, so every sample of this
    // input is subnormal.
    float subnormal()    { return std::numeric_limits<float>::denorm_min() * 1000.0f; }

    // A sine of peak 0.5 stepping 0.05 radians per sample, with the channel number as a phase
    // offset so left and right differ.
    float signal (int channel, int index)
    {
        return 0.5f * (float) std::sin (0.05 * index + channel);
    }

    struct BadInput
    {
        const char* what;
        Sample sample;        // the input while it is bad
        // True only for the finite inputs (subnormals and square waves), which must come out
        // finite even while they play; NaN, infinities and the largest floats are checked only for
        // recovery afterwards.
        bool finiteOutput;    // whether even the bad blocks must come out finite
    };

    // The first three put a single bad sample among ordinary signal (for "one NaN" at index 37 on
    // the left and 38 on the right); the rest replace every sample of the block.
    const BadInput badInputs[] =
    {
        { "one NaN",                  [] (int c, int i) { return i == 37 + c ? nan() : signal (c, i); },                false },
        { "one infinity each sign",   [] (int c, int i) { return i == 90 ? (c == 0 ? inf() : -inf()) : signal (c, i); }, false },
        { "NaN in the last sample",   [] (int c, int i) { return i == blockSize - 1 ? nan() : signal (c, i); },          false },
        { "blocks of NaN",            [] (int, int)     { return nan(); },                                               false },
        { "blocks of infinity",       [] (int c, int)   { return c == 0 ? inf() : -inf(); },                             false },
        { "NaN and infinity mixed",   [] (int, int i)   { return i % 3 == 0 ? nan() : (i % 3 == 1 ? inf() : -inf()); },  false },
        { "largest floats",           [] (int, int i)   { return i % 2 == 0 ? largest() : -largest(); },                 false },
        { "subnormals",               [] (int c, int i) { return (i + c) % 2 == 0 ? subnormal() : -subnormal(); },       true  },
        { "full-scale square, slow",  [] (int, int i)   { return (i / 50) % 2 == 0 ? 1.0f : -1.0f; },                    true  },
        { "full-scale square, Nyquist", [] (int, int i) { return i % 2 == 0 ? 1.0f : -1.0f; },                           true  },
    };

    struct Setting
    {
        const char* what;
        std::function<void (OstrelEqAudioProcessor&)> apply;
    };

    // Gains at 1 and 0 are the two ends of their normalised ranges, and LPHP_In switches the cut
    // filters in, so their memories are exercised as well.
    const Setting settings[] =
    {
        { "defaults",          [] (OstrelEqAudioProcessor&) {} },
        { "every section in, gains at the top", [] (OstrelEqAudioProcessor& p)
            {
                p.setParameterByName ("LPHP_In", 1.0f);
                for (const char* name : { "LowGain", "LowMidGain", "MidGain", "HighMidGain", "HighGain", "Outgain" })
                    p.setParameterByName (name, 1.0f);
            } },
        { "every section in, gains at the bottom", [] (OstrelEqAudioProcessor& p)
            {
                p.setParameterByName ("LPHP_In", 1.0f);
                for (const char* name : { "LowGain", "LowMidGain", "MidGain", "HighMidGain", "HighGain", "Outgain" })
                    p.setParameterByName (name, 0.0f);
            } },
        { "bypassed",          [] (OstrelEqAudioProcessor& p) { p.setParameterByName ("Bypass", 1.0f); } },
    };

    // Stops at the first sample that is NaN or infinite.
    bool allFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (c, i)))
                    return false;

        return true;
    }
}

TEST (BadAudio, OutputIsFiniteAgainInTheFirstBlockAfterTheBadSamplesStop)
{
    juce::MidiBuffer midi;

    // Four settings, ten inputs and one or three bad blocks make 80 cases.
    for (const auto& setting : settings)
        for (const auto& bad : badInputs)
            for (const int badBlocks : { 1, 3 })
            {
                SCOPED_TRACE (juce::String (setting.what) + ", " + bad.what + ", " + juce::String (badBlocks) + " block(s)");

                // A new processor for each case, so a state left broken by one case cannot reach
                // the next.
                OstrelEqAudioProcessor processor;
                processor.setRandomSeed (7);
                processor.prepareToPlay (rate, blockSize);
                // The setting is applied after prepareToPlay, once the processor has its rate and
                // block size.
                setting.apply (processor);

                juce::AudioBuffer<float> buffer (2, blockSize);

                // Some ordinary signal first, so every memory is in use.
                for (int i = 0; i < blockSize; ++i)
                    for (int c = 0; c < 2; ++c)
                        buffer.setSample (c, i, signal (c, i));
                // processBlock works in place, which is why the buffer is filled again before
                // every call below.
                processor.processBlock (buffer, midi);

                for (int b = 0; b < badBlocks; ++b)
                {
                    for (int c = 0; c < 2; ++c)
                        for (int i = 0; i < blockSize; ++i)
                            buffer.setSample (c, i, bad.sample (c, i));

                    processor.processBlock (buffer, midi);

                    // ASSERT ends this case at the first bad block that comes out non-finite.
                    if (bad.finiteOutput)
                        ASSERT_TRUE (allFinite (buffer)) << "bad block " << b;
                }

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (c, i, signal (c, i));

                processor.processBlock (buffer, midi);
                // The very first clean block must be finite; the check after it looks only at
                // channel 0 and wants a peak above 0.01, against the 0.5 peak of the signal.
                ASSERT_TRUE (allFinite (buffer));

                // Recovered, not muted: the signal comes through.
                EXPECT_GT (buffer.getMagnitude (0, blockSize), 0.01f);
            }
}
