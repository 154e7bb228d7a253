#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** The texts of parameter values and the reading of typed values, both taken
    from the parameter table's mappings (ParameterTable.h).

    A text is the number with the row's decimals, locale-free, exact halves
    going to the even digit, followed by the row's suffix ("-6.0 dB",
    "1415.0 Hz", "8.9 kHz", "2.8"). A value that rounds to zero shows no sign.
*/

/** The host's text for a stored value of the parameter at this index: the
    mapping computed from the value narrowed to 32 bits, in the row's
    precision. An index outside the table shows the value itself with one
    decimal. (Not an overload of the name form: a "{}" name would silently
    turn into index 0.) */
juce::String parameterTextAt (int index, double storedValue);

/** The same, found by parameter name; a name that is no parameter shows the
    value itself with one decimal. */
juce::String parameterText (const juce::String& parameterName, double storedValue);

/** The text of a knob's value box: the mapping computed in 64 bits. */
juce::String valueBoxText (int index, double value);

/** The normalised value that typing this text into the parameter's value box
    sets, not limited to 0..1 (the caller limits it), or nullopt when the text
    holds no number (the value then stays as it is).

    A bare number is in the parameter's own unit. An explicit frequency unit
    is honoured on every frequency parameter: "1.2k", "1.2 kHz" and "1200 Hz"
    all mean 1.2 kHz. A decimal comma reads as a point; a unit or anything
    else after the number is otherwise ignored. Switches also accept "on",
    "off", "true", "false", "yes" and "no". */
std::optional<double> parameterValueFromText (int index, const juce::String& text);
