/*
 * Converts between the knob's normalised value and its value-box text with the shared parameter
 * text functions, chosen by the knob's parameter index.
 */
#include "ParameterKnob.h"

#include "../processor/ParameterText.h"

ParameterKnob::ParameterKnob (const juce::String& componentName, int index)
    : juce::Slider (componentName), parameterIndex (index)
{
}

juce::String ParameterKnob::getTextFromValue (double value)
{
    return valueBoxText (parameterIndex, value);
}

double ParameterKnob::getValueFromText (const juce::String& text)
{
    return parameterValueFromText (parameterIndex, text).value_or (getValue());
}
