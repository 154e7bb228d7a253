#pragma once

#include <juce_core/juce_core.h>

#include <complex>
#include <vector>

class HostedPlugin;

/** The measured response of one setting of the plug-in. */
struct Response
{
    juce::String label;
    std::vector<double> frequencies;    ///< Hz, rising
    std::vector<double> magnitudeDb;
    std::vector<double> phaseDegrees;   ///< wrapped to -180..180

    /** How far below the curve the colouring stage stays for a full-scale
        impulse, in dB (the largest deviation it caused, over the measured
        frequencies and several random draws). */
    double colouringBelowDb = 0.0;
};

/** Measures a setting's response the way an engineer would: an impulse
    through the plug-in, its spectrum at the asked frequencies.

    The impulse is small (1e-3), so the colouring stage, whose harmonics grow
    with the square and higher powers of the level, stays below float
    resolution and the curve is the filters' alone. The colouring's share is
    then measured separately with full-scale impulses.
*/
namespace ResponseMeasurement
{
    /** `count` frequencies spaced evenly on a log axis from 10 Hz to just
        below Nyquist. */
    std::vector<double> logFrequencies (double sampleRate, int count);

    /** Measures the response of the plug-in as it is set now. Runs on the
        calling thread (as the host's audio thread) and leaves the
        instance's filter memories dirty: use a fresh instance per setting. */
    Response measure (HostedPlugin& plugin, const std::vector<double>& frequencies);

    /** The spectrum of a real signal at one frequency (the DFT evaluated
        there), for a signal that starts at time zero. */
    std::complex<double> spectrumAt (const std::vector<float>& signal, double frequency, double sampleRate);
}
