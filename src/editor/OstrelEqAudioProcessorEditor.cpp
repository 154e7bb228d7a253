#include "OstrelEqAudioProcessorEditor.h"

#include "PanelConstrainer.h"
#include "PanelLayout.h"
#include "PanelZoom.h"
#include "ZoomSetting.h"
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
    using PanelLayout::Control;
    using PanelLayout::KnobClass;

    const juce::Colour valueTextColour   { 0xffd3d3d3 };
    const juce::Colour invisibleColour   { 0x00ffffff };
    const juce::Colour panelMarginColour { 0xff555555 };
    const juce::Colour versionColour     { 0xff262626 };   // dark on the light plate: legible when scaled down

    /** A knob of the class the layout names for its parameter. */
    std::unique_ptr<ParameterKnob> makeKnob (const Control& control)
    {
        const juce::String name (control.componentName);
        const int index = control.parameter;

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

    juce::Rectangle<int> boundsOf (const Control& c)
    {
        return { c.x, c.y, c.w, c.h };
    }

    /** The scale GTK draws its windows at in this process (GDK_SCALE, a whole
        number), 1 when it is not set. */
    float toolkitScale()
    {
        const auto scale = juce::SystemStats::getEnvironmentVariable ("GDK_SCALE", {}).getIntValue();
        return scale >= 2 && scale <= 4 ? (float) scale : 1.0f;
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
    equaliser.takeUnshownChanges();   // every control reads its value as it is made

    content = std::make_unique<juce::Component> ("content");
    addAndMakeVisible (*content);
    content->setBounds (0, 0, PanelLayout::width, PanelLayout::height);
    neverTakeFocus (*content);
    neverTakeFocus (*this);

    // A right-click on the panel itself (not on a control) opens the zoom menu.
    content->addMouseListener (this, false);

    // Resizable in the panel's proportions, from the corner or by the host.
    setConstrainer (&constrainer);
    setResizable (true, true);

    for (auto* child : getChildren())
        if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
            neverTakeFocus (*child);

    zoomSaver.save = [this] { saveZoomNow(); };
    zoom = ZoomSetting::load();
    const auto size = PanelZoom::sizeFor (getShownZoom());
    setSize (size.x, size.y);

    lookAndFeel = std::make_unique<OstrelLookAndFeel>();

    for (const auto& control : PanelLayout::controls)
    {
        if (ParameterTable::isKnob (control.parameter))
            createKnob (control);
        else
            createSwitch (control);
    }

    createVersionLabel();
    matchOverlay = std::make_unique<MatchOverlay> (equaliser);
    content->addChildComponent (*matchOverlay);
    setLookAndFeel (lookAndFeel.get());
    followToolkitScaleInStandalone();
    constructed = true;

    // Once a frame: a change shows on the next frame drawn after it.
    startTimerHz (60);
    fitToScreen();
}

OstrelEqAudioProcessorEditor::~OstrelEqAudioProcessorEditor()
{
    if (zoomSaver.isTimerRunning())
        saveZoomNow();

    content->removeMouseListener (this);

    // Closing the panel ends a match: its thread is joined here, and nothing
    // of it calls back (the chooser's answer finds no panel).
    referenceChooser.reset();
    equaliser.getMatch().cancel();

    setConstrainer (nullptr);   // it is a member, and goes before the base
    setLookAndFeel (nullptr);
    stopTimer();

    // Then the members go in reverse order of declaration: the content
    // component first (its children are only detached), the controls after it.
}

//==============================================================================
void OstrelEqAudioProcessorEditor::createKnob (const PanelLayout::Control& control)
{
    const int index = control.parameter;
    auto& knob = *(knobs[(size_t) index] = makeKnob (control));

    content->addAndMakeVisible (knob);
    neverTakeFocus (knob);
    knob.setBounds (boundsOf (control));
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, PanelLayout::valueBoxWidth, PanelLayout::valueBoxHeight);
    knob.getProperties().set ("parameter", juce::String (ParameterTable::entries[index].name));
    knob.getProperties().set ("number", control.strip);
    knob.setDoubleClickReturnValue (true, 0.5);
    knob.setColour (juce::Slider::textBoxTextColourId, valueTextColour);
    knob.setColour (juce::Slider::textBoxBackgroundColourId, invisibleColour);
    knob.setColour (juce::Slider::textBoxOutlineColourId, invisibleColour);
    knob.setRange (0.0, 1.0, 0.0);
    attachments[(size_t) index] = std::make_unique<ControlAttachment> (*equaliser.getParameters()[index], knob);
}

void OstrelEqAudioProcessorEditor::createSwitch (const PanelLayout::Control& control)
{
    const int index = control.parameter;
    auto& button = *(switches[(size_t) index] = std::make_unique<juce::TextButton> (control.componentName));

    content->addAndMakeVisible (button);
    neverTakeFocus (button);
    button.setBounds (boundsOf (control));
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

    // The transform now holds the zoom and whatever scale the host and the
    // desktop add: above one screen pixel per panel pixel, the panel is drawn
    // from the image of twice the density, shrunk into the same place.
    const auto density = Images::densityFor (g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto& data = Images::editorBackground (density);
    const auto background = juce::ImageCache::getFromMemory (data.data, data.size);

    if (density == 1)
        g.drawImageAt (background, 0, 0);
    else
        g.drawImageTransformed (background, juce::AffineTransform::scale (1.0f / (float) density));
}

void OstrelEqAudioProcessorEditor::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    // Enlarged as well as shrunk: the window's size is the zoom.
    const float scale = PanelZoom::fittingScale (w, h);

    // Centred to a whole pixel: a fractional shift would resample the
    // artwork and soften it (a window is often a fraction of a pixel taller
    // than the panel at its scale).
    const auto transform = juce::AffineTransform::scale (scale)
                               .translated (std::floor (((float) w - (float) PanelLayout::width * scale) * 0.5f),
                                            juce::jmax (0.0f, std::floor (((float) h - (float) PanelLayout::height * scale) * 0.5f)));

    if (transform.isSingularity())
        return;

    content->setTransform (transform);
    repaint();
    followZoomOfSize (scale);
}

//==============================================================================
void OstrelEqAudioProcessorEditor::setScaleFactor (float newScale)
{
    juce::AudioProcessorEditor::setScaleFactor (newScale);

    // The wrapper asks the host for the editor's scaled size right after
    // this call: sized now, the window it asks for fits the screen.
    fitToScreen();

    // jalv.gtk3 under GDK_SCALE=2 passes no ui:scaleFactor (the wrapper
    // passes 1), takes the size the plug-in asks for in its toolkit's pixels
    // and gives it twice as many screen pixels each way. The wrapper asks the
    // host for the editor's scaled size right after this call, so the
    // toolkit's scale is added once that is done, to this editor and to the
    // wrapper's window, without a new request to the host.
    const auto unscaledLv2 = newScale == 1.0f && equaliser.wrapperType == juce::AudioProcessor::wrapperType_LV2;
    toolkitScaleOfHost = unscaledLv2 ? toolkitScale() : 1.0f;

    if (toolkitScaleOfHost != 1.0f)
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<OstrelEqAudioProcessorEditor> (this)]
                                         {
                                             if (safe != nullptr)
                                                 safe->fillToolkitScaledWindow();
                                         });
}

void OstrelEqAudioProcessorEditor::followToolkitScaleInStandalone()
{
    // The framework scales the Standalone's window by the desktop's scale
    // where it finds one (GNOME's settings); a desktop that only exports
    // GDK_SCALE counts too.
    if (equaliser.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        return;

    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();

    if (display != nullptr && display->scale == 1.0 && toolkitScale() != 1.0f)
        juce::AudioProcessorEditor::setScaleFactor (toolkitScale());
}

void OstrelEqAudioProcessorEditor::fillToolkitScaledWindow()
{
    // A corner drag would ask the host for scaled sizes, which it would
    // scale again: the zoom menu alone sizes the panel here.
    setResizable (true, false);
    juce::AudioProcessorEditor::setScaleFactor (toolkitScaleOfHost);
    fitToScreen();

    if (auto* window = getParentComponent())
        window->setSize (juce::roundToInt ((float) getWidth() * toolkitScaleOfHost),
                         juce::roundToInt ((float) getHeight() * toolkitScaleOfHost));
}

void OstrelEqAudioProcessorEditor::followZoomOfSize (float scale)
{
    // A size the editor gave itself (the zoom, capped to the screen), or the
    // same size handed back by a host with its own rounding, says nothing
    // new: above all the screen's cap is not a zoom anybody chose.
    if (! constructed || isOwnSize())
        return;

    // Any other size is followed, whoever set it (the user, or a host
    // restoring a size it remembered): the panel stays there while the
    // screen allows. Only sizes the user drags the open window to are
    // remembered for new instances (the corner, or a host window's edge):
    // not what a host sets by itself (its first layout, a size it restores,
    // or room it gives for its own scale).
    zoom = PanelZoom::limited (scale);

    const auto dragging = juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown()
                           || juce::ComponentPeer::getCurrentModifiersRealtime().isAnyMouseButtonDown();

    if (isShowing() && dragging)
        zoomSaver.startTimer (400);
}

bool OstrelEqAudioProcessorEditor::isOwnSize() const
{
    const auto own = PanelZoom::sizeFor (getShownZoom());
    return std::abs (own.x - getWidth()) <= 1 && std::abs (own.y - getHeight()) <= 1;
}

// The display the panel is on, or will be: the one under it once it is on
// a screen, the main one before. In the desktop's units, as the editor's
// size times its scale is.
juce::Rectangle<int> OstrelEqAudioProcessorEditor::screenArea() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = isOnDesktop() || getPeer() != nullptr ? displays.getDisplayForRect (getScreenBounds())
                                                                : displays.getPrimaryDisplay();

    return display != nullptr ? display->userArea : juce::Rectangle<int>();
}

float OstrelEqAudioProcessorEditor::getShownZoom() const noexcept
{
    // The host's scale and the desktop's, as the editor's transform holds them.
    const auto hostScale = (float) std::sqrt (std::abs (getTransform().getDeterminant()));
    return PanelZoom::fittingZoom (zoom, hostScale, screenArea());
}

void OstrelEqAudioProcessorEditor::fitToScreen()
{
    const auto size = PanelZoom::sizeFor (getShownZoom());

    if (size != juce::Point<int> (getWidth(), getHeight()))
        setSize (size.x, size.y);
}

void OstrelEqAudioProcessorEditor::parentHierarchyChanged()
{
    juce::AudioProcessorEditor::parentHierarchyChanged();

    if (constructed)
        fitToScreen();
}

void OstrelEqAudioProcessorEditor::saveZoomNow()
{
    zoomSaver.stopTimer();
    ZoomSetting::save (zoom);
}

void OstrelEqAudioProcessorEditor::setZoom (float newZoom)
{
    zoom = PanelZoom::limited (newZoom);
    const auto size = PanelZoom::sizeFor (getShownZoom());

    // Under a toolkit-scaling host the host is asked for the unscaled size.
    if (toolkitScaleOfHost != 1.0f)
        juce::AudioProcessorEditor::setScaleFactor (1.0f);

    setSize (size.x, size.y);

    if (toolkitScaleOfHost != 1.0f)
        fillToolkitScaledWindow();

    saveZoomNow();
}

juce::PopupMenu OstrelEqAudioProcessorEditor::createZoomMenu() const
{
    // The zoom ticked is the one drawn: below the user's where the screen
    // caps it, a host's where a host set the size.
    const auto drawn = PanelZoom::fittingScale (getWidth(), getHeight());

    juce::PopupMenu menu;
    menu.addSectionHeader ("Zoom");

    for (const auto percent : PanelZoom::menuPercentages)
        menu.addItem (percent, juce::String (percent) + " %", true,
                      std::abs (drawn * 100.0f - (float) percent) < 0.5f);

    return menu;
}

juce::PopupMenu OstrelEqAudioProcessorEditor::createPanelMenu() const
{
    auto menu = createZoomMenu();
    menu.addSeparator();
    menu.addItem (matchMenuItem, juce::String (juce::CharPointer_UTF8 ("Match to reference\xe2\x80\xa6")));
    return menu;
}

void OstrelEqAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        return;

    // The menu is a window of its own that ignores keys: the panel keeps
    // leaving the keyboard to the host.
    createPanelMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
                                     [safe = juce::Component::SafePointer<OstrelEqAudioProcessorEditor> (this)] (int chosen)
                                     {
                                         if (safe == nullptr || chosen <= 0)
                                             return;

                                         if (chosen == matchMenuItem)
                                             safe->chooseMatchReference();
                                         else
                                             safe->setZoom ((float) chosen / 100.0f);
                                     });
}

void OstrelEqAudioProcessorEditor::chooseMatchReference()
{
    // The formats `lumarin match` reads (libsndfile's).
    referenceChooser = std::make_unique<juce::FileChooser> ("Match to reference", juce::File(),
                                                            "*.wav;*.wave;*.aif;*.aiff;*.flac;*.ogg;*.oga;*.opus;*.mp3;*.caf;*.w64");
    const auto flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                       | juce::FileBrowserComponent::canSelectMultipleItems;

    referenceChooser->launchAsync (flags, [safe = juce::Component::SafePointer<OstrelEqAudioProcessorEditor> (this)] (const juce::FileChooser& chooser)
    {
        // Cancelled: nothing starts and nothing changes.
        if (safe == nullptr || chooser.getResults().isEmpty())
            return;

        auto& processor = safe->equaliser;
        const auto rate = processor.getSampleRate() > 0.0 ? processor.getSampleRate() : 48000.0;
        processor.getMatch().start (chooser.getResults(), rate);
        safe->matchOverlay->refresh();
    });
}

//==============================================================================
void OstrelEqAudioProcessorEditor::timerCallback()
{
    // The attachments send the controls' changes; this is the way back.
    for (auto bits = equaliser.takeUnshownChanges(); bits != 0; bits &= bits - 1)
        if (auto& attachment = attachments[(size_t) __builtin_ctz (bits)])
            attachment->refresh();
}
