#pragma once

#include "LongTermSpectrum.h"
#include "PairedFft.h"

#include <vector>

/** Accumulates the long-term average spectrum of one piece of audio from
    blocks of samples, as they are read from a file or arrive from a host.

    The channels are averaged into the mid signal. It is cut into frames of
    about a third of a second (a power of two long), half overlapping, each
    with a Hann window; a frame whose mid level stays below the silence
    floor is dropped, so fades, gaps and digital silence do not weigh in.
    The power of each kept frame is gathered per FFT bin; result() maps the
    bins onto SpectrumGrid.

    No framework, no threads; addBlock allocates nothing once constructed. */
class SpectrumAnalyser
{
public:
    /** Frames whose mid RMS level is below this (dB re full scale) are dropped. */
    static constexpr double silenceFloorDb = -60.0;

    SpectrumAnalyser (double sampleRate);

    /** Adds numSamples samples of each of numChannels channels. */
    void addBlock (const float* const* channels, int numChannels, int numSamples);

    /** The spectrum of everything added so far (the last partial frame is left out). */
    LongTermSpectrum result() const;

    /** Seconds of sound kept so far. */
    double soundSeconds() const noexcept   { return (double) keptFrames * hop / rate; }

    int frameSize() const noexcept         { return fft.size(); }

private:
    void frameComplete();
    void analysePending();

    double rate;
    PairedFft fft;
    int hop;
    std::vector<double> window, ring, pendingFrame, frameA, frameB, powerA, powerB, binPowerSum;
    int ringFill = 0;            ///< samples in ring (the current frame so far)
    bool havePending = false;    ///< a kept frame waits for a partner to share an FFT
    long long keptFrames = 0;
    double silenceEnergy;        ///< a frame's sum of squares below which it is dropped
};
