#include "SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>

namespace
{
    /** The frame length: the power of two nearest above a third of a
        second, so the bins are about 3 Hz apart at any rate and the
        1/3-octave band at 30 Hz holds a few of them. */
    int frameSizeFor (double sampleRate)
    {
        int n = 1024;

        while (n < sampleRate / 3.0)
            n *= 2;

        return n;
    }
}

SpectrumAnalyser::SpectrumAnalyser (double sampleRate)
    : rate (sampleRate), fft (frameSizeFor (sampleRate))
{
    const int n = fft.size();
    hop = n / 2;
    window.resize ((size_t) n);
    ring.assign ((size_t) n, 0.0);
    pendingFrame.assign ((size_t) n, 0.0);
    frameA.assign ((size_t) n, 0.0);
    frameB.assign ((size_t) n, 0.0);
    powerA.assign ((size_t) n / 2 + 1, 0.0);
    powerB.assign ((size_t) n / 2 + 1, 0.0);
    binPowerSum.assign ((size_t) n / 2 + 1, 0.0);

    for (int i = 0; i < n; ++i)
        window[(size_t) i] = 0.5 - 0.5 * std::cos (2.0 * 3.141592653589793 * i / n);

    silenceEnergy = n * std::pow (10.0, silenceFloorDb / 10.0);
}

void SpectrumAnalyser::addBlock (const float* const* channels, int numChannels, int numSamples)
{
    if (numChannels <= 0)
        return;

    const double scale = 1.0 / numChannels;
    const int n = fft.size();

    for (int i = 0; i < numSamples; ++i)
    {
        double mid = 0.0;

        for (int c = 0; c < numChannels; ++c)
            mid += channels[c][i];

        ring[(size_t) ringFill++] = mid * scale;

        if (ringFill == n)
        {
            frameComplete();

            // Half overlap: the second half starts the next frame.
            std::copy (ring.begin() + hop, ring.end(), ring.begin());
            ringFill = n - hop;
        }
    }
}

void SpectrumAnalyser::frameComplete()
{
    double energy = 0.0;

    for (const double x : ring)
        energy += x * x;

    if (energy < silenceEnergy)
        return;

    ++keptFrames;

    if (! havePending)
    {
        std::copy (ring.begin(), ring.end(), pendingFrame.begin());
        havePending = true;
        return;
    }

    const int n = fft.size();

    for (int i = 0; i < n; ++i)
    {
        frameA[(size_t) i] = pendingFrame[(size_t) i] * window[(size_t) i];
        frameB[(size_t) i] = ring[(size_t) i] * window[(size_t) i];
    }

    fft.powerSpectra (frameA.data(), frameB.data(), powerA.data(), powerB.data());

    for (size_t k = 0; k < binPowerSum.size(); ++k)
        binPowerSum[k] += powerA[k] + powerB[k];

    havePending = false;
}

LongTermSpectrum SpectrumAnalyser::result() const
{
    const int n = fft.size();
    std::vector<double> bins = binPowerSum;

    // A kept frame still waiting for its partner goes through with a silent one.
    if (havePending)
    {
        std::vector<double> a ((size_t) n), silent ((size_t) n, 0.0), pa ((size_t) n / 2 + 1), pb ((size_t) n / 2 + 1);

        for (int i = 0; i < n; ++i)
            a[(size_t) i] = pendingFrame[(size_t) i] * window[(size_t) i];

        PairedFft once (n);
        once.powerSpectra (a.data(), silent.data(), pa.data(), pb.data());

        for (size_t k = 0; k < bins.size(); ++k)
            bins[k] += pa[k];
    }

    LongTermSpectrum s;
    s.soundSeconds = soundSeconds();

    if (keptFrames == 0)
        return s;

    // Power per hertz: the window's energy and the rate taken out, so files
    // of different rates and frame lengths average and compare as they are.
    double windowEnergy = 0.0;
    for (const double w : window)
        windowEnergy += w * w;

    const double perFrame = 1.0 / ((double) keptFrames * windowEnergy * rate);
    const double binHz = rate / n;
    const int lastBin = n / 2;

    // Points up to 0.45 of the rate: above it a file's own anti-alias
    // filter, not its music, sets the level.
    const double topHz = 0.45 * rate;

    for (int k = 0; k < SpectrumGrid::size; ++k)
    {
        const double f = SpectrumGrid::frequency (k);

        if (f > topHz)
            break;

        // The band of the point: half a grid step either side.
        const double lo = f * std::exp2 (-0.5 / SpectrumGrid::pointsPerOctave);
        const double hi = f * std::exp2 (0.5 / SpectrumGrid::pointsPerOctave);
        const int first = std::max (1, (int) std::ceil (lo / binHz));
        const int last = std::min (lastBin, (int) std::floor (hi / binHz));
        double p = 0.0;

        if (last >= first)
        {
            for (int b = first; b <= last; ++b)
                p += bins[(size_t) b];

            p /= (last - first + 1);
        }
        else
        {
            // Narrower than a bin: between the two bins around it.
            const double x = f / binHz;
            const int b = std::min (lastBin - 1, std::max (0, (int) std::floor (x)));
            const double t = x - b;
            p = bins[(size_t) b] * (1.0 - t) + bins[(size_t) b + 1] * t;
        }

        s.weightedPower[(size_t) k] = p * perFrame * s.soundSeconds;
        s.seconds[(size_t) k] = s.soundSeconds;
    }

    return s;
}
