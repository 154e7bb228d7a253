#include "HostParameter.h"

#include "OstrelEqAudioProcessor.h"
#include "dsp/ParameterTable.h"
#include "ParameterText.h"

HostParameter::HostParameter (OstrelEqAudioProcessor& ownerToUse, int parameterIndex)
    : juce::AudioProcessorParameterWithID (ParameterTable::entries[parameterIndex].name,
                                           ParameterTable::entries[parameterIndex].name),
      owner (ownerToUse),
      index (parameterIndex)
{
}

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

// The processor's own indexed operations are the store's only door; the base
// class's processor pointer is not used, so these work before addParameter.
float HostParameter::getValue() const               { return owner.getParameter (index); }
void HostParameter::setValue (float newValue)       { owner.setParameter (index, newValue); }
float HostParameter::getDefaultValue() const        { return owner.getParameterDefaultValue (index); }

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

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
