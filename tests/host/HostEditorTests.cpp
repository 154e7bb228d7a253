// The editor of the real bundle in a real window, as a DAW opens it.

#include "ConfigFolder.h"
#include "FakeInput.h"
#include "HostFixture.h"
#include "Screenshot.h"

#include "PanelControls.h"
#include "PanelDetail.h"
#include "WaitFor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    /** True where only the background shows: outside every knob, switch and
        the version label. */
    bool isBareBackground (int x, int y)
    {
        const juce::Point<int> p (x, y);

        for (const auto& k : PanelControls::knobs())
            if (juce::Rectangle<int> (k.x, k.y, k.w, k.h).contains (p))
                return false;

        for (const auto& s : PanelControls::switches())
            if (juce::Rectangle<int> (s.x, s.y, s.w, s.h).contains (p))
                return false;

        return ! juce::Rectangle<int> (9, 189, 50, 12).contains (p);
    }

    /** Mean absolute difference per channel between two same-sized images,
        over the bare background. */
    double meanDifference (const juce::Image& a, const juce::Image& b)
    {
        double total = 0.0;
        int count = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                if (! isBareBackground (x, y))
                    continue;

                ++count;
                const auto p = a.getPixelAt (x, y);
                const auto q = b.getPixelAt (x, y);
                total += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                       + std::abs (p.getBlue() - q.getBlue());
            }

        return total / (3.0 * count);
    }
}

TEST_F (HostFixture, EditorOpensInARealWindowShowingThePanel)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1024);
    EXPECT_EQ (editor->getHeight(), 209);

    // A plain top-level window at a known place, as a host's plug-in window.
    editor->setTopLeftPosition (40, 40);
    editor->addToDesktop (0);
    editor->setVisible (true);
    editor->toFront (false);
    ASSERT_TRUE (TestSupport::waitUntilShown (*editor, "the plug-in window mapped"));

    const auto background = juce::ImageFileFormat::loadFrom (juce::File (LUMARIN_SOURCE_DIR "/src/resources/EditorBackground.png"))
                                .convertedToFormat (juce::Image::RGB);
    ASSERT_TRUE (background.isValid());

    // The plug-in draws into its own window once that is mapped too: not
    // blank, not a flat fill, and our panel (where no control sits, the
    // screen shows exactly the background artwork).
    juce::Image screen, shot;
    EXPECT_TRUE (TestSupport::waitFor ("the panel drawn on the display", [&]
    {
        screen = Screenshot::captureScreen();
        shot = screen.getClippedImage (editor->getScreenBounds());
        return shot.getWidth() == 1024 && Screenshot::distinctColours (shot) > 80 && meanDifference (shot, background) < 1.0;
    }));
    ASSERT_TRUE (screen.isValid()) << "no screenshot (is xwd installed, is there a display?)";

    const auto file = Screenshot::savePng (shot, "host-editor.png");
    Screenshot::savePng (screen, "host-screen.png");
    std::cout << "screenshot: " << file.getFullPathName() << std::endl;

    ASSERT_EQ (shot.getWidth(), 1024);
    ASSERT_EQ (shot.getHeight(), 209);
    EXPECT_GT (Screenshot::distinctColours (shot), 80);
    EXPECT_LT (meanDifference (shot, background), 1.0);

    // The comparison can tell: an empty window is far from the artwork.
    juce::Image empty (juce::Image::RGB, 1024, 209, true);
    EXPECT_GT (meanDifference (empty, background), 10.0);

    // Closed as a host closes it: the plug-in's view is detached while the
    // window still exists.
    editor.reset();
    TestSupport::runPendingMessages();
}

namespace
{
    bool sameImage (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }

    /** The host's window shows black (and the framework's logo) until the
        plug-in has painted: the panel covers nearly all of it with its
        artwork. */
    bool mostlyDrawn (const juce::Image& image)
    {
        int lit = 0, all = 0;

        for (int y = 0; y < image.getHeight(); y += 4)
            for (int x = 0; x < image.getWidth(); x += 4, ++all)
                lit += image.getPixelAt (x, y).getBrightness() > 0.05f ? 1 : 0;

        return all > 0 && lit > all / 2;
    }
}

TEST_F (HostFixture, AtAHostsContentScaleThePanelIsDrawnForTheScreensPixels)
{
    // Ardour at 200 % tells the view its content scale. With the user's zoom
    // at 60 % the window, 1.2 screen pixels per panel pixel, fits the test
    // screen; it is compared with the 100 % panel enlarged to that size.
    TestSupport::ConfigFolder config;
    ASSERT_TRUE (config.settings().getParentDirectory().createDirectory());

    auto show = [this] (float hostScale, const char* file)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());

        if (editor == nullptr)
            return juce::Image();

        if (hostScale != 1.0f)
            editor->setScaleFactor (hostScale);

        editor->setTopLeftPosition (40, 40);
        editor->addToDesktop (0);
        editor->setVisible (true);
        editor->toFront (false);
        juce::Image shot;

        // Mapped, then drawn by the plug-in (not blank, not a flat fill) and
        // settled: a window that follows the host's scale may paint once at
        // an intermediate size first, so two captures in a row must agree.
        if (TestSupport::waitUntilShown (*editor, "the plug-in window mapped"))
            EXPECT_TRUE (TestSupport::waitFor (juce::String ("the panel drawn and settled on the display for ") + file, [&]
            {
                const auto previous = shot;
                shot = Screenshot::captureScreen().getClippedImage (editor->getScreenBounds());
                return Screenshot::distinctColours (shot) > 80 && mostlyDrawn (shot) && previous.isValid()
                    && previous.getBounds() == shot.getBounds() && sameImage (previous, shot);
            }));

        std::cout << "screenshot: " << Screenshot::savePng (shot, file).getFullPathName() << std::endl;
        editor.reset();
        TestSupport::runPendingMessages();
        return shot;
    };

    ASSERT_TRUE (config.settings().replaceWithText ("zoom=1\n"));
    const auto plain = show (1.0f, "host-editor-100.png");
    ASSERT_EQ (plain.getWidth(), 1024) << "no screenshot (is xwd installed, is there a display?)";
    ASSERT_EQ (plain.getHeight(), 209);

    ASSERT_TRUE (config.settings().replaceWithText ("zoom=0.6\n"));
    const auto scaled = show (2.0f, "host-editor-scale-200-zoom-60.png");
    ASSERT_EQ (scaled.getWidth(), 1228);
    ASSERT_NEAR (scaled.getHeight(), 252, 1);

    const auto enlarged = plain.rescaled (scaled.getWidth(), scaled.getHeight(), juce::Graphics::highResamplingQuality);
    const auto ratio = PanelDetail::ofKnobs (scaled) / PanelDetail::ofKnobs (enlarged);
    std::cout << "fine detail of the knobs at 120 %: " << ratio << " times that of the 100 % panel enlarged" << std::endl;
    EXPECT_GT (ratio, 1.5);
}

namespace
{
    /** What a host's parameter listener hears, in order. */
    struct HostRecorder  : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            events.add ("value " + juce::String (index) + " " + juce::String (value, 1));
        }

        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override  { events.add ("begin " + juce::String (index)); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override    { events.add ("end " + juce::String (index)); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        juce::StringArray events;
    };

    /** Where the panel puts the control of a parameter. */
    const PanelLayout::Control& controlOf (const char* parameter)
    {
        return *PanelLayout::controlFor (ParameterTable::indexOf (parameter));
    }
}

// A click on a panel switch, made through the X server on the real window,
// reaches the host like a knob move: a gesture around the new value. The
// keys that follow belong to the host: Return or Tab then Return change
// nothing.
TEST_F (HostFixture, ASwitchClickReachesTheHostAndLeavesTheKeysAlone)
{
    FakeInput input;
    ASSERT_TRUE (input.isAvailable()) << "the test display has no XTest extension";

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->setTopLeftPosition (40, 40);
    editor->addToDesktop (0);
    editor->setVisible (true);
    editor->toFront (false);

    const auto& bypass = controlOf ("Bypass");
    const auto origin = editor->getScreenPosition();
    const int x = origin.x + bypass.x + bypass.w / 2, y = origin.y + bypass.y + bypass.h / 2;
    ASSERT_TRUE (waitForPluginWindowAt (input, *editor, x, y));

    // The host re-reads every value as the view opens: that is not the
    // click's doing.
    TestSupport::runPendingMessages();
    HostRecorder host;
    plugin->addListener (&host);
    input.click (x, y);

    // The plug-in took the click (its own state has the switch on) and told
    // the host.
    EXPECT_TRUE (TestSupport::waitFor ("the click's gesture at the host", [&] { return host.events.size() >= 3; }))
        << "the click did not reach the switch";
    EXPECT_TRUE (containsText (componentState(), "Bypass=\"1.0\""));
    EXPECT_EQ (host.events.joinIntoString (", "), "begin 14, value 14 1.0, end 14");
    EXPECT_EQ (parameter (14).getValue(), 1.0f);

    // The keys, then a click on another switch: once that click has
    // arrived, so have the keys before it, and they changed nothing.
    host.events.clear();
    input.press (FakeInput::Key::returnKey);
    input.press (FakeInput::Key::tab);
    input.press (FakeInput::Key::returnKey);
    const auto& mfIn = controlOf ("MF_In");
    input.click (origin.x + mfIn.x + mfIn.w / 2, origin.y + mfIn.y + mfIn.h / 2);

    EXPECT_TRUE (TestSupport::waitFor ("the MF_In click's gesture at the host", [&] { return host.events.contains ("end 16"); }));
    EXPECT_EQ (host.events.joinIntoString (", "), "begin 16, value 16 0.0, end 16") << "the keys reached the panel";
    EXPECT_TRUE (containsText (componentState(), "Bypass=\"1.0\""));

    plugin->removeListener (&host);
    editor.reset();
    TestSupport::runPendingMessages();
}

// The keys stay with the host while the panel is used, as the X server sees
// it (`xdotool getwindowfocus`): after a knob drag or a switch click the
// input focus is where it was before, in a window of the host. Only an open
// value box takes it, into the plug-in's window for the typing, and closing
// the box gives it back.
TEST_F (HostFixture, ThePanelLeavesTheKeyboardFocusWithTheHost)
{
    FakeInput input;
    ASSERT_TRUE (input.isAvailable()) << "the test display has no XTest extension";

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->setTopLeftPosition (40, 40);
    editor->addToDesktop (0);
    editor->setVisible (true);

    const auto origin = editor->getScreenPosition();
    const auto midGain = ParameterTable::indexOf ("MidGain");
    const auto& knob = controlOf ("MidGain");
    const int knobX = origin.x + knob.x + knob.w / 2;
    const int knobY = origin.y + knob.y + 30;
    ASSERT_TRUE (waitForPluginWindowAt (input, *editor, knobX, knobY));

    // The keyboard is in another window of the host, its main window, as
    // after the user worked there. (This host's plug-in window would hand
    // its own focus on to the embedded plug-in.)
    juce::Component mainWindow;
    mainWindow.setBounds (40, 400, 300, 100);
    mainWindow.addToDesktop (0);
    mainWindow.setVisible (true);
    ASSERT_TRUE (TestSupport::waitUntilShown (mainWindow, "the host's main window shown"));

    const auto hostFocus = (unsigned long) (juce::pointer_sized_uint) mainWindow.getWindowHandle();
    const auto pluginWindow = input.windowAt (knobX, knobY);
    input.focus (hostFocus);
    ASSERT_TRUE (TestSupport::waitFor ("the keyboard focus in the host's main window", [&] { return input.focusedWindow() == hostFocus; }));

    // Each action's effect arrives first; by then any focus it took would
    // have been taken.
    input.drag (knobX, knobY, knobX, knobY - 40);
    EXPECT_TRUE (TestSupport::waitFor ("the drag's value at the host", [&] { return parameter (midGain).getValue() > 0.5f; }));
    EXPECT_EQ (input.focusedWindow(), hostFocus) << "a knob drag took the focus";

    const auto& midSwitch = controlOf ("MF_In");
    input.click (origin.x + midSwitch.x + midSwitch.w / 2, origin.y + midSwitch.y + midSwitch.h / 2);
    EXPECT_TRUE (TestSupport::waitFor ("the click's value in the plug-in's state",
                                       [&] { return containsText (componentState(), "MF_In=\"0.0\""); }));
    TestSupport::runPendingMessages();
    EXPECT_EQ (input.focusedWindow(), hostFocus) << "a switch click took the focus";

    // The value box under the knob (its row starts 68 pixels down).
    input.doubleClick (knobX, origin.y + knob.y + 68 + 5);
    EXPECT_TRUE (TestSupport::waitFor ("the keyboard in the open value box",
                                       [&] { return input.isWithin (input.focusedWindow(), pluginWindow); }));

    input.press (FakeInput::Key::escape);
    EXPECT_TRUE (TestSupport::waitFor ("the keyboard back with the host once the value box closed",
                                       [&] { return input.focusedWindow() == hostFocus; }));

    editor.reset();
    TestSupport::runPendingMessages();
}
