#pragma once

#include "response/ResponseMeasurement.h"

#include <juce_graphics/juce_graphics.h>

/** Draws measured responses with the framework's own graphics: magnitude
    above phase, both on a log frequency axis from 10 Hz to Nyquist with
    labelled decades, a dB grid, anti-aliased curves and a legend naming each
    setting, with how far the colouring stage stays below the curves. */
namespace ResponsePlot
{
    juce::Image draw (const std::vector<Response>& curves, double sampleRate, int width = 960, int height = 600);

    /** The responses as CSV: frequency in Hz, then dB and degrees per
        setting. */
    juce::String toCsv (const std::vector<Response>& curves);
}
