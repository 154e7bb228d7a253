#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Binds one control of the panel, a knob or a switch, to its parameter
    object, as the framework's slider and button attachments do, but in the
    parameter's normalised value: a knob runs 0..1 and its value reaches the
    store as it is (narrowed to 32 bits), never through the physical range
    and back.

    To the parameter: a knob's change is sent with setValueNotifyingHost
    inside the change gesture the knob frames (a drag, a double-click, a
    typed value); a switch click is a whole gesture of its own carrying
    exactly 1 or 0, so hosts record both as automation.

    From the parameter: refresh() shows the stored value (a switch is on only
    at exactly 1) and tells nobody. The editor calls it, on the message
    thread, for the parameters written since it last looked.

    The control must outlive the attachment.
*/
class ControlAttachment  : private juce::Slider::Listener,
                           private juce::Button::Listener
{
public:
    ControlAttachment (juce::AudioProcessorParameter&, juce::Slider&);
    ControlAttachment (juce::AudioProcessorParameter&, juce::Button&);
    ~ControlAttachment() override;

    /** Sets the control to the parameter's stored value, without notification. */
    void refresh();

private:
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;

    juce::AudioProcessorParameter& parameter;
    juce::Slider* const slider = nullptr;
    juce::Button* const button = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlAttachment)
};
