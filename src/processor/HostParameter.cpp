#include "HostParameter.h"

#include "OstrelEqAudioProcessor.h"
#include "dsp/ParameterTable.h"
#include "ParameterText.h"

HostParameter::HostParameter (OstrelEqAudioProcessor& ownerToUse, int parameterIndex)
    : juce::RangedAudioParameter (ParameterTable::entries[parameterIndex].name,
                                  ParameterTable::entries[parameterIndex].name),
      owner (ownerToUse),
      index (parameterIndex),
      range (physicalRange (parameterIndex))
{
}

juce::NormalisableRange<float> HostParameter::physicalRange (int index)
{
    if (! ParameterTable::isKnob (index))
        return { 0.0f, 1.0f, 1.0f };

    return { (float) ParameterTable::hertzValue (index, 0.0), (float) ParameterTable::hertzValue (index, 1.0) };
}

bool HostParameter::isDiscrete() const   { return ! ParameterTable::isKnob (index); }
bool HostParameter::isBoolean() const    { return ! ParameterTable::isKnob (index); }

// The door to the store: the stored 64-bit value narrowed for reading, the
// new one widened as it comes for writing. The base class's processor pointer
// is not used, so these work before addParameter.
float HostParameter::getValue() const               { return (float) owner.parameters.get (index); }
void HostParameter::setValue (float newValue)       { owner.writeValue (index, (double) newValue); }
float HostParameter::getDefaultValue() const        { return (float) ParameterTable::entries[index].defaultValue; }

juce::String HostParameter::getName (int maximumStringLength) const
{
    return name.substring (0, maximumStringLength);
}

// The unit is part of the value text ("1415.0 Hz", "8.9 kHz"), as the value
// boxes show it; a separate label would repeat it.
juce::String HostParameter::getLabel() const   { return {}; }

juce::String HostParameter::getText (float normalisedValue, int maximumStringLength) const
{
    return parameterText (name, (double) normalisedValue).substring (0, maximumStringLength);
}

float HostParameter::getValueForText (const juce::String& text) const
{
    // Text that holds no value keeps the current one.
    if (const auto value = parameterValueFromText (index, text))
        return juce::jlimit (0.0f, 1.0f, (float) *value);

    return getValue();
}
