#pragma once

#include <dsp/ParameterTable.h>
#include <engine/CoefficientDesign.h>
#include <engine/ReferenceChain.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <vector>

/** What a listener hears of a knob sweep besides the sweep itself, shared by
    the click bench and the tests: the output without the sine's smooth
    (< 30 Hz) envelope and its harmonics 1 to 10, over the automation,
    relative to the input sine. Zipper sidebands (the sine plus and minus
    multiples of the update rate) and clicks count in full, wherever they
    fall; the sweep's own slow change of level and phase does not.

    How: the spectrum of the whole run under a taper that is flat from 0.2 s
    before the measured span to 0.2 s after it; everything within 25 Hz of
    the sine and of each harmonic removed, with a raised-cosine edge out to
    35 Hz (so the removal's own ringing stays short in time); the rest back
    in time and its energy over the span. The run must start at least 0.45 s
    before the span and end at least 0.35 s after it. */
namespace SweepResidual
{
    /** The values around a swept knob, as the 32-bit values a host sends:
        switches off, knobs at their defaults, the input gain at 0 dB, then
        the switches and knobs a sweep holds. */
    template <typename IndexValuePairs>
    ParameterValues heldValues (const IndexValuePairs& fixed)
    {
        using namespace ParameterTable;
        ParameterValues v;

        for (int i = 0; i < numParameters; ++i)
            v[i] = entries[i].kind == Kind::onOff ? 0.0 : (double) (float) entries[i].defaultValue;

        v[inputGain] = 0.5;

        for (const auto& [index, value] : fixed)
            v[index] = (double) (float) value;

        return v;
    }

    /** In-place radix-2 FFT (the inverse without the 1/n). */
    inline void fft (std::vector<std::complex<double>>& a, bool inverse)
    {
        const size_t n = a.size();

        for (size_t i = 1, j = 0; i < n; ++i)
        {
            size_t bit = n >> 1;

            for (; (j & bit) != 0; bit >>= 1)
                j ^= bit;

            j ^= bit;

            if (i < j)
                std::swap (a[i], a[j]);
        }

        for (size_t length = 2; length <= n; length <<= 1)
        {
            const double angle = 2.0 * M_PI / (double) length * (inverse ? 1.0 : -1.0);
            const std::complex<double> w (std::cos (angle), std::sin (angle));

            for (size_t i = 0; i < n; i += length)
            {
                std::complex<double> wk (1.0, 0.0);

                for (size_t k = 0; k < length / 2; ++k)
                {
                    const auto u = a[i + k], v = a[i + k + length / 2] * wk;
                    a[i + k] = u + v;
                    a[i + k + length / 2] = u - v;
                    wk *= w;
                }
            }
        }
    }

    /** The residual in dB re a sine of `sinePeak`, measured over
        [fromSeconds, toSeconds) of `output` (one channel at `rate`). */
    inline double residualDb (const std::vector<float>& output, double rate, double sineHertz, double sinePeak,
                              double fromSeconds, double toSeconds)
    {
        size_t n = 1;

        while (n < output.size())
            n <<= 1;

        const auto rise = [] (double a, double b, double u)
        {
            return u <= a ? 0.0 : u >= b ? 1.0 : 0.5 - 0.5 * std::cos (M_PI * (u - a) / (b - a));
        };

        std::vector<std::complex<double>> x (n);

        for (size_t i = 0; i < output.size(); ++i)
        {
            const double t = (double) i / rate;
            x[i] = output[i] * rise (fromSeconds - 0.45, fromSeconds - 0.2, t)
                             * (1.0 - rise (toSeconds + 0.2, toSeconds + 0.35, t));
        }

        fft (x, false);

        for (size_t k = 0; k < n; ++k)
        {
            const double f = (double) std::min (k, n - k) * rate / (double) n;
            double keep = 1.0;

            for (int h = 1; h <= 10 && h * sineHertz < rate / 2.0; ++h)
                keep *= rise (25.0, 35.0, std::abs (f - h * sineHertz));

            x[k] *= keep;
        }

        fft (x, true);

        const auto first = (size_t) (fromSeconds * rate), last = std::min (output.size(), (size_t) (toSeconds * rate));
        double residual = 0.0;

        for (size_t i = first; i < last; ++i)
        {
            const double r = x[i].real() / (double) n;
            residual += r * r;
        }

        const double sineEnergy = 0.5 * sinePeak * sinePeak * (double) (last - first);
        return 10.0 * std::log10 (std::max (residual, 1e-300) / sineEnergy);
    }

    /** The ideal a sweep is measured against: the chain with the swept
        knob's value designed anew for every sample. `valuesAt (i)` gives
        every parameter's value at sample i, `input (i)` the input sample;
        mono, channel 0's memories. */
    inline std::vector<float> perSampleSweep (int numSamples, float rate, int knob,
                                              const std::function<ParameterValues (int)>& valuesAt,
                                              const std::function<float (int)>& input)
    {
        auto values = valuesAt (0);
        auto settings = designChain (values, rate);
        ChainState state;
        state.seed = 0x5deece66dLL;
        std::vector<float> output ((size_t) numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto v = valuesAt (i);

            if (v[knob] != values[knob])
            {
                values = v;

                for (auto bits = sectionsReading (knob); bits != 0; bits &= bits - 1)
                    settings.sections[__builtin_ctz (bits)] = designSection (__builtin_ctz (bits), values, rate);

                settings.inputGain = designInputGain (values);
            }

            float x = input (i);
            processBlockReference (&x, nullptr, 1, settings, state);
            output[(size_t) i] = x;
        }

        return output;
    }
}
