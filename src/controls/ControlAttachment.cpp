/*
 * Keeps one knob or switch in step with its parameter. Each constructor shows the stored value
 * before adding itself as listener, so that first update raises no callback back into the
 * parameter. The user's moves go out through the listener callbacks; refresh pulls the stored
 * value back in.
 */
#include "ControlAttachment.h"

#include "../dsp/ParameterTable.h"

ControlAttachment::ControlAttachment (juce::AudioProcessorParameter& p, juce::Slider& s)
    : parameter (p), slider (&s)
{
    refresh();
    slider->addListener (this);
}

ControlAttachment::ControlAttachment (juce::AudioProcessorParameter& p, juce::Button& b)
    : parameter (p), button (&b)
{
    refresh();
    button->addListener (this);
}

// Each constructor sets only one of the two pointers, so only the listener that was added gets
// removed.
ControlAttachment::~ControlAttachment()
{
    if (slider != nullptr)
        slider->removeListener (this);

    if (button != nullptr)
        button->removeListener (this);
}

void ControlAttachment::refresh()
{
    const auto value = parameter.getValue();

    if (slider != nullptr)
        slider->setValue ((double) value, juce::dontSendNotification);

    if (button != nullptr)
        button->setToggleState (ParameterTable::isSwitchOn (value), juce::dontSendNotification);
}

void ControlAttachment::sliderValueChanged (juce::Slider*)
{
    // Only the slider constructor registers this as a slider listener, so slider is set here. The
    // knob's 0..1 position goes to the parameter narrowed to float.
    parameter.setValueNotifyingHost ((float) slider->getValue());
}

void ControlAttachment::sliderDragStarted (juce::Slider*)   { parameter.beginChangeGesture(); }
void ControlAttachment::sliderDragEnded (juce::Slider*)     { parameter.endChangeGesture(); }

void ControlAttachment::buttonClicked (juce::Button*)
{
    // The button has already flipped its own state.
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (button->getToggleState() ? 1.0f : 0.0f);
    parameter.endChangeGesture();
}
