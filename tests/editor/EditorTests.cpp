// The editor: its controls after construction, scaling, the handlers in both
// directions as a host observes them, and a pixel check of the panel.

#include "ConfigFolder.h"
#include "HostAutomation.h"
#include "MessageLoop.h"
#include "WaitFor.h"
#include "Screenshot.h"

#include <editor/OstrelEqAudioProcessorEditor.h>
#include <editor/PanelLayout.h>
#include <dsp/ParameterTable.h>
#include <resources/ImageData.h>

#include <gtest/gtest.h>

namespace
{
    /** Records what the host would be told, as the wrapper does (it is an
        AudioProcessorListener of the processor). */
    struct HostObserver  : juce::AudioProcessorListener
    {
        // kind is 'v' for a new value, 'b' for a gesture start and 'e' for a gesture end. value is
        // set only for 'v'.
        struct Event { char kind; int index; float value; };
        // Kept in the order the processor calls, so tests can check that a gesture frames its
        // values.
        std::vector<Event> events;

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { events.push_back ({ 'v', index, value }); }
        // Not recorded, so a test expecting no events sees only that no value or gesture reached
        // the listener.
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.push_back ({ 'b', index, 0.0f }); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.push_back ({ 'e', index, 0.0f }); }
    };

    // The listener is attached before any editor exists, so anything the editor sends while
    // opening would be recorded.
    struct EditorTest  : ::testing::Test
    {
        EditorTest()
        {
            processor.addListener (&host);
        }

        // Destroys the editor before the listener is detached, then runs any queued messages.
        // Members then go in reverse order: host, processor, then the config folder.
        ~EditorTest() override
        {
            editor.reset();
            processor.removeListener (&host);
            TestSupport::runPendingMessages();
        }

        void openEditor()
        {
            // createEditor returns an owning raw pointer, taken by the unique_ptr here. The cast
            // gives null for any other editor class. A fatal ASSERT inside this helper only
            // returns from the helper, not from the calling test.
            editor.reset (dynamic_cast<OstrelEqAudioProcessorEditor*> (processor.createEditor()));
            ASSERT_NE (editor, nullptr);
        }

        // The single child of the editor: it parents every control, and it carries the scaling
        // transform.
        juce::Component* content() const  { return editor->getChildComponent (0); }

        /** Runs the loop until the open panel has taken every change (it
            looks once a frame). */
        void showChanges()
        {
            // waitFor keeps running the message loop until the processor reports nothing left
            // unshown, or fails with this description.
            ASSERT_TRUE (TestSupport::waitFor ("the panel's look at the changes",
                                               [this] { return ! processor.hasUnshownChanges(); }));
        }

        template <typename T = juce::Component>
        T* child (const juce::String& name) const
        {
            // Searches only the direct children of the content, by component name. It returns null
            // when no child has the name or the child is of another type.
            for (auto* c : content()->getChildren())
                if (c->getName() == name)
                    return dynamic_cast<T*> (c);

            return nullptr;
        }

        juce::Slider* knob (const juce::String& name) const    { return child<juce::Slider> (name); }
        juce::Button* button (const juce::String& name) const  { return child<juce::Button> (name); }

        TestSupport::ConfigFolder config;   // the editor opens at 100 % and remembers no zoom of ours
        // Declared after config, so the config folder exists before the processor and editor are
        // built and outlives them.
        OstrelEqAudioProcessor processor;
        HostObserver host;
        std::unique_ptr<OstrelEqAudioProcessorEditor> editor;
    };
}

//==============================================================================
TEST_F (EditorTest, BuildsEveryKnobFromTheTable)
{
    // Parameter 0 (the LF knob, as checked below) is set before the editor exists, so the knob
    // must take it at construction.
    processor.setParameter (0, 0.3f);
    openEditor();

    // 1024 × 209 is the panel's own size; the editor opens at that size.
    EXPECT_EQ (editor->getWidth(), 1024);
    EXPECT_EQ (editor->getHeight(), 209);
    EXPECT_EQ (content()->getName(), "content");
    EXPECT_EQ (content()->getBounds(), juce::Rectangle<int> (0, 0, 1024, 209));
    EXPECT_NE (dynamic_cast<OstrelLookAndFeel*> (&editor->getLookAndFeel()), nullptr);

    // Sixteen knobs, seven switches, the version label and, on top and
    // hidden, the match's overlay.
    ASSERT_EQ (content()->getNumChildComponents(), 25);
    // Last child, so it is drawn above every control.
    EXPECT_EQ (content()->getChildComponent (24), &editor->getMatchOverlay());
    EXPECT_FALSE (editor->getMatchOverlay().isVisible());
    int numKnobs = 0;
    // Counts the knobs among the layout entries by their parameter.
    for (const auto& control : PanelLayout::controls)
        numKnobs += ParameterTable::isKnob (control.parameter) ? 1 : 0;
    ASSERT_EQ (numKnobs, 16);

    // The first 16 layout entries are taken to be the knobs, and the child at index i is the
    // control of layout entry i.
    for (int i = 0; i < numKnobs; ++i)
    {
        const auto& control = PanelLayout::controls[i];
        const auto& entry = ParameterTable::entries[control.parameter];
        SCOPED_TRACE (control.componentName);

        // Creation order is the layout's.
        auto* k = dynamic_cast<juce::Slider*> (content()->getChildComponent (i));
        ASSERT_NE (k, nullptr);
        EXPECT_EQ (k->getName(), control.componentName);
        EXPECT_EQ (k->getBounds(), juce::Rectangle<int> (control.x, control.y, control.w, control.h));
        // Each knob's properties carry its parameter's table name and the layout's strip number.
        EXPECT_EQ (k->getProperties()["parameter"].toString(), entry.name);
        EXPECT_EQ ((int) k->getProperties()["number"], control.strip);
        EXPECT_EQ (k->getSliderStyle(), juce::Slider::RotaryVerticalDrag);
        EXPECT_EQ (k->getTextBoxPosition(), juce::Slider::TextBoxBelow);
        EXPECT_TRUE (k->isTextBoxEditable());
        EXPECT_EQ (k->getTextBoxWidth(), 50);
        EXPECT_EQ (k->getTextBoxHeight(), 11);
        EXPECT_TRUE (k->isDoubleClickReturnEnabled());
        // A double-click returns to the centre of the normalised range; the double-click test
        // below relies on this.
        EXPECT_EQ (k->getDoubleClickReturnValue(), 0.5);
        EXPECT_EQ (k->getMinimum(), 0.0);
        EXPECT_EQ (k->getMaximum(), 1.0);
        // An interval of 0 makes the knob continuous, so host values are shown unrounded.
        EXPECT_EQ (k->getInterval(), 0.0);
        EXPECT_EQ (k->findColour (juce::Slider::textBoxTextColourId).getARGB(), 0xffd3d3d3u);
        // Alpha 0: the value box has no visible background or outline.
        EXPECT_EQ (k->findColour (juce::Slider::textBoxBackgroundColourId).getARGB(), 0x00ffffffu);
        EXPECT_EQ (k->findColour (juce::Slider::textBoxOutlineColourId).getARGB(), 0x00ffffffu);
        EXPECT_EQ (k->getValue(), (double) processor.getParameterByName (entry.name));
        EXPECT_TRUE (k->getTooltip().isEmpty());
        // Neither knobs nor switches take keyboard focus, which the key-press test below relies
        // on.
        EXPECT_FALSE (k->getWantsKeyboardFocus());
        EXPECT_FALSE (k->getMouseClickGrabsKeyboardFocus());
    }

    // Compared with the float 0.3f widened to double, because the knob shows exactly what the
    // store holds.
    EXPECT_EQ (knob ("LF")->getValue(), (double) 0.3f);
    EXPECT_TRUE (host.events.empty());   // opening tells the host nothing
}

TEST_F (EditorTest, BuildsEverySwitchAndTheVersionLabel)
{
    // A switch shows on only at exactly 1.0, so 0.999 must show off.
    processor.setParameterByName ("LF_In", 0.999f);
    openEditor();

    // Layout entries from 16 on are the switches.
    for (int i = 16; i < PanelLayout::numControls; ++i)
    {
        const auto& control = PanelLayout::controls[i];
        const auto& entry = ParameterTable::entries[control.parameter];
        SCOPED_TRACE (control.componentName);

        auto* b = dynamic_cast<juce::TextButton*> (content()->getChildComponent (i));
        ASSERT_NE (b, nullptr);
        EXPECT_EQ (b->getName(), control.componentName);
        // Switches are 27 × 31 whatever size the layout gives.
        EXPECT_EQ (b->getBounds(), juce::Rectangle<int> (control.x, control.y, 27, 31));
        EXPECT_TRUE (b->getClickingTogglesState());
        EXPECT_TRUE (b->getButtonText().isEmpty());
        EXPECT_EQ (b->getToggleState(), processor.getParameterByName (entry.name) == 1.0f);
        EXPECT_FALSE (b->getWantsKeyboardFocus());
        EXPECT_FALSE (b->getMouseClickGrabsKeyboardFocus());
    }

    EXPECT_FALSE (button ("LFIn")->getToggleState());   // 0.999 shows off
    // HF_In is not set here, so this is its default, which shows on.
    EXPECT_TRUE (button ("HFIn")->getToggleState());
    EXPECT_FALSE (button ("Bypass")->getToggleState());

    // The version text is printed with the panel: a child of the content.
    auto* label = dynamic_cast<juce::Label*> (content()->getChildComponent (23));
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), LUMARIN_VERSION);
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (9, 189, 50, 12));
    EXPECT_EQ (label->findColour (juce::Label::textColourId).getARGB(), 0xff262626u);
    EXPECT_EQ (label->getFont().getHeight(), 11.0f);
    EXPECT_TRUE (label->getFont().isBold());
}

TEST_F (EditorTest, ReusedKnobClassesShowTheirOwnRangesAtOnce)
{
    // Both filters at the bottom of their ranges. Each knob's text must use its own range at once:
    // 10.0 Hz for Highpass and 5.0 kHz for Lowpass.
    processor.setParameterByName ("HighpassFreq", 0.0f);
    processor.setParameterByName ("LowpassFreq", 0.0f);
    openEditor();

    // A knob's value box is its Label child. Returns empty text when there is none.
    auto boxText = [] (juce::Slider* k)
    {
        for (auto* c : k->getChildren())
            if (auto* l = dynamic_cast<juce::Label*> (c))
                return l->getText();
        return juce::String();
    };

    EXPECT_EQ (boxText (knob ("Highpass")), "10.0 Hz");
    EXPECT_EQ (boxText (knob ("Lowpass")), "5.0 kHz");
    EXPECT_EQ (boxText (knob ("LMF")), "225.0 Hz");
    EXPECT_EQ (boxText (knob ("HF")), "13.8 kHz");
}

//==============================================================================
TEST_F (EditorTest, ScalesToFitAndCentres)
{
    openEditor();

    struct Case { int w, h; float scale, dx, dy; };

    // The scale is min (w / 1024, h / 209), and the spare space is split evenly and floored. At
    // 800 × 300 the scale is 0.78125, the panel is 163.3 high, and (300 − 163.3) / 2 = 68.4 gives
    // 68. At 1024 × 150 the scale is 0.7177, the panel is 734.9 wide, and it is 144 across.
    const Case cases[] =
    {
        { 1024, 209, 1.0f,       0.0f,    0.0f },
        // Centred to the whole pixel below: 52.25 is 52.
        {  512, 209, 0.5f,       0.0f,   52.0f },
        {  800, 300, 0.78125f,   0.0f,   68.0f },
        { 1200, 400, 1.171875f,  0.0f,   77.0f },   // enlarged too
        { 2048, 500, 2.0f,       0.0f,   41.0f },
        { 1024, 150, 0.7177033f, 144.0f, 0.0f },
        { 1536, 314, 1.5f,       0.0f,    0.0f },   // 150 %: not a quarter pixel down
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h));
        editor->setSize (c.w, c.h);
        // The transform sits on the content, so the content's own bounds stay 1024 × 209 at every
        // size.
        const auto t = content()->getTransform();

        EXPECT_FLOAT_EQ (t.mat00, c.scale);
        EXPECT_FLOAT_EQ (t.mat11, c.scale);
        EXPECT_EQ (t.mat01, 0.0f);
        EXPECT_EQ (t.mat10, 0.0f);
        EXPECT_NEAR (t.mat02, c.dx, 1.0e-3f);
        EXPECT_NEAR (t.mat12, c.dy, 1.0e-3f);
        EXPECT_EQ (content()->getBounds(), juce::Rectangle<int> (0, 0, 1024, 209));

        // The version label is scaled and moved with the panel and its plate.
        auto* label = content()->getChildComponent (23);
        // The label keeps its unscaled place inside the content; only its place in the editor
        // moves with the transform.
        EXPECT_EQ (label->getPosition(), juce::Point<int> (9, 189));
        EXPECT_EQ (editor->getLocalPoint (label, juce::Point<float> (0.0f, 0.0f)),
                   juce::Point<float> (9.0f, 189.0f).transformedBy (t));
    }

    // A zero size leaves the last transform in place.
    editor->setSize (800, 300);
    const auto before = content()->getTransform();
    // Either side at zero leaves the transform unchanged.
    editor->setSize (0, 300);
    EXPECT_TRUE (content()->getTransform() == before);
    editor->setSize (800, 0);
    EXPECT_TRUE (content()->getTransform() == before);
}

//==============================================================================
TEST_F (EditorTest, DraggingAKnobSendsAGestureAroundTheValues)
{
    openEditor();
    // Put on the desktop and shown before the mouse events are sent.
    editor->addToDesktop (0);
    editor->setVisible (true);

    auto* k = knob ("LFGain");
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto start = k->getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();

    // A left-button event on the knob whose drag started at start. dragged tells the slider the
    // mouse has moved since the press.
    auto event = [&] (juce::Point<float> at, bool dragged)
    {
        return juce::MouseEvent (source, at, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 k, k, now, start, now, 1, dragged);
    };

    // The slider's handlers are called directly here, not through a window peer.
    k->mouseDown (event (start, false));
    // Eight upward steps of 5 pixels, 40 in all. A vertical drag moves the value up when the mouse
    // moves up.
    for (int dy = 5; dy <= 40; dy += 5)
        k->mouseDrag (event (start.translated (0.0f, (float) -dy), true));
    k->mouseUp (event (start.translated (0.0f, -40.0f), true));

    ASSERT_GE (host.events.size(), 3u);
    EXPECT_EQ (host.events.front().kind, 'b');
    EXPECT_EQ (host.events.front().index, 1);   // LowGain
    EXPECT_EQ (host.events.back().kind, 'e');
    EXPECT_EQ (host.events.back().index, 1);

    // The knob starts at 0.5. Each value may fall by at most 1e-6 from the one before.
    float last = 0.5f;
    for (size_t i = 1; i + 1 < host.events.size(); ++i)
    {
        EXPECT_EQ (host.events[i].kind, 'v');
        EXPECT_EQ (host.events[i].index, 1);
        EXPECT_GT (host.events[i].value, last - 1.0e-6f);   // dragging up raises it
        last = host.events[i].value;
    }

    EXPECT_GT (last, 0.5f);
    EXPECT_EQ (processor.getParameter (1), last);

    // The refreshes that follow set the knob to the stored value, silently.
    const auto eventsBefore = host.events.size();
    // The refresh after the drag must send nothing to the host and must leave the knob at the
    // stored value.
    showChanges();
    EXPECT_EQ (host.events.size(), eventsBefore);
    EXPECT_EQ (k->getValue(), (double) last);

    editor->removeFromDesktop();
}

TEST_F (EditorTest, DoubleClickSetsTheCentreAndTellsTheHost)
{
    openEditor();
    // Moved away from the centre first, and shown, so the double-click has something to change.
    processor.setParameter (6, 0.9f);
    showChanges();

    auto* k = knob ("MFGain");
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto at = k->getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    // A click count of 2 marks the event as a double-click.
    const juce::MouseEvent e (source, at, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, k, k, now, at, now, 2, false);
    k->mouseDoubleClick (e);

    EXPECT_EQ (processor.getParameter (6), 0.5f);

    // The host hears 0.5 for MidGain, framed as a gesture.
    ASSERT_EQ (host.events.size(), 3u);
    EXPECT_EQ (host.events[0].kind, 'b');
    EXPECT_EQ (host.events[1].kind, 'v');
    EXPECT_EQ (host.events[1].value, 0.5f);
    EXPECT_EQ (host.events[2].kind, 'e');
    for (const auto& e : host.events)
        EXPECT_EQ (e.index, 6);
}

TEST_F (EditorTest, ASwitchClickReachesTheHostAsAGestureAroundOneOrZero)
{
    openEditor();
    auto* b = button ("Bypass");

    // A click, and the refresh that follows it (which tells nobody).
    auto click = [this] (juce::Button* target)
    {
        target->triggerClick();
        showChanges();
    };

    // Checks that the host heard exactly begin, value, end for one parameter, then clears the list
    // so each click is checked alone. An ASSERT here returns only from the lambda.
    auto expectGesture = [this] (int index, float value)
    {
        ASSERT_EQ (host.events.size(), 3u);
        EXPECT_EQ (host.events[0].kind, 'b');
        EXPECT_EQ (host.events[1].kind, 'v');
        EXPECT_EQ (host.events[1].value, value);   // exactly 0 or 1
        EXPECT_EQ (host.events[2].kind, 'e');
        for (const auto& e : host.events)
            EXPECT_EQ (e.index, index);
        host.events.clear();
    };

    click (b);
    // The click reaches both the parameter store and the settings the processor hands out.
    EXPECT_EQ (processor.getParameterByName ("Bypass"), 1.0f);
    EXPECT_TRUE (processor.getLatestSettings().bypassed);
    EXPECT_TRUE (b->getToggleState());
    expectGesture (ParameterTable::bypass, 1.0f);

    click (b);
    EXPECT_EQ (processor.getParameterByName ("Bypass"), 0.0f);
    EXPECT_FALSE (processor.getLatestSettings().bypassed);
    EXPECT_FALSE (b->getToggleState());
    expectGesture (ParameterTable::bypass, 0.0f);

    click (button ("LPHPIn"));
    EXPECT_EQ (processor.getParameterByName ("LPHP_In"), 1.0f);
    expectGesture (ParameterTable::lphpIn, 1.0f);

    // A switch the host had left at 0.5 (off) goes to exactly 1.
    processor.setParameter (ParameterTable::hmfIn, 0.5f);
    // Shown first, so the switch shows off, and the events from setting it are cleared before the
    // click.
    showChanges();
    host.events.clear();
    click (button ("HMFIn"));
    // A click on an off switch sets exactly 1, not a value above the stored 0.5.
    expectGesture (ParameterTable::hmfIn, 1.0f);
    EXPECT_EQ (processor.getParameterByName ("HMF_In"), 1.0f);
}

//==============================================================================
namespace
{
    /** Mouse and keys as the window system delivers them, through the
        editor's peer, so the framework's focus handling runs. */
    struct OnScreen
    {
        // Adding to the desktop gives the component a window peer. The pending messages are then
        // run before any input is sent.
        explicit OnScreen (juce::Component& c) : component (c)
        {
            component.addToDesktop (0);
            component.setVisible (true);
            TestSupport::runPendingMessages();
        }

        // Must go before the component does; in the tests it is a local, destroyed before the
        // fixture resets the editor.
        ~OnScreen()  { component.removeFromDesktop(); }

        void click (juce::Component& target)
        {
            auto* peer = component.getPeer();
            // The target's centre in the top-level component's coordinates, which is where peer
            // mouse events are placed.
            const auto at = component.getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();
            // The first click is at 1 001 000 ms and the next at 1 002 000 ms. Each release comes
            // 10 ms after its press.
            const auto time = (juce::int64) ++clock * 1000;   // a second apart: never a double-click
            // A press with the left button, then a release with no buttons held.
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys::leftButtonModifier,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(),
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time + 10);
            TestSupport::runPendingMessages();
        }

        void press (const juce::KeyPress& key)
        {
            // Sent through the peer as the window system sends keys, so the framework routes them
            // by keyboard focus.
            component.getPeer()->handleKeyPress (key);
            TestSupport::runPendingMessages();
        }

        /** True when the keyboard focus is on the component or anything in it. */
        bool holdsFocus() const
        {
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            // isParentOf covers descendants at any depth, so a focused value-box editor also
            // counts.
            return focused != nullptr && (focused == &component || component.isParentOf (focused));
        }

        juce::Component& component;
        // Advanced before each click; read as seconds when building the event time.
        int clock = 1000;
    };
}

TEST_F (EditorTest, KeysAfterClickingAControlChangeNothing)
{
    openEditor();
    OnScreen screen (*editor);

    // LF_In is on by default, so one click turns it off.
    screen.click (*button ("LFIn"));
    ASSERT_EQ (processor.getParameterByName ("LF_In"), 0.0f);   // the click itself worked
    EXPECT_FALSE (screen.holdsFocus());

    screen.click (*knob ("MFGain"));
    EXPECT_FALSE (screen.holdsFocus());

    const auto before = host.events.size();
    // A copy of every parameter, for comparison after the keys.
    ParameterValues stored;
    for (int i = 0; i < ParameterTable::numParameters; ++i)
        stored[i] = processor.getParameter (i);

    // Return, space, tab and an arrow: keys a focused button or slider could act on.
    screen.press (juce::KeyPress (juce::KeyPress::returnKey));
    screen.press (juce::KeyPress (' '));
    screen.press (juce::KeyPress (juce::KeyPress::tabKey));
    screen.press (juce::KeyPress (juce::KeyPress::returnKey));
    screen.press (juce::KeyPress (juce::KeyPress::upKey));

    // Not one parameter moved, the host heard nothing, and the switch is still off.
    for (int i = 0; i < ParameterTable::numParameters; ++i)
        EXPECT_EQ (processor.getParameter (i), stored[i]) << ParameterTable::entries[i].name;

    EXPECT_EQ (host.events.size(), before);
    EXPECT_FALSE (button ("LFIn")->getToggleState());
    EXPECT_FALSE (screen.holdsFocus());
}

TEST_F (EditorTest, AValueBoxTakesTheFocusOnlyWhileItIsTypedInto)
{
    openEditor();
    OnScreen screen (*editor);

    // The value box is the knob's Label child.
    auto* k = knob ("HMF");
    juce::Label* box = nullptr;
    for (auto* c : k->getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (c))
            box = l;
    ASSERT_NE (box, nullptr);

    // Opening the box's editor must give it the keyboard focus.
    box->showEditor();
    auto* typing = box->getCurrentTextEditor();
    ASSERT_NE (typing, nullptr);
    EXPECT_TRUE (typing->hasKeyboardFocus (false));

    // The typed text fits the box: the editor's font is no taller than the
    // box and it is drawn from the top edge.
    EXPECT_LE (typing->getFont().getHeight(), (float) typing->getHeight());
    EXPECT_EQ (typing->getBorder(), juce::BorderSize<int>());
    EXPECT_EQ (typing->getTopIndent(), 0);
    // "16.0 kHz" is the top of this knob's range, from the mapping below: 1.8 + 14.2 = 16.0 kHz.
    EXPECT_GE ((float) typing->getWidth(), typing->getFont().getStringWidthFloat ("16.0 kHz"));

    // "2500 Hz" is 2.5 kHz, normalised as (2.5 − 1.8) / 14.2 ≈ 0.0493.
    typing->setText ("2500 Hz");
    const auto typingArea = editor->getLocalArea (k, k->getLocalBounds()).expanded (4);
    // A four-times snapshot of the knob and 4 pixels around it, saved for inspection.
    Screenshot::savePng (editor->createComponentSnapshot (typingArea, true, 4.0f), "value-box-typing.png");
    // Return commits the text and closes the box's editor.
    screen.press (juce::KeyPress (juce::KeyPress::returnKey));

    EXPECT_EQ (box->getCurrentTextEditor(), nullptr);
    EXPECT_FLOAT_EQ (processor.getParameterByName ("HighMidFreq"), (float) ((2.5 - 1.8) / 14.2));
    // The box shows the stored value in its own format, in kHz.
    EXPECT_EQ (box->getText(), "2.5 kHz");
    EXPECT_FALSE (screen.holdsFocus());

    // Text with no number leaves the value where it was.
    host.events.clear();
    // Reopened on the committed value, with the host's events cleared, so any edit at all would be
    // seen.
    box->showEditor();
    box->getCurrentTextEditor()->setText ("abc");
    screen.press (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_FLOAT_EQ (processor.getParameterByName ("HighMidFreq"), (float) ((2.5 - 1.8) / 14.2));
    EXPECT_EQ (box->getText(), "2.5 kHz");
    EXPECT_TRUE (host.events.empty());
    EXPECT_FALSE (screen.holdsFocus());
}

TEST_F (EditorTest, TheVersionTextIsPrintedOnItsPlateAtEverySize)
{
    openEditor();
    editor->setTopLeftPosition (40, 40);
    OnScreen screen (*editor);

    struct Size { int w, h; const char* file; };

    // The 100 % size and a 60 % size: 614 / 1024 ≈ 0.600 and 125 / 209 ≈ 0.598.
    for (const auto& size : { Size { 1024, 209, "editor-window-100.png" }, Size { 614, 125, "editor-window-60.png" } })
    {
        SCOPED_TRACE (size.file);
        editor->setSize (size.w, size.h);
        // Waits until the resized window is on screen before it is captured.
        ASSERT_TRUE (TestSupport::waitUntilShown (*editor));

        // Inside the plate, as the panel is scaled: dark text on the light plate.
        const auto plate = juce::Rectangle<float> (10.0f, 190.0f, 48.0f, 10.0f)
                               .transformedBy (content()->getTransform()).getSmallestIntegerContainer();
        juce::Image shot;
        int inked = 0, lit = 0;

        // What the window shows on the X display, as a user sees it, once
        // the window has its new size and is drawn.
        EXPECT_TRUE (TestSupport::waitFor ("the version text drawn on its plate", [&]
        {
            // A capture of the whole display, clipped to the editor's screen bounds, so its pixels
            // are in editor coordinates.
            shot = Screenshot::captureScreen().getClippedImage (editor->getScreenBounds());
            inked = lit = 0;

            // A capture taken before the resize has its old width; returning false makes waitFor
            // try again.
            if (shot.getWidth() != size.w)
                return false;

            for (int y = plate.getY(); y < plate.getBottom(); ++y)
                for (int x = plate.getX(); x < plate.getRight(); ++x)
                {
                    const auto brightness = shot.getPixelAt (x, y).getPerceivedBrightness();
                    // Pixels darker than 0.5 count as text and those brighter than 0.65 as plate;
                    // anything in between counts as neither.
                    inked += brightness < 0.5f ? 1 : 0;
                    lit += brightness > 0.65f ? 1 : 0;
                }

            // At least w / 100 text pixels (10 at 1024 wide, 6 at 614), and more plate than text.
            return inked > size.w / 100 && lit > inked;
        }));

        // Stops the test when no capture of the right width was made.
        ASSERT_EQ (shot.getWidth(), size.w) << "no screenshot (is xwd installed, is there a display?)";
        Screenshot::savePng (shot, size.file);
        EXPECT_GT (inked, size.w / 100) << "no version text on the plate";
        EXPECT_GT (lit, inked) << "the text is not on the light plate";
    }
}

TEST_F (EditorTest, HostChangesBeforeTheLoopRunsAllShowAfterOneRefresh)
{
    openEditor();
    // Lets the opening's own queued work finish before the host changes.
    TestSupport::runPendingMessages();

    processor.setParameter (2, 0.25f);     // LowMidFreq
    processor.setParameter (9, 0.1f);      // HighMidGain
    processor.setParameter (17, 0.5f);     // HMF_In: off
    // A parameter with no control on the panel, changed with the rest.
    processor.setParameter (19, 0.0f);     // Lowcut_In: no control
    host.events.clear();

    // Not yet: the panel looks on its next frame.
    EXPECT_EQ (knob ("LMF")->getValue(), 0.5);
    EXPECT_TRUE (button ("HMFIn")->getToggleState());

    showChanges();
    EXPECT_EQ (knob ("LMF")->getValue(), 0.25);
    // 0.1f widened, because the knob holds the float exactly as stored.
    EXPECT_EQ (knob ("HMFGain")->getValue(), (double) 0.1f);
    EXPECT_FALSE (button ("HMFIn")->getToggleState());
    EXPECT_TRUE (host.events.empty());   // the refresh tells nobody
}

namespace
{
    /** A listener of one parameter object, as the framework's LV2 wrapper
        and parameter attachments listen. */
    struct ParameterObserver  : juce::AudioProcessorParameter::Listener
    {
        // Listens from construction to destruction, so it must not outlive its parameter; as a
        // local of the test body it is gone before the fixture's processor.
        explicit ParameterObserver (juce::AudioProcessorParameter& p) : parameter (p)  { parameter.addListener (this); }
        ~ParameterObserver() override  { parameter.removeListener (this); }

        // The index is ignored: each observer watches a single parameter.
        void parameterValueChanged (int, float value) override       { events.push_back ({ 'v', value }); }
        void parameterGestureChanged (int, bool starting) override   { events.push_back ({ starting ? 'b' : 'e', 0.0f }); }

        struct Event { char kind; float value; };
        juce::AudioProcessorParameter& parameter;
        std::vector<Event> events;
    };
}

TEST_F (EditorTest, AKnobDragAndASwitchClickGoThroughTheirOwnParameterObjects)
{
    openEditor();
    ParameterObserver lowGain (*processor.getParameters()[ParameterTable::lowGain]);
    ParameterObserver bypass (*processor.getParameters()[ParameterTable::bypass]);
    // A parameter nobody touches, which must hear nothing.
    ParameterObserver other (*processor.getParameters()[ParameterTable::lowFreq]);

    auto* k = knob ("LFGain");
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto start = k->getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();

    auto event = [&] (juce::Point<float> at, bool dragged)
    {
        return juce::MouseEvent (source, at, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 k, k, now, start, now, 1, dragged);
    };

    k->mouseDown (event (start, false));
    // Two drag steps, so two value changes are expected.
    k->mouseDrag (event (start.translated (0.0f, -10.0f), true));
    k->mouseDrag (event (start.translated (0.0f, -20.0f), true));
    k->mouseUp (event (start.translated (0.0f, -20.0f), true));
    button ("Bypass")->triggerClick();
    // Runs the loop so anything queued by the drag or click is delivered before counting.
    TestSupport::runPendingMessages();

    // Exactly begin, value, value, end.
    ASSERT_EQ (lowGain.events.size(), 4u);
    EXPECT_EQ (lowGain.events[0].kind, 'b');
    EXPECT_EQ (lowGain.events[1].kind, 'v');
    EXPECT_EQ (lowGain.events[2].kind, 'v');
    EXPECT_EQ (lowGain.events[3].kind, 'e');
    // The second step is higher, so the later value must be greater.
    EXPECT_GT (lowGain.events[2].value, lowGain.events[1].value);
    EXPECT_EQ (processor.getParameter (ParameterTable::lowGain), lowGain.events[2].value);

    ASSERT_EQ (bypass.events.size(), 3u);
    EXPECT_EQ (bypass.events[0].kind, 'b');
    EXPECT_EQ (bypass.events[1].kind, 'v');
    EXPECT_EQ (bypass.events[1].value, 1.0f);
    EXPECT_EQ (bypass.events[2].kind, 'e');

    EXPECT_TRUE (other.events.empty());
}

TEST_F (EditorTest, AHostChangeRefreshesItsOwnControlOnly)
{
    openEditor();
    TestSupport::runPendingMessages();

    // What two controls show where the store says otherwise: a refresh of
    // either would put it back.
    knob ("LF")->setValue (0.9, juce::dontSendNotification);
    // Both controls now disagree with the store, so a refresh of either would show.
    button ("HFIn")->setToggleState (false, juce::dontSendNotification);

    // Two host paths: through the parameter object, and through the indexed setter.
    TestSupport::deliverAutomation (*processor.getParameters()[ParameterTable::lowMidFreq], 0.25f);   // as the wrapper does
    processor.setParameter (ParameterTable::hmfIn, 0.5f);                                             // the indexed adapter
    EXPECT_EQ (knob ("LMF")->getValue(), 0.5);   // on the panel's next frame

    showChanges();
    EXPECT_EQ (knob ("LMF")->getValue(), 0.25);
    EXPECT_FALSE (button ("HMFIn")->getToggleState());
    // The planted values survive, so only the changed controls were refreshed.
    EXPECT_EQ (knob ("LF")->getValue(), 0.9);
    EXPECT_FALSE (button ("HFIn")->getToggleState());

    // Turning a knob refreshes that knob alone as well.
    knob ("MF")->setValue (0.125, juce::sendNotificationSync);
    showChanges();
    // A synchronous knob notification writes the store.
    EXPECT_EQ (processor.getParameterByName ("MidFreq"), 0.125f);
    EXPECT_EQ (knob ("LF")->getValue(), 0.9);
}

TEST_F (EditorTest, AProgramChangeOrARestoreRefreshesEveryControlEvenWhereNoValueMoved)
{
    openEditor();
    TestSupport::runPendingMessages();

    // Saved before anything changes, so restoring it moves no value.
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    // Every knob is set to 0.77 and every switch flipped, without notifying anyone, so that only a
    // refresh can undo it.
    auto showOtherValues = [this]
    {
        for (const auto& control : PanelLayout::controls)
        {
            if (ParameterTable::isKnob (control.parameter))
                knob (control.componentName)->setValue (0.77, juce::dontSendNotification);
            else
                button (control.componentName)->setToggleState (! button (control.componentName)->getToggleState(),
                                                                 juce::dontSendNotification);
        }
    };

    // A knob must show the stored value, and a switch must show on exactly when the stored value
    // is 1.
    auto expectEveryControlShowsTheStore = [this]
    {
        for (const auto& control : PanelLayout::controls)
        {
            const int index = control.parameter;
            const auto& entry = ParameterTable::entries[index];
            const auto stored = processor.getParameter (index);

            if (ParameterTable::isKnob (index))
                EXPECT_EQ (knob (control.componentName)->getValue(), (double) stored) << entry.name;
            else
                EXPECT_EQ (button (control.componentName)->getToggleState(), stored == 1.0f) << entry.name;
        }
    };

    // Program 4 holds the defaults, as the live values do.
    showOtherValues();
    // No value changes here, so only a refresh of every control can replace the planted ones.
    processor.setCurrentProgram (4);
    showChanges();
    expectEveryControlShowsTheStore();

    showOtherValues();
    // Restores the state saved at the start, which again matches the live values.
    processor.setStateInformation (state.getData(), (int) state.getSize());
    showChanges();
    expectEveryControlShowsTheStore();

    EXPECT_TRUE (host.events.empty());   // neither looks like an edit to the host
}

TEST_F (EditorTest, AProgramChangeMovesEveryControl)
{
    // The edits are made while program 5 is current: even indices 0, odd indices 1. Program 0 is
    // then selected before the editor opens.
    processor.setCurrentProgram (5);
    for (int i = 0; i < 25; ++i)
        processor.setParameter (i, i % 2 == 0 ? 0.0f : 1.0f);

    processor.setCurrentProgram (0);
    openEditor();

    // Back to program 5 with the editor open; every control must follow it.
    processor.setCurrentProgram (5);
    showChanges();

    for (const auto& control : PanelLayout::controls)
    {
        const int index = control.parameter;
        const auto& entry = ParameterTable::entries[index];
        const auto stored = processor.getParameterByName (entry.name);

        if (ParameterTable::isKnob (index))
            EXPECT_EQ (knob (control.componentName)->getValue(), (double) stored) << entry.name;
        else
            EXPECT_EQ (button (control.componentName)->getToggleState(), stored == 1.0f) << entry.name;
    }

    // Parameter 0 is even, so 0; parameter 1 is odd, so 1.
    EXPECT_EQ (knob ("LF")->getValue(), 0.0);
    EXPECT_EQ (knob ("LFGain")->getValue(), 1.0);
}

TEST_F (EditorTest, ClosingWithAChangeUnshownIsSafe)
{
    openEditor();
    processor.setParameter (3, 0.7f);
    // Closed while parameter 3's change has not yet been shown.
    editor.reset();
    TestSupport::runPendingMessages();   // a look already due finds no editor

    openEditor();
    // A new editor shows 0.7 from construction, without a refresh.
    EXPECT_EQ (knob ("LMFGain")->getValue(), (double) 0.7f);
}

//==============================================================================
TEST_F (EditorTest, SnapshotShowsTheRightFramesAndSwitchStates)
{
    // Chosen so that knobs sit at a maximum, a minimum and the centre, and switches show both
    // states.
    processor.setParameterByName ("Outgain", 1.0f);
    processor.setParameterByName ("MidFreq", 0.0f);
    processor.setParameterByName ("HighGain", 0.5f);
    processor.setParameterByName ("LPHP_In", 1.0f);
    processor.setParameterByName ("Bypass", 0.0f);
    openEditor();

    // Taken at scale 1 and converted to ARGB, so pixels compare one to one with the expected
    // image.
    const auto shot = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f).convertedToFormat (juce::Image::ARGB);
    Screenshot::savePng (shot, "editor-snapshot.png");

    // What the panel should show: the background, each knob's frame and each
    // switch's state composited at their bounds.
    juce::Image expected (juce::Image::ARGB, 1024, 209, true);
    {
        juce::Graphics g (expected);
        g.drawImageAt (juce::ImageCache::getFromMemory (Images::EditorBackground.data, Images::EditorBackground.size), 0, 0);

        // The switch strip: the off state is taken from source row 0 and the on state from row 29,
        // both 27 × 31.
        const auto switches = juce::ImageCache::getFromMemory (Images::SwitchStrip.data, Images::SwitchStrip.size);

        for (const auto& control : PanelLayout::controls)
        {
            const int index = control.parameter;
            const auto& entry = ParameterTable::entries[index];
            const auto stored = processor.getParameterByName (entry.name);

            if (ParameterTable::isKnob (index))
            {
                const auto strip = juce::ImageCache::getFromMemory (Images::knobStrip (control.strip)->data, Images::knobStrip (control.strip)->size);
                // frameIndexFor picks the knob frame for a stored value. Frames are stacked
                // vertically, each control.h tall.
                const int frame = OstrelLookAndFeel::frameIndexFor (stored);
                g.drawImage (strip, control.x, control.y, control.w, control.h, 0, frame * control.h, control.w, control.h);
            }
            else
            {
                g.drawImage (switches, control.x, control.y, 27, 31, 0, stored == 1.0f ? 29 : 0, 27, 31);
            }
        }
    }

    // Compare outside the value boxes (rows 68 to 78 of each knob), which
    // carry text drawn on top.
    auto inValueBox = [] (int x, int y)
    {
        // Rows control.y + 67 through + 79, both included, of every knob are treated as its value
        // box.
        for (const auto& control : PanelLayout::controls)
        {
            if (ParameterTable::isKnob (control.parameter)
                 && x >= control.x && x < control.x + control.w && y >= control.y + 67 && y <= control.y + 79)
                return true;
        }
        return false;
    };

    int mismatches = 0, compared = 0;

    for (int y = 0; y < 209; ++y)
        for (int x = 0; x < 1024; ++x)
        {
            // Also skips the bottom-left corner below y 185 and left of x 60, and the 18 × 18
            // bottom-right corner.
            if (inValueBox (x, y) || (x < 60 && y > 185)    // and the version label
                 || (x >= 1024 - 18 && y >= 209 - 18))       // and the resize corner
                continue;

            ++compared;
            const auto a = shot.getPixelAt (x, y);
            const auto b = expected.getPixelAt (x, y);

            // Up to 2 levels per colour channel may differ; alpha is not compared.
            if (std::abs (a.getRed() - b.getRed()) > 2 || std::abs (a.getGreen() - b.getGreen()) > 2
                 || std::abs (a.getBlue() - b.getBlue()) > 2)
                ++mismatches;
        }

    // The panel has 1024 × 209 = 214 016 pixels, so more than 150 000 must actually be compared.
    EXPECT_GT (compared, 150000);
    EXPECT_EQ (mismatches, 0);

    // The knobs really show different frames: the Outgain knob at its
    // maximum does not look like it would at its minimum.
    const auto strip1 = juce::ImageCache::getFromMemory (Images::knobStrip (1)->data, Images::knobStrip (1)->size);
    // Frames in strip 1 are 79 × 80; frame 98 starts at y = 98 × 80 = 7840.
    const auto firstFrame = strip1.getClippedImage ({ 0, 0, 79, 80 });
    const auto lastFrame = strip1.getClippedImage ({ 0, 98 * 80, 79, 80 });
    int differing = 0;
    // Only the top 62 rows are compared, above the value box rows.
    for (int y = 0; y < 62; ++y)
        for (int x = 0; x < 79; ++x)
            differing += firstFrame.getPixelAt (x, y) != lastFrame.getPixelAt (x, y) ? 1 : 0;
    // More than 30 pixels must differ between the two frames.
    EXPECT_GT (differing, 30);
}
