#pragma once

#include "MatchMaterial.h"
#include "WaitFor.h"

#include <processor/OstrelEqAudioProcessor.h>

#include <juce_audio_processors/juce_audio_processors.h>

/** Plays audio through a processor as a host would, block by block, while
    its match learns: faster than real time, so the test waits for the
    match's background thread to take each second before the next. */
namespace MatchFeeding
{
    using MatchMaterial::material, MatchMaterial::darkerReference;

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
}

