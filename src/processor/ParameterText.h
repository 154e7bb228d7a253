#pragma once

#include <juce_core/juce_core.h>

/** The host's text for a parameter value: the physical value with one decimal
    and its unit ("-6.0 dB", "1415.0 Hz", "8.9 kHz", "2.8"), chosen by the
    parameter's name. Some kinds are computed in single precision and others
    in double, which decides the last digit at exact halves. */
juce::String parameterText (const juce::String& parameterName, double storedValue);

#include <optional>

/** The normalised value that typed text stands for, read in the parameter's
    own unit ("6" on a gain is +6 dB, "3.5" on HighMidFreq is 3.5 kHz);
    switches also read "on" and "off". Nothing when the text holds no number.
    Not limited to 0..1: the caller clamps. */
std::optional<double> parameterValueFromText (int index, const juce::String& text);
