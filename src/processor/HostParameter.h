#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class OstrelEqAudioProcessor;

/** One of the 25 parameters as hosts see it: a parameter object whose
    identifier is the parameter's name ("LowFreq" … "LowpassFreq").

    Its range is the physical one of the parameter table (hertz for every
    frequency, decibels, plain widths, linear as the knobs are; 0 or 1 for a
    switch). VST3 hosts never see it: they exchange normalised values and the
    plug-in's texts. The framework's LV2 wrapper declares it in the bundle
    as an input control port (minimum, maximum, default) and converts the
    port's values through it, so LV2 hosts show hertz and decibels.

    A switch is two-state (two steps, boolean): VST3 hosts get a step count
    of 1, LV2 hosts a toggle, and both show a button and automate in steps.
    A value a host writes is stored as it comes all the same, and only
    exactly 1 counts as on.

    It is the door to the processor's store and holds no value of its own:
    getValue reads the stored value, setValue stores the new one, marks it
    for the panel and runs the coefficient update. Every write takes this path,
    whoever makes it: a host through the framework's wrapper, the editor's
    controls, and the processor's indexed and by-name operations, which
    forward here. A value is stored as it comes (64-bit, never clamped); it
    tells no listener by itself (setValueNotifyingHost does).

    The identifier is what LV2 hosts see as the control's symbol and what
    hosts that address parameters by string keep in their projects; VST3 hosts
    see the index instead (the build forces the framework's legacy IDs, which
    are the indices a VST2 host mapped its automation by).
*/
class HostParameter  : public juce::RangedAudioParameter
{
public:
    HostParameter (OstrelEqAudioProcessor& owner, int index);

    /** The parameter's physical range, from the parameter table: start and
        start + span in hertz, decibels or plain numbers; 0 to 1 in steps of 1
        for a switch. */
    static juce::NormalisableRange<float> physicalRange (int index);

    const juce::NormalisableRange<float>& getNormalisableRange() const override   { return range; }
    bool isDiscrete() const override;
    bool isBoolean() const override;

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
    const juce::NormalisableRange<float> range;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostParameter)
};
