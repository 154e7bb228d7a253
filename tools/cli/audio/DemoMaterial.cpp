/*
 * Synthesises a repeatable stereo test clip. A plucked bass and a kick are first summed step by
 * step into one mono track. A per-sample pass then adds pink noise, hi-hats and a panning sine
 * sweep to each channel. The result is scaled to a fixed peak, and fixed seeds make every run give
 * the same samples.
 */
#include "audio/DemoMaterial.h"

#include <cmath>

namespace
{
    constexpr double pi = juce::MathConstants<double>::pi;

    /** Pink noise: white noise through Paul Kellet's economy filter
        (three one-pole sections, about 1 dB off -3 dB/octave above 10 Hz). */
    struct PinkNoise
    {
        explicit PinkNoise (juce::int64 seed) : random (seed) {}

        float next()
        {
            const float white = random.nextFloat() * 2.0f - 1.0f;
            b0 = 0.99765f * b0 + white * 0.0990460f;
            b1 = 0.96300f * b1 + white * 0.2965164f;
            b2 = 0.57000f * b2 + white * 1.0526913f;
            return (b0 + b1 + b2 + white * 0.1848f) * 0.2f;
        }

        juce::Random random;
        float b0 = 0, b1 = 0, b2 = 0;
    };

    /** A plucked string (Karplus-Strong): a noise burst circulating in a
        delay line of one period, averaged a little on each pass. */
    void pluck (float* out, int length, double hz, double sampleRate, float level, juce::Random& random)
    {
        // One period of delay sets the pitch: at 48 kHz and 41.2 Hz that is round(1165.05) = 1165
        // samples, and never fewer than 2.
        const int period = juce::jmax (2, (int) std::round (sampleRate / hz));
        std::vector<float> line ((size_t) period);

        for (auto& s : line)
            s = random.nextFloat() * 2.0f - 1.0f;

        for (int i = 0, k = 0; i < length; ++i, k = (k + 1) % period)
        {
            const int next = (k + 1) % period;
            const float y = line[(size_t) k];
            // Averaging each sample with its neighbour damps high frequencies faster than low
            // ones, and 0.996 makes the whole tone fade on every pass.
            line[(size_t) k] = 0.996f * 0.5f * (y + line[(size_t) next]);
            out[i] += level * y;
        }
    }

    void kick (float* out, int length, double sampleRate, float level)
    {
        double phase = 0.0;

        for (int i = 0; i < length; ++i)
        {
            const double t = i / sampleRate;
            // The pitch glides from 135 Hz at the start toward 45 Hz as exp(-30t) fades;
            // accumulating phase keeps the glide free of jumps.
            phase += 2.0 * pi * (45.0 + 90.0 * std::exp (-t * 30.0)) / sampleRate;
            out[i] += level * (float) (std::sin (phase) * std::exp (-t * 9.0));
        }
    }
}

juce::AudioBuffer<float> makeDemoMaterial (double sampleRate, double seconds)
{
    const int total = (int) (sampleRate * seconds);
    juce::AudioBuffer<float> out (2, total);
    out.clear();

    juce::Random random (20261211);
    // At 48 kHz an eighth is 12000 samples.
    const int eighth = (int) (sampleRate * 0.25);          // 120 beats per minute
    const double bassLine[] = { 41.2, 41.2, 49.0, 55.0, 41.2, 41.2, 73.4, 65.4 };

    std::vector<float> mono ((size_t) total, 0.0f);

    for (int step = 0; step * eighth < total; ++step)
    {
        const int start = step * eighth;
        // Sounds may ring for up to two eighths, cut at the clip's end; the pluck is held to one
        // eighth, the kick on even steps gets two.
        const int length = std::min (total - start, 2 * eighth);
        pluck (mono.data() + start, std::min (length, eighth), bassLine[step % 8], sampleRate, 0.55f, random);

        if (step % 2 == 0)
            kick (mono.data() + start, length, sampleRate, 0.6f);
    }

    PinkNoise left (1), right (2);
    double sweepPhase = 0.0;
    float hatEnvelope = 0.0f, hatPrevious = 0.0f;

    for (int i = 0; i < total; ++i)
    {
        const double t = i / sampleRate;

        // Hi-hats on the off-beats: differentiated noise, a fast decay.
        if (i % eighth == eighth / 2 && (i / eighth) % 2 == 1)
            hatEnvelope = 1.0f;

        // With eighth = 12000 a hat starts at samples 18000, 42000, 66000 and so on, halfway
        // through each odd eighth, then its envelope shrinks by 0.9992 per sample.
        hatEnvelope *= 0.9992f;
        const float noise = random.nextFloat() * 2.0f - 1.0f;
        // Subtracting the previous noise sample tilts the noise toward high frequencies.
        const float hat = 0.12f * hatEnvelope * (noise - hatPrevious);
        hatPrevious = noise;

        // The sweep: exponential in frequency, from left to right.
        const double sweepHz = 60.0 * std::pow (200.0, t / seconds);
        // At t = 0 the sweep is 60 Hz, at the end 60 × 200 = 12 kHz, and halfway about 60 × 14.14
        // ≈ 849 Hz.
        sweepPhase += 2.0 * pi * sweepHz / sampleRate;
        const float sweep = 0.12f * (float) std::sin (sweepPhase);
        // Pan runs from 0 to 1: the sweep's left gain falls from 1 to 0.4 while its right gain
        // rises from 0.4 to 1.
        const float pan = (float) (t / seconds);

        out.setSample (0, i, mono[(size_t) i] + 0.05f * left.next() + hat + sweep * (1.0f - 0.6f * pan));
        out.setSample (1, i, mono[(size_t) i] + 0.05f * right.next() + 0.8f * hat + sweep * (0.4f + 0.6f * pan));
    }

    // Peak at -3 dBFS.
    const float peak = juce::jmax (out.getMagnitude (0, 0, total), out.getMagnitude (1, 0, total));

    // 0.7079458 is 10^(-3/20); the check leaves an all-silent buffer as it is instead of dividing
    // by zero.
    if (peak > 0.0f)
        out.applyGain (0.7079458f / peak);

    return out;
}
