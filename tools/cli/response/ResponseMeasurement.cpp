#include "response/ResponseMeasurement.h"

#include "plugin/HostedPlugin.h"

#include <cmath>
#include <complex>

namespace ResponseMeasurement
{
    namespace
    {
        constexpr float smallImpulse = 1.0e-3f;
        constexpr int colouringRuns = 4;

        /** Long enough for the slowest section (a 10 Hz high-pass) to decay
            far below what the plot shows. */
        int impulseLength (double sampleRate)
        {
            return juce::nextPowerOfTwo ((int) std::ceil (sampleRate * 1.3));
        }

        /** The plug-in's answer to an impulse of the given height, divided
            by the height; channel 0. */
        std::vector<float> impulseResponse (HostedPlugin& plugin, float height, int length)
        {
            const int block = plugin.blockSize();
            juce::AudioBuffer<float> buffer (plugin.numChannels(), block);
            std::vector<float> response;
            response.reserve ((size_t) length);

            for (int done = 0; done < length; done += block)
            {
                buffer.clear();

                if (done == 0)
                    for (int c = 0; c < buffer.getNumChannels(); ++c)
                        buffer.setSample (c, 0, height);

                plugin.process (buffer);

                for (int i = 0; i < block && done + i < length; ++i)
                    response.push_back (buffer.getSample (0, i) / height);
            }

            return response;
        }
    }

    std::vector<double> logFrequencies (double sampleRate, int count)
    {
        const double low = 10.0, high = sampleRate * 0.5 * 0.999;
        std::vector<double> f ((size_t) count);

        for (int i = 0; i < count; ++i)
            f[(size_t) i] = low * std::pow (high / low, (double) i / (double) (count - 1));

        return f;
    }

    std::complex<double> spectrumAt (const std::vector<float>& x, double frequency, double sampleRate)
    {
        const double omega = juce::MathConstants<double>::twoPi * frequency / sampleRate;
        const std::complex<double> step (std::cos (-omega), std::sin (-omega));
        std::complex<double> w (1.0, 0.0), sum;

        for (size_t n = 0; n < x.size(); ++n)
        {
            sum += (double) x[n] * w;
            w *= step;

            if ((n & 1023) == 1023)   // keep the rotation on the unit circle
                w /= std::abs (w);
        }

        return sum;
    }

    Response measure (HostedPlugin& plugin, const std::vector<double>& frequencies)
    {
        const double rate = plugin.sampleRate();
        const int length = impulseLength (rate);

        Response r;
        r.frequencies = frequencies;

        const auto h = impulseResponse (plugin, smallImpulse, length);
        std::vector<std::complex<double>> linear;

        for (const auto f : frequencies)
        {
            const auto H = spectrumAt (h, f, rate);
            linear.push_back (H);
            r.magnitudeDb.push_back (20.0 * std::log10 (std::max (std::abs (H), 1.0e-12)));
            r.phaseDegrees.push_back (std::arg (H) * 180.0 / juce::MathConstants<double>::pi);
        }

        // Full-scale impulses: whatever differs from the small one's response
        // is the colouring stage's random share. Every few frequencies is
        // plenty (for an impulse the share is the same at all of them); deep
        // cuts are left out, where float rounding would pass for colour.
        double worst = 0.0;

        for (int run = 0; run < colouringRuns; ++run)
        {
            const auto loud = impulseResponse (plugin, 1.0f, length);

            for (size_t i = 0; i < frequencies.size(); i += 16)
            {
                const auto H = linear[i];

                if (std::abs (H) > 0.1)
                    worst = std::max (worst, std::abs (spectrumAt (loud, frequencies[i], rate) - H) / std::abs (H));
            }
        }

        r.colouringBelowDb = worst > 0.0 ? -20.0 * std::log10 (worst) : 200.0;
        return r;
    }
}
