// The sound itself, pinned: a second of a fixed test signal through a
// handful of settings at 44.1 and 96 kHz, the colouring's generator seeded,
// must come out bit for bit as the references in tests/golden say. The
// kernel is checked against the reference chain elsewhere; this catches a
// change of both, or of anything around them (gain glide, fades, allpass).
//
// A reference holds a digest of every block of the render's 32-bit samples
// (and of the whole), with its peak and RMS for people. A deliberate change
// of sound re-records them, in a commit of its own that says why:
//
//   LUMARIN_RECORD_GOLDEN=1 build/lumarin_plugin_tests --gtest_filter='GoldenRender*'

#include <dsp/ParameterTable.h>
#include <processor/OstrelEqAudioProcessor.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
    constexpr int blockSize = 512;
    constexpr int digestFrames = 4096;     // frames per block digest
    constexpr juce::int64 seed = 0x4c756d61;

    struct Setting
    {
        const char* name;
        const char* values;       ///< Name=normalised ..., over the defaults
        double level;             ///< peak of the test signal
        const char* laterValues;  ///< written half-way through (a fade), or ""
    };

    // The colouring at a loud level: +12 dB into the head of the chain with
    // a full-scale signal, the filters out, so what is added is heard.
    const Setting settings[] =
    {
        { "defaults",        "", 0.5, "" },
        { "every-band",      "LowFreq=0.2 LowGain=0.8 LowMidFreq=0.3 LowMidGain=0.25 LowMidQ=0.7 MidFreq=0.4 MidGain=0.75 MidQ=0.1 "
                             "HighMidFreq=0.6 HighMidGain=0.3 HighMidQ=0.5 HighFreq=0.45 HighGain=0.9 LPHP_In=1 HighpassFreq=0.3 LowpassFreq=0.6", 0.5, "" },
        { "colour-loud",     "Outgain=1 Bypass=1", 1.0, "" },
        { "switches-off",    "LF_In=0 HF_In=0 LMF_In=0 MidGain=0.1 MidQ=0.9 LPHP_In=1 Lowcut_In=0", 0.5, "" },
        { "fade-mid-way",    "MidGain=0.9", 0.5, "MidGain=0.2 HMF_In=0 Outgain=0.7" },
    };

    constexpr double rates[] = { 44100.0, 96000.0 };

    /** The test signal: left an exponential sweep 20 Hz to 20 kHz, right
        two tones (100 Hz and 5 kHz), both at `level`; formed in double. */
    juce::AudioBuffer<float> testSignal (double rate, double level)
    {
        const int n = (int) rate;
        juce::AudioBuffer<float> signal (2, n);
        const double f0 = 20.0, f1 = 20000.0, k = std::log (f1 / f0);

        for (int i = 0; i < n; ++i)
        {
            const double t = (double) i / rate;
            const double sweepPhase = 2.0 * juce::MathConstants<double>::pi * f0 * (std::exp (k * t) - 1.0) / k;
            signal.setSample (0, i, (float) (level * std::sin (sweepPhase)));
            signal.setSample (1, i, (float) (level * 0.5 * (std::sin (2.0 * juce::MathConstants<double>::pi * 100.0 * t)
                                                              + std::sin (2.0 * juce::MathConstants<double>::pi * 5000.0 * t))));
        }

        return signal;
    }

    void apply (OstrelEqAudioProcessor& p, const char* values)
    {
        for (const auto& token : juce::StringArray::fromTokens (values, " ", ""))
        {
            const auto index = ParameterTable::indexOf (token.upToFirstOccurrenceOf ("=", false, false).toRawUTF8());
            ASSERT_GE (index, 0) << token;
            p.setParameter (index, token.fromFirstOccurrenceOf ("=", false, false).getFloatValue());
        }
    }

    /** The render, in place, block by block as a host runs it. */
    juce::AudioBuffer<float> render (const Setting& s, double rate)
    {
        OstrelEqAudioProcessor p;
        p.setPlayConfigDetails (2, 2, rate, blockSize);
        apply (p, s.values);
        p.setRandomSeed (seed);
        p.prepareToPlay (rate, blockSize);

        auto audio = testSignal (rate, s.level);
        juce::MidiBuffer midi;

        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            if (*s.laterValues != 0 && start == (audio.getNumSamples() / 2 / blockSize) * blockSize)
                apply (p, s.laterValues);

            const int n = juce::jmin (blockSize, audio.getNumSamples() - start);
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, n);
            p.processBlock (block, midi);
        }

        p.releaseResources();
        return audio;
    }

    /** 64-bit FNV-1a over the samples' bytes (both channels, interleaved). */
    juce::uint64 digest (const juce::AudioBuffer<float>& audio, int start, int n)
    {
        juce::uint64 h = 0xcbf29ce484222325ull;

        for (int i = start; i < start + n; ++i)
            for (int c = 0; c < audio.getNumChannels(); ++c)
            {
                const auto sample = audio.getSample (c, i);
                juce::uint32 bits;
                std::memcpy (&bits, &sample, sizeof bits);

                for (int b = 0; b < 4; ++b)
                {
                    h ^= (bits >> (8 * b)) & 0xffu;
                    h *= 0x100000001b3ull;
                }
            }

        return h;
    }

    /** A reference's text: what people read first, then the digests. */
    juce::String describe (const Setting& s, double rate, const juce::AudioBuffer<float>& audio)
    {
        juce::String text;
        text << "# Lumarin golden render: " << s.name << " at " << rate << " Hz, seed " << juce::String::toHexString (seed) << "\n"
             << "# settings: " << (*s.values != 0 ? s.values : "(defaults)")
             << (*s.laterValues != 0 ? juce::String (" | half-way: ") + s.laterValues : juce::String()) << "\n"
             << "# re-record: LUMARIN_RECORD_GOLDEN=1 build/lumarin_plugin_tests --gtest_filter='GoldenRender*'\n";

        for (int c = 0; c < 2; ++c)
            text << "channel " << c << " peak " << juce::String (audio.getMagnitude (c, 0, audio.getNumSamples()), 9)
                 << " rms " << juce::String (audio.getRMSLevel (c, 0, audio.getNumSamples()), 9) << "\n";

        text << "frames " << audio.getNumSamples() << "\n"
             << "whole " << juce::String::toHexString ((juce::int64) digest (audio, 0, audio.getNumSamples())) << "\n";

        for (int start = 0; start < audio.getNumSamples(); start += digestFrames)
            text << "block " << start << " "
                 << juce::String::toHexString ((juce::int64) digest (audio, start, juce::jmin (digestFrames, audio.getNumSamples() - start))) << "\n";

        return text;
    }

    juce::File referenceFile (const Setting& s, double rate)
    {
        return juce::File (LUMARIN_SOURCE_DIR).getChildFile ("tests/golden")
                   .getChildFile (juce::String (s.name) + "-" + juce::String ((int) rate) + ".txt");
    }

    /** The lines of a reference that say what the render is ('#' lines
        are for people). */
    juce::StringArray dataLines (const juce::String& text)
    {
        juce::StringArray lines;

        for (const auto& line : juce::StringArray::fromLines (text))
            if (line.isNotEmpty() && ! line.startsWith ("#"))
                lines.add (line);

        return lines;
    }

    /** The first line in which two references differ, or empty. */
    juce::String firstDifference (const juce::String& want, const juce::String& got)
    {
        const auto a = dataLines (want), b = dataLines (got);

        for (int i = 0; i < juce::jmax (a.size(), b.size()); ++i)
            if (a[i] != b[i])
                return "reference \"" + a[i] + "\", render \"" + b[i] + "\"";

        return {};
    }
}

TEST (GoldenRender, EveryRenderEqualsItsReferenceBitForBit)
{
    const bool record = std::getenv ("LUMARIN_RECORD_GOLDEN") != nullptr;

    for (const auto rate : rates)
        for (const auto& s : settings)
        {
            SCOPED_TRACE (juce::String (s.name) + " at " + juce::String (rate) + " Hz");
            const auto audio = render (s, rate);
            const auto got = describe (s, rate, audio);

            // A render the same twice: nothing but the seed drives the colouring.
            EXPECT_EQ (describe (s, rate, render (s, rate)), got);

            const auto file = referenceFile (s, rate);

            if (record)
            {
                ASSERT_TRUE (file.getParentDirectory().createDirectory());
                ASSERT_TRUE (file.replaceWithText (got, false, false, "\n"));
                std::cout << "recorded " << file.getFullPathName() << std::endl;
                continue;
            }

            ASSERT_TRUE (file.existsAsFile()) << "no reference " << file.getFullPathName()
                                              << " (record with LUMARIN_RECORD_GOLDEN=1)";
            const auto want = file.loadFileAsString();
            EXPECT_EQ (firstDifference (want, got), "") << "the sound changed: " << file.getFileName();
        }
}
