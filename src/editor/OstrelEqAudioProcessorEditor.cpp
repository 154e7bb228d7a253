#include "OstrelEqAudioProcessorEditor.h"

#include "PanelLayout.h"
#include "../controls/GainSlider.h"
#include "../controls/HighFreqSlider.h"
#include "../controls/HighMidFreqSlider.h"
#include "../controls/LowFreqSlider.h"
#include "../controls/LowMidFreqSlider.h"
#include "../controls/MidFreqSlider.h"
#include "../controls/WidthSlider.h"
#include "../resources/ImageData.h"

namespace
{
    using namespace ParameterTable;

    const juce::Colour valueTextColour   { 0xffd3d3d3 };
    const juce::Colour invisibleColour   { 0x00ffffff };
    const juce::Colour panelMarginColour { 0xff555555 };
    const juce::Colour versionColour     { 0xff262626 };   // dark on the light plate: legible when scaled down

    /** A knob of the class the table names for this parameter. */
    std::unique_ptr<ParameterKnob> makeKnob (int index)
    {
        const auto& control = entries[index].control;
        const juce::String name (control.componentName);

        switch (control.knobClass)
        {
            case KnobClass::gain:        return std::make_unique<GainSlider> (name, index);
            case KnobClass::lowFreq:     return std::make_unique<LowFreqSlider> (name, index);
            case KnobClass::lowMidFreq:  return std::make_unique<LowMidFreqSlider> (name, index);
            case KnobClass::midFreq:     return std::make_unique<MidFreqSlider> (name, index);
            case KnobClass::highMidFreq: return std::make_unique<HighMidFreqSlider> (name, index);
            case KnobClass::highFreq:    return std::make_unique<HighFreqSlider> (name, index);
            case KnobClass::width:       return std::make_unique<WidthSlider> (name, index);
            case KnobClass::none:        break;
        }

        return std::make_unique<ParameterKnob> (name, index);
    }

    juce::Rectangle<int> boundsOf (int index)
    {
        const auto& c = entries[index].control;
        return { c.x, c.y, c.w, c.h };
    }

    /** Keys belong to the host: clicking a control must not leave it (or,
        through the focus search, a sibling) holding the keyboard focus. */
    void neverTakeFocus (juce::Component& c)
    {
        c.setWantsKeyboardFocus (false);
        c.setMouseClickGrabsKeyboardFocus (false);
    }
}

//==============================================================================
OstrelEqAudioProcessorEditor::OstrelEqAudioProcessorEditor (OstrelEqAudioProcessor& p)
    : juce::AudioProcessorEditor (p), equaliser (p)
{
    equaliser.addChangeListener (this);
    equaliser.takeUnshownChanges();   // every control reads its value as it is made

    content = std::make_unique<juce::Component> ("content");
    addAndMakeVisible (*content);
    content->setBounds (0, 0, PanelLayout::width, PanelLayout::height);
    neverTakeFocus (*content);
    neverTakeFocus (*this);
    setSize (PanelLayout::width, PanelLayout::height);

    lookAndFeel = std::make_unique<OstrelLookAndFeel>();

    for (const auto index : panelOrder)
    {
        if (isKnob (index))
            createKnob (index);
        else
            createSwitch (index);
    }

    createVersionLabel();
    setLookAndFeel (lookAndFeel.get());
}

OstrelEqAudioProcessorEditor::~OstrelEqAudioProcessorEditor()
{
    setLookAndFeel (nullptr);
    equaliser.removeChangeListener (this);

    // Then the members go in reverse order of declaration: the content
    // component first (its children are only detached), the controls after it.
}

//==============================================================================
void OstrelEqAudioProcessorEditor::createKnob (int index)
{
    const auto& entry = entries[index];
    auto& knob = *(knobs[(size_t) index] = makeKnob (index));

    content->addAndMakeVisible (knob);
    neverTakeFocus (knob);
    knob.setBounds (boundsOf (index));
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (entry.control.valueBox ? juce::Slider::TextBoxBelow : juce::Slider::NoTextBox,
                          false, PanelLayout::valueBoxWidth, PanelLayout::valueBoxHeight);
    knob.getProperties().set ("parameter", juce::String (entry.name));
    knob.getProperties().set ("number", entry.control.strip);
    knob.setDoubleClickReturnValue (true, 0.5);
    knob.setColour (juce::Slider::textBoxTextColourId, valueTextColour);
    knob.setColour (juce::Slider::textBoxBackgroundColourId, invisibleColour);
    knob.setColour (juce::Slider::textBoxOutlineColourId, invisibleColour);
    knob.setRange (0.0, 1.0, 0.0);
    attachments[(size_t) index] = std::make_unique<ControlAttachment> (*equaliser.getParameters()[index], knob);
}

void OstrelEqAudioProcessorEditor::createSwitch (int index)
{
    const auto& entry = entries[index];
    auto& button = *(switches[(size_t) index] = std::make_unique<juce::TextButton> (entry.control.componentName));

    content->addAndMakeVisible (button);
    neverTakeFocus (button);
    button.setBounds (boundsOf (index));
    button.setClickingTogglesState (true);
    button.setButtonText ({});
    attachments[(size_t) index] = std::make_unique<ControlAttachment> (*equaliser.getParameters()[index], button);
}

void OstrelEqAudioProcessorEditor::createVersionLabel()
{
    // A child of the panel, so it is scaled with the plate it is printed on.
    versionLabel.setText (JucePlugin_VersionString, juce::dontSendNotification);
    versionLabel.setColour (juce::Label::textColourId, versionColour);
    versionLabel.setFont (juce::Font (11.0f, juce::Font::bold));
    versionLabel.setBounds (PanelLayout::versionX, PanelLayout::versionY, PanelLayout::versionW, PanelLayout::versionH);
    neverTakeFocus (versionLabel);
    content->addAndMakeVisible (versionLabel);
}

//==============================================================================
void OstrelEqAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (panelMarginColour);
    g.addTransform (content->getTransform());

    const auto background = juce::ImageCache::getFromMemory (Images::EditorBackground.data, Images::EditorBackground.size);
    g.drawImageAt (background, 0, 0);
}

void OstrelEqAudioProcessorEditor::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    float scale = 1.0f;

    if (w < PanelLayout::width || h < PanelLayout::height)
        scale = (float) juce::jmin ((double) h / (double) PanelLayout::height, (double) w * 0.0009765625);

    const auto transform = juce::AffineTransform::scale (scale)
                               .translated (((float) w - (float) PanelLayout::width * scale) * 0.5f,
                                            ((float) h - (float) PanelLayout::height * scale) * 0.5f);

    if (transform.isSingularity())
        return;

    content->setTransform (transform);
    repaint();
}

//==============================================================================
void OstrelEqAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The attachments send the controls' changes; this is the way back.
    for (auto bits = equaliser.takeUnshownChanges(); bits != 0; bits &= bits - 1)
        if (auto& attachment = attachments[(size_t) __builtin_ctz (bits)])
            attachment->refresh();
}
