#pragma once

#include <engine/ChainState.h>
#include <engine/CoefficientDesign.h>
#include <processor/OstrelEqAudioProcessor.h>
#include <dsp/ParameterTable.h>
#include <engine/ReferenceChain.h>

#include <cmath>
#include <map>
#include <string>

/** The plug-in run in this process on the same samples: its processor,
    linked into the test, set through its parameter objects, prepared for the
    file's rate and fed the same blocks the host feeds the bundle. Only the
    colouring stage's random draws differ from a render through the bundle;
    colouringBound() says by how much that can be. */
struct InProcessReference
{
    /** Parameter values by name (normalised, as the host sends them: 32-bit). */
    std::map<std::string, float> overrides;

    ParameterValues values() const
    {
        ParameterValues v;

        for (int i = 0; i < ParameterTable::numParameters; ++i)
        {
            const auto it = overrides.find (ParameterTable::entries[i].name);
            v[i] = it != overrides.end() ? (double) it->second : ParameterTable::entries[i].defaultValue;
        }

        return v;
    }

    /** The command-line settings giving the same values (normalised). */
    std::vector<std::string> arguments() const
    {
        std::vector<std::string> args;

        for (const auto& [name, value] : overrides)
            args.insert (args.end(), { "--set", name + "=" + juce::String (value, 8).toStdString() + "n" });

        return args;
    }

    /** The processor's output for the input, processed in blocks of
        `blockSize` (the last one shorter). */
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, double rate, int blockSize = 512) const
    {
        OstrelEqAudioProcessor processor;
        const auto channels = input.getNumChannels() == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        processor.setBusesLayout ({ { channels }, { channels } });
        processor.setRandomSeed (1);

        for (const auto& [name, value] : overrides)
            processor.getParameters()[processor.getParameterIndexByName (name)]->setValue (value);

        processor.prepareToPlay (rate, blockSize);

        auto out = input;
        juce::MidiBuffer midi;

        for (int start = 0; start < out.getNumSamples(); start += blockSize)
        {
            const int n = std::min (blockSize, out.getNumSamples() - start);
            juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), out.getNumChannels(), start, n);
            processor.processBlock (block, midi);
        }

        processor.releaseResources();
        return out;
    }

    /** The largest difference the colouring stage's random draws can make
        to a render of `input`: the colouring adds at most
        a2·x² + a3·|x|³ + a5·|x|⁵ (x after the input gain) before the filters,
        so the output moves by at most that times the chain's impulse
        response L1 norm. Plus a little for float rounding. */
    double colouringBound (const juce::AudioBuffer<float>& input, double rate) const
    {
        const auto settings = designChain (values(), (float) rate);
        const double peak = (double) settings.inputGain * input.getMagnitude (0, input.getNumSamples());
        const double colour = Colouring::secondHarmonic * std::pow (peak, 2) + Colouring::thirdHarmonic * std::pow (peak, 3)
                            + Colouring::fifthHarmonic * std::pow (peak, 5);

        // The chain's impulse response, from an impulse small enough that
        // its own colouring is below float resolution.
        constexpr float height = 1.0e-3f;
        juce::AudioBuffer<float> impulse (1, 1 << 17);
        impulse.clear();
        impulse.setSample (0, 0, height);
        ChainState memories;
        auto unitGain = settings;
        unitGain.inputGain = 1.0f;
        processBlockReference (impulse.getWritePointer (0), nullptr, impulse.getNumSamples(), unitGain, memories);

        double l1 = 0.0;
        for (int i = 0; i < impulse.getNumSamples(); ++i)
            l1 += std::abs (impulse.getSample (0, i) / height);

        return 1.01 * l1 * colour + 2.0e-6;
    }

};
