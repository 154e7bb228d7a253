#pragma once

#include "../processor/OstrelEqAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The match's box over the panel: a child of the panel's content, so it is
    drawn at the panel's zoom from vector shapes and text, sharp at any
    scale. It polls the processor's match (MatchSession) and shows its stage:
    the reference's name and the seconds of sound learnt with Cancel and Fit
    (Fit from ten seconds on); then the target and fitted curves, the error
    before and after, the Amount and Apply / Cancel; or why the match
    stopped. Hidden while no match runs.

    It never takes the keyboard focus: keys stay with the host. */
class MatchOverlay  : public juce::Component,
                      private juce::Timer
{
public:
    explicit MatchOverlay (OstrelEqAudioProcessor&);
    ~MatchOverlay() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Reads the match's status now (the timer does it ten times a second). */
    void refresh();

    /** The overlay's place on the panel, in panel pixels. */
    static juce::Rectangle<int> panelBounds();

    juce::TextButton& fitButton() noexcept      { return fit; }
    juce::TextButton& applyButton() noexcept    { return apply; }
    juce::TextButton& cancelButton() noexcept   { return cancel; }
    juce::Slider& amountSlider() noexcept       { return amount; }

private:
    void timerCallback() override   { refresh(); }
    void drawCurves (juce::Graphics&, juce::Rectangle<float> area) const;

    OstrelEqAudioProcessor& processor;
    MatchSession::Status shown;

    juce::LookAndFeel_V4 look { juce::LookAndFeel_V4::getMidnightColourScheme() };
    juce::TextButton fit { "Fit" }, apply { "Apply" }, cancel { "Cancel" };
    juce::Slider amount { juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MatchOverlay)
};
