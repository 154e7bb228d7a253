// The editor of the real bundle in a real window, as a DAW opens it.

#include "ConfigFolder.h"
#include "FakeInput.h"
#include "HostFixture.h"
#include "Screenshot.h"

#include "PanelControls.h"
#include "PanelDetail.h"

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

    /** How many distinct colours (quantised) a picture shows: a blank or
        single-colour window has very few. */
    int distinctColours (const juce::Image& image)
    {
        std::set<juce::uint32> seen;

        for (int y = 0; y < image.getHeight(); y += 2)
            for (int x = 0; x < image.getWidth(); x += 2)
                seen.insert (image.getPixelAt (x, y).getARGB() & 0x00f0f0f0);

        return (int) seen.size();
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

    for (int i = 0; i < 40; ++i)
        PluginHost::pumpMessages (50);

    const auto screen = Screenshot::captureScreen();
    ASSERT_TRUE (screen.isValid()) << "no screenshot (is xwd installed, is there a display?)";

    const auto onScreen = editor->getScreenBounds();
    const auto shot = screen.getClippedImage (onScreen);
    const auto file = Screenshot::savePng (shot, "host-editor.png");
    Screenshot::savePng (screen, "host-screen.png");
    std::cout << "screenshot: " << file.getFullPathName() << std::endl;

    ASSERT_EQ (shot.getWidth(), 1024);
    ASSERT_EQ (shot.getHeight(), 209);

    // Not blank, not a flat fill: the panel artwork with its knobs.
    EXPECT_GT (distinctColours (shot), 80);

    // And it is our panel: where no control sits, the screen shows exactly
    // the background artwork.
    const auto background = juce::ImageFileFormat::loadFrom (juce::File (LUMARIN_SOURCE_DIR "/src/resources/EditorBackground.png"))
                                .convertedToFormat (juce::Image::RGB);
    ASSERT_TRUE (background.isValid());

    juce::Image empty (juce::Image::RGB, 1024, 209, true);
    const auto panelDistance = meanDifference (shot, background);
    EXPECT_LT (panelDistance, 1.0);
    EXPECT_GT (meanDifference (empty, background), 10.0);

    // Closed as a host closes it: the plug-in's view is detached while the
    // window still exists.
    editor.reset();
    PluginHost::pumpMessages (50);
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

        for (int i = 0; i < 40; ++i)
            PluginHost::pumpMessages (50);

        const auto shot = Screenshot::captureScreen().getClippedImage (editor->getScreenBounds());
        std::cout << "screenshot: " << Screenshot::savePng (shot, file).getFullPathName() << std::endl;
        editor.reset();
        PluginHost::pumpMessages (50);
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
    PluginHost::pumpMessages (500);

    HostRecorder host;
    plugin->addListener (&host);

    const auto& bypass = controlOf ("Bypass");
    const auto origin = editor->getScreenPosition();
    input.click (origin.x + bypass.x + bypass.w / 2, origin.y + bypass.y + bypass.h / 2);
    PluginHost::pumpMessages (500);

    // The plug-in took the click (its own state has the switch on)…
    EXPECT_TRUE (containsText (componentState(), "Bypass=\"1.0\"")) << "the click did not reach the switch";

    // …and told the host.
    EXPECT_EQ (host.events.joinIntoString (", "), "begin 14, value 14 1.0, end 14");
    EXPECT_EQ (parameter (14).getValue(), 1.0f);

    host.events.clear();
    input.press (FakeInput::Key::returnKey);
    PluginHost::pumpMessages (300);
    input.press (FakeInput::Key::tab);
    PluginHost::pumpMessages (200);
    input.press (FakeInput::Key::returnKey);
    PluginHost::pumpMessages (300);

    EXPECT_TRUE (host.events.isEmpty()) << host.events.joinIntoString (", ");
    EXPECT_TRUE (containsText (componentState(), "Bypass=\"1.0\""));

    plugin->removeListener (&host);
    editor.reset();
    PluginHost::pumpMessages (50);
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
    PluginHost::pumpMessages (500);

    const auto origin = editor->getScreenPosition();
    const auto midGain = ParameterTable::indexOf ("MidGain");
    const auto& knob = controlOf ("MidGain");
    const int knobX = origin.x + knob.x + knob.w / 2;
    const int knobY = origin.y + knob.y + 30;

    // The keyboard is in another window of the host, its main window, as
    // after the user worked there. (This host's plug-in window would hand
    // its own focus on to the embedded plug-in.)
    juce::Component mainWindow;
    mainWindow.setBounds (40, 400, 300, 100);
    mainWindow.addToDesktop (0);
    mainWindow.setVisible (true);
    PluginHost::pumpMessages (300);

    const auto hostFocus = (unsigned long) (juce::pointer_sized_uint) mainWindow.getWindowHandle();
    const auto pluginWindow = input.windowAt (knobX, knobY);
    input.focus (hostFocus);
    PluginHost::pumpMessages (300);
    ASSERT_EQ (input.focusedWindow(), hostFocus);

    input.drag (knobX, knobY, knobX, knobY - 40);
    PluginHost::pumpMessages (500);
    EXPECT_GT (parameter (midGain).getValue(), 0.5f) << "the drag did not reach the knob";
    EXPECT_EQ (input.focusedWindow(), hostFocus) << "a knob drag took the focus";

    const auto& midSwitch = controlOf ("MF_In");
    input.click (origin.x + midSwitch.x + midSwitch.w / 2, origin.y + midSwitch.y + midSwitch.h / 2);
    PluginHost::pumpMessages (500);
    EXPECT_TRUE (containsText (componentState(), "MF_In=\"0.0\"")) << "the click did not reach the switch";
    EXPECT_EQ (input.focusedWindow(), hostFocus) << "a switch click took the focus";

    // The value box under the knob (its row starts 68 pixels down).
    input.doubleClick (knobX, origin.y + knob.y + 68 + 5);
    PluginHost::pumpMessages (500);
    EXPECT_TRUE (input.isWithin (input.focusedWindow(), pluginWindow)) << "the open value box did not get the keyboard";

    input.press (FakeInput::Key::escape);
    PluginHost::pumpMessages (500);
    EXPECT_EQ (input.focusedWindow(), hostFocus) << "closing the value box kept the focus";

    editor.reset();
    PluginHost::pumpMessages (50);
}
