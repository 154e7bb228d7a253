#pragma once

#include "WaitFor.h"

#include <processor/OstrelEqAudioProcessor.h>

#include <juce_audio_processors/juce_audio_processors.h>

/** Plays audio through a processor as a host would, block by block, while
    its match learns: faster than real time, so the test waits for the
    match's background thread to take each second before the next. */
namespace MatchFeeding
{
    /** Broadband noise with a tilt and a tone, so every band shows in its spectrum. */
    inline juce::AudioBuffer<float> material (double seconds, double rate, float level, int seed)
    {
        const int length = (int) (seconds * rate);
        juce::AudioBuffer<float> audio (2, length);
        juce::Random random (seed);
        float low[2] {};

        for (int i = 0; i < length; ++i)
            for (int c = 0; c < 2; ++c)
            {
                const float white = random.nextFloat() * 2.0f - 1.0f;
                low[c] += 0.02f * (white - low[c]);
                const double v = 0.6 * white + 3.0 * low[c]
                               + 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / rate);
                audio.setSample (c, i, (float) (level * v));
            }

        return audio;
    }

    /** True once the match's thread has taken everything queued, or has
        stopped learning (a failed match takes nothing more). */
    inline bool caughtUp (OstrelEqAudioProcessor& processor)
    {
        auto& match = processor.getMatch();
        return match.framesWaiting() == 0 || match.status().stage != MatchSession::Stage::learning;
    }

    /** Processes the audio in blocks of blockSize, copying each block first
        (the processor works in place); returns false when the match's thread
        did not keep up within the deadline. */
    inline bool play (OstrelEqAudioProcessor& processor, const juce::AudioBuffer<float>& audio, double rate, int blockSize = 512)
    {
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> block (audio.getNumChannels(), blockSize);
        const int second = (int) rate;

        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            const int n = juce::jmin (blockSize, audio.getNumSamples() - start);
            block.setSize (audio.getNumChannels(), n, false, false, true);

            for (int c = 0; c < audio.getNumChannels(); ++c)
                block.copyFrom (c, 0, audio, c, start, n);

            processor.processBlock (block, midi);

            if ((start / blockSize) % juce::jmax (1, second / blockSize) == 0
                && ! TestSupport::waitFor ("the match to take the queued audio",
                                           [&] { return caughtUp (processor); }))
                return false;
        }

        return TestSupport::waitFor ("the match to take the queued audio",
                                     [&] { return caughtUp (processor); });
    }

    /** The material with less low end: a reference the tests match to. */
    inline juce::AudioBuffer<float> darkerReference (double rate)
    {
        auto audio = material (12.0, rate, 0.2f, 2);

        for (int c = 0; c < 2; ++c)
        {
            float slow = 0.0f;
            auto* x = audio.getWritePointer (c);

            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                slow += 0.01f * (x[i] - slow);
                x[i] -= 0.7f * slow;
            }
        }

        return audio;
    }
}

