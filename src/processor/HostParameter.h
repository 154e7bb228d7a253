#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class OstrelEqAudioProcessor;

/** One of the 25 parameters as hosts see it: a parameter object whose
    identifier is the parameter's name ("LowFreq" … "LowpassFreq").

    It holds no value of its own. Reads and writes forward to the processor's
    indexed interface, so a host write takes the same path as every other
    change (store, current program slot, coefficient update, broadcast), and
    the object never disagrees with the processor's store.

    The identifier is what LV2 hosts see as the control's symbol and what
    hosts that address parameters by string keep in their projects; VST3 hosts
    see the index instead (the build forces the framework's legacy IDs, which
    are the indices a VST2 host mapped its automation by).
*/
class HostParameter  : public juce::AudioProcessorParameterWithID
{
public:
    HostParameter (OstrelEqAudioProcessor& owner, int index);

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override;
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;

private:
    OstrelEqAudioProcessor& owner;
    const int index;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostParameter)
};
