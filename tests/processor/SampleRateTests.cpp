// Every sample rate a host may run, through the processor: for each rate a
// few hundred settings (the all-0 and all-1 corners, random mixes of the
// knobs' extremes, random settings), every section the processor designs
// must have its poles inside the unit circle, and a loud noise burst must
// stay finite and fall silent. (CoefficientDesignTests checks the design
// function alone at the same rates.)

#include "../dsp/SectionChecks.h"

#include <processor/OstrelEqAudioProcessor.h>
#include <processor/SavedState.h>

#include <gtest/gtest.h>

#include <random>

namespace
{
    constexpr double rates[] = { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0,
                                 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0 };
    constexpr int blockSize = 512;

    bool isKnob (int index)
    {
        return index <= ParameterTable::inputGain || index == ParameterTable::highpassFreq
            || index == ParameterTable::lowpassFreq;
    }

    /** All sections switched in, not bypassed: every filter is in the path. */
    ParameterValues allSectionsIn()
    {
        ParameterValues v;
        for (int i = 0; i < ParameterTable::numParameters; ++i)
            v[i] = ParameterTable::entries[i].defaultValue;

        for (int i = ParameterTable::lmfIn; i <= ParameterTable::hfIn; ++i)
            v[i] = 1.0;

        v[ParameterTable::bypass] = 0.0;
        return v;
    }

    std::vector<ParameterValues> settingsToTry()
    {
        std::mt19937 generator (2024);
        std::uniform_real_distribution<double> unit (0.0, 1.0);
        std::vector<ParameterValues> settings;

        for (const double corner : { 0.0, 1.0 })
        {
            auto v = allSectionsIn();
            for (int i = 0; i < ParameterTable::numParameters; ++i)
                if (isKnob (i))
                    v[i] = corner;
            settings.push_back (v);
        }

        for (int n = 0; n < 300; ++n)
        {
            auto v = allSectionsIn();
            const bool extremes = n < 60;

            for (int i = 0; i < ParameterTable::numParameters; ++i)
                if (isKnob (i))
                    v[i] = extremes ? (double) (generator() % 2) : unit (generator);

            settings.push_back (v);
        }

        return settings;
    }

    void restore (OstrelEqAudioProcessor& p, const ParameterValues& values)
    {
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (*SavedState::createElement (values, 0), blob);
        p.setStateInformation (blob.getData(), (int) blob.getSize());
    }

    juce::String describe (const ParameterValues& v)
    {
        juce::String text;
        for (int i = 0; i < ParameterTable::numParameters; ++i)
            if (isKnob (i))
                text << ParameterTable::entries[i].name << "=" << v[i] << " ";
        return text;
    }
}

TEST (EverySampleRate, StablePolesAndALoudNoiseBurstStaysFiniteAndDecaysToSilence)
{
    const auto settings = settingsToTry();
    std::mt19937 noise (3);
    std::uniform_real_distribution<float> fullScale (-1.0f, 1.0f);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    long blocks = 0;

    for (const double rate : rates)
    {
        OstrelEqAudioProcessor processor;
        processor.prepareToPlay (rate, blockSize);

        // −120 dBFS within four seconds: far longer than the slowest section's
        // decay (the narrowest low bell), short of anything that rings on.
        const int maxTailBlocks = (int) (4.0 * rate) / blockSize;

        for (size_t n = 0; n < settings.size(); ++n)
        {
            restore (processor, settings[n]);
            SCOPED_TRACE (juce::String (rate) + " Hz, setting " + juce::String ((int) n) + ": " + describe (settings[n]));

            const auto designed = processor.getLatestSettings();

            for (int s = 0; s < numSections; ++s)
                ASSERT_LT (sectionchecks::poleRadius (designed.sections[s]), 1.0) << "section " << s;

            // 4 blocks of full-scale white noise, then silence until the tail is gone.
            float tailPeak = 1.0f;
            int block = 0;

            for (; block < 4 + maxTailBlocks && (block < 4 || tailPeak >= 1.0e-6f); ++block)
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (c, i, block < 4 ? fullScale (noise) : 0.0f);

                processor.processBlock (buffer, midi);

                tailPeak = 0.0f;
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < blockSize; ++i)
                    {
                        const float s = buffer.getSample (c, i);
                        ASSERT_TRUE (std::isfinite (s)) << "block " << block << " channel " << c << " sample " << i;
                        tailPeak = std::max (tailPeak, std::abs (s));
                    }
            }

            ASSERT_LT (tailPeak, 1.0e-6f) << "still ringing after " << block - 4 << " blocks of silence";
            blocks += block;
        }
    }

    RecordProperty ("blocks", (int) blocks);
}
