#pragma once

#include "../controls/OstrelLookAndFeel.h"
#include "../controls/ParameterKnob.h"
#include "../processor/OstrelEqAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

/** The plug-in window: a 1024 × 209 panel with sixteen knobs and seven
    switches over a background image, scaled down uniformly (never up) and
    centred when the host gives it another size.

    Every control is built from its parameter's row of the parameter table and
    held under that parameter's index. Knob moves and switch clicks reach the
    host through the indexed host-notifying path, each framed as a change
    gesture. Every change the processor broadcasts (whatever made it)
    refreshes all controls without notification.

    No control takes the keyboard focus: only a value box's text editor does
    while it is typed into, so keys pressed over the panel reach the host.
*/
class OstrelEqAudioProcessorEditor  : public juce::AudioProcessorEditor,
                                      public juce::Slider::Listener,
                                      public juce::Button::Listener,
                                      public juce::ChangeListener
{
public:
    explicit OstrelEqAudioProcessorEditor (OstrelEqAudioProcessor&);
    ~OstrelEqAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    void createKnob (int index);
    void createSwitch (int index);
    void createVersionLabel();
    int indexOf (const juce::Component*) const;
    void refreshControls();

    OstrelEqAudioProcessor& equaliser;

    // By parameter index; empty where the parameter has no control of that kind.
    std::array<std::unique_ptr<ParameterKnob>, ParameterTable::numParameters> knobs;
    std::array<std::unique_ptr<juce::TextButton>, ParameterTable::numParameters> switches;

    std::unique_ptr<OstrelLookAndFeel> lookAndFeel;
    juce::Label versionLabel { {}, {} };
    std::unique_ptr<juce::Component> content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelEqAudioProcessorEditor)
};
