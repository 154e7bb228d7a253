#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A knob for one parameter of the table (ParameterTable.h): its value is the
    parameter's normalised value, and its value box shows and reads that value
    with the row's mapping, unit and decimals (ParameterText.h).

    Typed text that holds no number leaves the value as it is. */
class ParameterKnob  : public juce::Slider
{
public:
    ParameterKnob (const juce::String& componentName, int parameterIndex);

    juce::String getTextFromValue (double value) override;
    double getValueFromText (const juce::String& text) override;

    /** The index of the knob's parameter. */
    int getParameterIndex() const noexcept  { return parameterIndex; }

private:
    const int parameterIndex;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterKnob)
};
