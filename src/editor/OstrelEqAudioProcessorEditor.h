#pragma once

#include "MatchOverlay.h"
#include "PanelConstrainer.h"
#include "PanelLayout.h"
#include "../controls/ControlAttachment.h"
#include "../controls/OstrelLookAndFeel.h"
#include "../controls/ParameterKnob.h"
#include "../processor/OstrelEqAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

/** The plug-in window: a 1024 × 209 panel with sixteen knobs and seven
    switches over a background image, scaled uniformly to fit whatever size
    the window has and centred in it.

    The user zooms the panel from 50 % to 200 % by dragging the corner (where
    the host lets plug-ins resize) or from the panel's right-click menu (for
    hosts that do not); the last zoom is remembered for every new instance
    (ZoomSetting.h), outside the saved state. The host's own scale (VST3
    content scale, LV2 ui:scaleFactor, the desktop's scale) multiplies the
    zoom; wherever a panel pixel covers more than one screen pixel, the panel
    is drawn from the images of twice the density.

    Every control is built from its row of the panel layout (PanelLayout.h)
    and held under its parameter's index, bound to that index's parameter object
    by a ControlAttachment: knob moves and switch clicks go to the host
    through the parameter, framed as change gestures. The way back is asked
    for, not told: every frame the panel takes the processor's marks of what
    was written since it last looked (by a host, a control, a program switch
    or a restored state), and only those controls re-read their values,
    without notification. Host automation arrives on the audio thread, which
    must not post a message to the panel.

    No control takes the keyboard focus: only a value box's text editor does
    while it is typed into, so keys pressed over the panel reach the host.
*/
class OstrelEqAudioProcessorEditor  : public juce::AudioProcessorEditor,
                                      private juce::Timer
{
public:
    explicit OstrelEqAudioProcessorEditor (OstrelEqAudioProcessor&);
    ~OstrelEqAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Put on a screen (or into a host's window): sized to fit it. */
    void parentHierarchyChanged() override;
    void mouseDown (const juce::MouseEvent&) override;

    /** The host's scale (VST3 content scale, LV2 ui:scaleFactor), on top of
        the zoom. An LV2 host that scales its toolkit's windows by GDK_SCALE
        without telling the plug-in counts as scaling by that much. */
    void setScaleFactor (float newScale) override;

    /** The zoom the panel is at, unless the screen caps it: the user's
        choice (from the menu, or a size dragged to, the one remembered for
        new instances), or a size a host set the window to. Never the
        screen's cap. */
    float getZoom() const noexcept  { return zoom; }

    /** The zoom the editor sizes itself for: getZoom(), or less where that
        times the host's scale would not fit the screen area the panel is on
        (PanelZoom::fittingZoom). A cap on what is shown, never taken for
        the zoom itself. */
    float getShownZoom() const noexcept;

    /** Sizes the window for a zoom (brought into range, and shown only as
        large as the screen allows) and remembers it. */
    void setZoom (float newZoom);

    /** True while a zoom the user dragged to waits for the size to settle
        before it is written (see SaveWhenSettled). */
    bool zoomWaitsToBeSaved() const noexcept  { return zoomSaver.isTimerRunning(); }

    /** The right-click menu: one item per zoom choice, its id the percentage,
        the zoom drawn ticked. */
    juce::PopupMenu createZoomMenu() const;

    /** The right-click menu's entry that starts a match: after the zoom items. */
    static constexpr int matchMenuItem = 1;

    /** The whole right-click menu: the zoom menu, then "Match to reference…". */
    juce::PopupMenu createPanelMenu() const;

    /** Opens the desktop's file chooser for the match's references (asynchronously). */
    void chooseMatchReference();

    /** The match's box over the panel (hidden while no match runs). */
    MatchOverlay& getMatchOverlay() noexcept  { return *matchOverlay; }

private:
    /** Refreshes the controls whose values were written since the last look. */
    void timerCallback() override;

    void createKnob (const PanelLayout::Control&);
    void createSwitch (const PanelLayout::Control&);
    void createVersionLabel();
    void followZoomOfSize (float scale);
    bool isOwnSize() const;
    juce::Rectangle<int> screenArea() const;
    void fitToScreen();
    void saveZoomNow();
    void fillToolkitScaledWindow();
    void followToolkitScaleInStandalone();

    OstrelEqAudioProcessor& equaliser;

    // By parameter index; empty where the parameter has no control of that kind.
    std::array<std::unique_ptr<ParameterKnob>, ParameterTable::numParameters> knobs;
    std::array<std::unique_ptr<juce::TextButton>, ParameterTable::numParameters> switches;

    // One per control, by the same index; they go before the controls.
    std::array<std::unique_ptr<ControlAttachment>, ParameterTable::numParameters> attachments;

    std::unique_ptr<OstrelLookAndFeel> lookAndFeel;
    juce::Label versionLabel { {}, {} };
    std::unique_ptr<juce::Component> content;

    // Over the controls; a match in progress ends when the panel closes.
    std::unique_ptr<MatchOverlay> matchOverlay;
    std::unique_ptr<juce::FileChooser> referenceChooser;

    PanelConstrainer constrainer;
    float zoom = 1.0f;
    bool constructed = false;

    /** The host scales its windows by GDK_SCALE but passed no scale (see
        setScaleFactor): the host is asked for unscaled sizes, the window the
        editor sits in is then scaled by this much. 1 otherwise. */
    float toolkitScaleOfHost = 1.0f;

    /** Sizes change many times in one corner drag: the file is written once
        the size has rested a moment (and at the latest when the editor closes). */
    struct SaveWhenSettled  : juce::Timer
    {
        std::function<void()> save;
        void timerCallback() override  { stopTimer(); save(); }
    };

    SaveWhenSettled zoomSaver;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelEqAudioProcessorEditor)
};
