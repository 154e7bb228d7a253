#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

/** The audio the match tests play and match to, made the same way wherever
    they run: in-process against the processor, or through a host against
    the built bundle. */
namespace MatchMaterial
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
