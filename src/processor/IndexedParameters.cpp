// The processor's indexed parameter interface: the operations hosts and the
// editor call by index or by name. Each goes through the parameter's own
// object (HostParameter), so every door reaches the values the same way.

#include "OstrelEqAudioProcessor.h"

#include "ParameterText.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

int OstrelEqAudioProcessor::getNumParameters()  { return ParameterTable::numParameters; }

const juce::String OstrelEqAudioProcessor::getParameterName (int index)
{
    return parameterAt (index) != nullptr ? juce::String (ParameterTable::entries[index].name) : juce::String();
}

float OstrelEqAudioProcessor::getParameter (int index)
{
    auto* parameter = parameterAt (index);
    return parameter != nullptr ? parameter->getValue() : 0.0f;
}

float OstrelEqAudioProcessor::getParameterDefaultValue (int index)
{
    auto* parameter = parameterAt (index);
    return parameter != nullptr ? parameter->getDefaultValue() : 0.0f;
}

void OstrelEqAudioProcessor::setParameter (int index, float newValue)
{
    // Hosts send no index past the table, and nothing may grow the set.
    if (auto* parameter = parameterAt (index))
        parameter->setValue (newValue);
}

const juce::String OstrelEqAudioProcessor::getParameterText (int index)
{
    auto* parameter = parameterAt (index);
    return parameter != nullptr ? parameter->getCurrentValueAsText() : parameterText ({}, 0.0);
}

const juce::String OstrelEqAudioProcessor::getInputChannelName (int channelIndex) const   { return juce::String (channelIndex + 1); }
const juce::String OstrelEqAudioProcessor::getOutputChannelName (int channelIndex) const  { return juce::String (channelIndex + 1); }
bool OstrelEqAudioProcessor::isInputChannelStereoPair (int) const                         { return true; }
bool OstrelEqAudioProcessor::isOutputChannelStereoPair (int) const                        { return true; }

//==============================================================================
// An unknown name gives index -1, which reads as 0 and writes nothing.
float OstrelEqAudioProcessor::getParameterByName (const juce::String& name)
{
    return getParameter (getParameterIndexByName (name));
}

void OstrelEqAudioProcessor::setParameterByName (const juce::String& name, float value)
{
    setParameter (getParameterIndexByName (name), value);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

int OstrelEqAudioProcessor::getParameterIndexByName (const juce::String& name)
{
    return ParameterTable::indexOf (name.toRawUTF8());
}

juce::AudioProcessorParameter* OstrelEqAudioProcessor::parameterAt (int index) const
{
    return juce::isPositiveAndBelow (index, ParameterTable::numParameters) ? getParameters()[index] : nullptr;
}
