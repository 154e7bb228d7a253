#pragma once

#include "../controls/ControlAttachment.h"
#include "../controls/OstrelLookAndFeel.h"
#include "../controls/ParameterKnob.h"
#include "../processor/OstrelEqAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

/** The plug-in window: a 1024 × 209 panel with sixteen knobs and seven
    switches over a background image, scaled down uniformly (never up) and
    centred when the host gives it another size.

    Every control is built from its parameter's row of the parameter table and
    held under that parameter's index, bound to that index's parameter object
    by a ControlAttachment: knob moves and switch clicks go to the host
    through the parameter, framed as change gestures. When the processor
    broadcasts a change, only the controls whose values were written since
    the last refresh (by a host, a control, a program switch or a restored
    state) re-read them, without notification.

    No control takes the keyboard focus: only a value box's text editor does
    while it is typed into, so keys pressed over the panel reach the host.
*/
class OstrelEqAudioProcessorEditor  : public juce::AudioProcessorEditor,
                                      public juce::ChangeListener
{
public:
    explicit OstrelEqAudioProcessorEditor (OstrelEqAudioProcessor&);
    ~OstrelEqAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    void createKnob (int index);
    void createSwitch (int index);
    void createVersionLabel();

    OstrelEqAudioProcessor& equaliser;

    // By parameter index; empty where the parameter has no control of that kind.
    std::array<std::unique_ptr<ParameterKnob>, ParameterTable::numParameters> knobs;
    std::array<std::unique_ptr<juce::TextButton>, ParameterTable::numParameters> switches;

    // One per control, by the same index; they go before the controls.
    std::array<std::unique_ptr<ControlAttachment>, ParameterTable::numParameters> attachments;

    std::unique_ptr<OstrelLookAndFeel> lookAndFeel;
    juce::Label versionLabel { {}, {} };
    std::unique_ptr<juce::Component> content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelEqAudioProcessorEditor)
};
