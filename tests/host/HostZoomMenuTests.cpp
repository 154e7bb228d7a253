// The panel's zoom in a real host window, used through the X server as a user
// does, in the VST3 and in the LV2 build: the corner resizes the host's
// window, and the right-click menu opens, stays open while the pointer moves
// over it and the zoom picked sizes the host's window.

#include "ConfigFolder.h"
#include "FakeInput.h"
#include "PanelControls.h"
#include "Screenshot.h"
#include "WaitFor.h"

#include <PluginHost.h>
#include <editor/PanelLayout.h>

#include <gtest/gtest.h>

namespace
{
    // The menu's rows, top to bottom under its header.
    constexpr std::array<int, 7> menuPercentages { 50, 75, 100, 125, 150, 175, 200 };

    /** True where a row of pixels differs between two images of one size. */
    bool rowDiffers (const juce::Image& a, const juce::Image& b, int y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return true;

        return false;
    }

    /** The unbroken band of differing rows around one row (empty if that
        row is alike): a lit menu row. */
    juce::Range<int> bandThatDiffers (const juce::Image& a, const juce::Image& b, int y)
    {
        if (y < 0 || y >= a.getHeight() || ! rowDiffers (a, b, y))
            return {};

        int top = y, bottom = y + 1;

        while (top > 0 && rowDiffers (a, b, top - 1))
            --top;

        while (bottom < a.getHeight() && rowDiffers (a, b, bottom))
            ++bottom;

        return { top, bottom };
    }

    float meanBrightness (const juce::Image& image, juce::Rectangle<int> area)
    {
        double sum = 0.0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                sum += image.getPixelAt (x, y).getBrightness();

        return (float) (sum / juce::jmax (1, area.getWidth() * area.getHeight()));
    }

    /** True when the panel fills the window at the window's size: the plate's
        two rack ears, alike, at its left and right edges. A window grown or
        shrunk before the panel in it is drawn again shows black at the right
        or the middle of the panel there. */
    bool bothRackEarsAtTheEdges (const juce::Image& shot)
    {
        const int strip = juce::jmax (2, shot.getWidth() / 100);
        const auto left = meanBrightness (shot, { 0, 0, strip, shot.getHeight() });
        const auto right = meanBrightness (shot, { shot.getWidth() - strip, 0, strip, shot.getHeight() });
        return left > 0.25f && std::abs (left - right) < 0.08f;
    }

    struct Format
    {
        const char* name;
        const char* bundle;
    };

    std::ostream& operator<< (std::ostream& s, const Format& f)  { return s << f.name; }

    struct ZoomMenuTest  : ::testing::TestWithParam<Format>
    {
        void SetUp() override
        {
            ASSERT_TRUE (input.isAvailable()) << "the test display has no XTest extension";

            juce::String error;
            plugin = PluginHost::load (juce::File (GetParam().bundle), 48000.0, 512, error);
            ASSERT_NE (plugin, nullptr) << error;

            editor.reset (plugin->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            editor->setTopLeftPosition (20, 20);
            editor->addToDesktop (0);
            editor->setVisible (true);

            hostWindow = (unsigned long) (juce::pointer_sized_uint) editor->getWindowHandle();
            ASSERT_TRUE (TestSupport::waitFor ("the panel at 100 % in the host's window", [&] { return editor->getWidth() == 1024; }));
            ASSERT_TRUE (waitForPluginWindowAt (input, *editor, originX() + 300, originY() + 100));

            ASSERT_TRUE (focusHostsWindow());
        }

        /** The host's window takes the keyboard, as a window manager gives it
            to the window the user works in, and gives it back there when a
            window that took it goes, such as the menu (this host hands it on
            to the plug-in's window inside). The test display has no window
            manager: the focus stays with the root window until this. */
        ::testing::AssertionResult focusHostsWindow()
        {
            input.focus (hostWindow);
            return TestSupport::waitFor ("the keyboard in the host's window", [&] { return keyboardInHostsWindow(); });
        }

        void TearDown() override
        {
            editor.reset();
            plugin.reset();
            TestSupport::runPendingMessages();
        }

        bool keyboardInHostsWindow() const  { return input.topLevelOf (input.focusedWindow()) == hostWindow; }

        int originX() const  { return editor->getScreenX(); }
        int originY() const  { return editor->getScreenY(); }

        /** Where a zoom's row lies in the open menu, from the top of its
            window, by the menu's own layout: the framework's default look
            draws it (the panel's look-and-feel is the panel's only), its
            rows under a section header half as tall again, inside its border.
            The menu is made with the standard options (no fixed row height). */
        static juce::Range<int> menuRow (int percent)
        {
            juce::LookAndFeel_V4 look;
            const juce::PopupMenu::Options standard;
            int width = 0, header = 0, item = 0;
            look.getIdealPopupMenuItemSizeWithOptions ("Zoom", false, -1, width, header, standard);
            look.getIdealPopupMenuItemSizeWithOptions (juce::String (percent) + " %", false, standard.getStandardItemHeight(), width, item, standard);

            const auto index = (int) (std::find (menuPercentages.begin(), menuPercentages.end(), percent) - menuPercentages.begin());
            const int top = look.getPopupMenuBorderSizeWithOptions (standard) + header + header / 2 + index * item;
            return { top, top + item };
        }

        /** The panel as the screen shows it once it is drawn at its size, saved. */
        void snapshotPanel (const juce::String& name)
        {
            juce::Image shot;
            EXPECT_TRUE (TestSupport::waitFor ("the panel drawn at its size", [&]
            {
                shot = Screenshot::captureScreen().getClippedImage (editor->getScreenBounds());
                return shot.getWidth() == editor->getWidth() && Screenshot::distinctColours (shot) > 80
                        && bothRackEarsAtTheEdges (shot);
            }));
            std::cout << "snapshot: " << Screenshot::savePng (shot, name + ".png").getFullPathName() << std::endl;
        }

        /** Right-clicks the panel's plate, waits for the menu, moves onto the
            row of a zoom computed from the menu's layout and waits for that
            row, and only it, to light up (the menu is alive, follows the
            pointer, and the pointer is on the row meant), then clicks it and
            waits for the host's window at exactly that zoom and the menu gone.
            Snapshots the open menu, and the panel after. */
        ::testing::AssertionResult pickZoom (int percent, const juce::String& snapshotName)
        {
            const int x = originX() + 6, y = originY() + 6;
            const auto before = Screenshot::captureScreen();
            input.rightClick (x, y);

            unsigned long menu = 0;
            int looks = 0;

            if (! TestSupport::waitFor ("the zoom menu open", [&]
                {
                    // The press can wait in the plug-in's queue like any
                    // event (see the choice below): the pointer stirs.
                    if (++looks % 64 == 0)
                        input.moveTo (x + (looks / 64) % 2, y);

                    const auto top = input.topLevelOf (input.windowAt (x + 12, y + 12));
                    menu = top != 0 && top != hostWindow ? top : 0;
                    return menu != 0 && ! input.screenBounds (menu).isEmpty();
                }))
                return ::testing::AssertionFailure() << "no menu appeared";

            const auto bounds = input.screenBounds (menu);
            juce::Image unlit;

            // Drawn: every row unlike what was there before (a window just
            // mapped shows what lies under it until it paints), and the same
            // twice running.
            const auto under = before.getClippedImage (bounds);

            bool closed = false;

            if (! TestSupport::waitFor ("the menu drawn", [&]
                {
                    if (input.screenBounds (menu).isEmpty())
                        return closed = true;

                    const auto now = Screenshot::captureScreen().getClippedImage (bounds);
                    bool settled = unlit.isValid() && now.getBounds() == under.getBounds();

                    for (int row = 0; settled && row < now.getHeight(); ++row)
                        settled = rowDiffers (under, now, row);

                    for (int row = 0; settled && row < now.getHeight(); ++row)
                        settled = ! rowDiffers (unlit, now, row);

                    unlit = now;
                    return settled;
                }))
                return ::testing::AssertionFailure() << "the menu was never drawn";

            if (closed)
                return ::testing::AssertionFailure() << "the menu closed as soon as it opened";

            const auto opened = juce::Time::getMillisecondCounterHiRes();

            const auto row = menuRow (percent);
            const int rowX = bounds.getCentreX();
            const int rowY = bounds.getY() + row.getStart() + row.getLength() / 2;
            input.moveTo (rowX, rowY);

            juce::Range<int> band;
            juce::Image litMenu;
            const bool lit = TestSupport::waitFor ("the row under the pointer lit in the open menu", [&]
            {
                litMenu = Screenshot::captureScreen().getClippedImage (bounds);
                band = bandThatDiffers (unlit, litMenu, rowY - bounds.getY());
                return input.topLevelOf (input.windowAt (rowX, rowY)) == menu && ! band.isEmpty();
            });

            Screenshot::savePng (Screenshot::captureScreen().getClippedImage (editor->getScreenBounds().getUnion (bounds).expanded (4)),
                                 snapshotName + "-menu.png");

            if (! lit)
                return ::testing::AssertionFailure() << "the menu closed or ignored the pointer";

            if (! row.contains (band))
            {
                Screenshot::savePng (unlit, snapshotName + "-menu-unlit.png");
                return ::testing::AssertionFailure() << "lit rows " << band.getStart() << " to " << band.getEnd()
                                                     << ", not the " << percent << " % row (" << row.getStart() << " to " << row.getEnd() << ")";
            }

            // A menu takes no button release in its first quarter of a
            // second (the release of the click that opened it would choose
            // a row): the click waits until the menu is surely older.
            // A lower bound on the menu's age, not a guess at how long
            // anything takes.
            TestSupport::waitFor ("the menu a quarter of a second old",
                                  [&] { return juce::Time::getMillisecondCounterHiRes() - opened > 300.0; });
            input.click (rowX, rowY, 80);   // held as a hand holds it

            const auto width = juce::roundToInt (1024.0 * percent / 100.0);

            // The plug-in reads its X events when its connection has news: an
            // event its toolkit already took in while asking for the pointer
            // (as the menu does, 20 times a second) waits for the next one.
            // A hand is never still: the pointer keeps a pixel's stir on the
            // row, as a user's does, and the release is read.
            looks = 0;

            if (! TestSupport::waitFor ("the host's window at the zoom picked", [&]
                {
                    if (++looks % 64 == 0)
                        input.moveTo (rowX + (looks / 64) % 2, rowY);

                    return editor->getWidth() == width;
                }))
                return ::testing::AssertionFailure() << "the window is " << editor->getWidth() << " wide, not " << width
                                                     << (input.screenBounds (menu).isEmpty() ? " (the menu closed)" : " (the menu is still open)");

            if (! TestSupport::waitFor ("the menu closed", [&] { return input.screenBounds (menu).isEmpty()
                                                                         || input.topLevelOf (input.windowAt (rowX, rowY)) != menu; }))
                return ::testing::AssertionFailure() << "the menu stayed open after the choice";

            // What lay under the menu is drawn again (the display keeps no
            // copy of what a window covers): until then the screen still
            // shows the menu, and the next menu opened there would seem
            // drawn before it is.
            if (! TestSupport::waitFor ("the menu's place drawn again", [&]
                {
                    const auto now = Screenshot::captureScreen().getClippedImage (bounds);

                    for (int y = 0; y < now.getHeight(); ++y)
                        if (! rowDiffers (litMenu, now, y))
                            return false;

                    return true;
                }))
                return ::testing::AssertionFailure() << "the menu's place was never drawn again";

            // The menu took the keyboard when clicked; a window manager gives
            // it back to the host's window once the menu is gone.
            if (auto focused = focusHostsWindow(); ! focused)
                return focused;

            snapshotPanel (snapshotName);
            return ::testing::AssertionSuccess();
        }

        /** Types a value into a knob's value box as a user does (a double
            click opens it, the keys go to it through the X server, Return
            closes it) and waits for the value at the host. */
        ::testing::AssertionResult typeIntoValueBox (const char* parameterName, const juce::String& text, float expected)
        {
            const auto zoom = (float) editor->getWidth() / (float) PanelLayout::width;
            const auto& knob = *PanelLayout::controlFor (ParameterTable::indexOf (parameterName));
            const int boxX = originX() + juce::roundToInt ((float) (knob.x + knob.w / 2) * zoom);
            const int boxY = originY() + juce::roundToInt (((float) knob.y + (float) PanelLayout::valueBoxTop + (float) PanelLayout::valueBoxHeight * 0.5f) * zoom);
            if (auto shown = waitForPluginWindowAt (input, *editor, boxX, boxY); ! shown)
                return shown;

            const auto pluginWindow = input.windowAt (boxX, boxY);

            input.doubleClick (boxX, boxY);

            if (! TestSupport::waitFor ("the keyboard in the open value box", [&] { return input.isWithin (input.focusedWindow(), pluginWindow); }))
            {
                Screenshot::savePng (Screenshot::captureScreen().getClippedImage (editor->getScreenBounds()), "zoom-value-box-not-open.png");
                return ::testing::AssertionFailure() << "the value box did not open; the keyboard is in " << (juce::int64) input.focusedWindow()
                                                     << ", the box in " << (juce::int64) pluginWindow;
            }

            input.type (text);
            input.press (FakeInput::Key::returnKey);

            // By name: an LV2 host lists its control ports in an order of its own.
            juce::AudioProcessorParameter* found = nullptr;

            for (auto* p : plugin->getParameters())
                if (p->getName (100) == parameterName && p != plugin->getBypassParameter())
                    found = p;

            if (found == nullptr)
                return ::testing::AssertionFailure() << "the host has no parameter " << parameterName;

            auto& parameter = *found;

            // An LV2 host's control takes what the panel wrote at its next run.
            juce::AudioBuffer<float> silence (2, 512);
            juce::MidiBuffer midi;

            if (! TestSupport::waitFor ("the typed value at the host", [&]
                {
                    silence.clear();
                    plugin->processBlock (silence, midi);
                    return std::abs (parameter.getValue() - expected) < 1.0e-4f;
                }))
                return ::testing::AssertionFailure() << "the host has " << parameter.getValue() << ", not " << expected;

            return ::testing::AssertionSuccess();
        }

        TestSupport::ConfigFolder config;   // every test starts at 100 %
        FakeInput input;
        std::unique_ptr<juce::AudioPluginInstance> plugin;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        unsigned long hostWindow = 0;
    };
}

// The corner, dragged through the X server, resizes the host's window in
// both formats (LV2 through the UI's resize feature), and the zoom the menu
// then ticks is the one dragged to.
TEST_P (ZoomMenuTest, TheCornerResizesTheHostsWindow)
{
    const auto right = originX() + editor->getWidth() - 4, bottom = originY() + editor->getHeight() - 4;
    input.drag (right, bottom, right - 256, bottom - 52);

    EXPECT_TRUE (TestSupport::waitFor ("the host's window at 75 %", [&] { return std::abs (editor->getWidth() - 768) <= 1; }))
        << editor->getWidth() << " wide";
    EXPECT_NEAR ((double) editor->getHeight(), editor->getWidth() * 209.0 / 1024.0, 1.5);

    snapshotPanel ("zoom-corner-" + juce::String (GetParam().name));

    // From the dragged size, the menu takes the panel anywhere.
    EXPECT_TRUE (pickZoom (100, "zoom-corner-then-menu-" + juce::String (GetParam().name)));
}

// The menu picks the zoom meant, again and again, before and after a value
// box is typed into (the box takes the keyboard and gives it back, and the
// menu had then closed on the first pointer move in VST3 hosts).
TEST_P (ZoomMenuTest, TheMenuPicksAZoomBeforeAndAfterAValueBoxEdit)
{
    const juce::String format (GetParam().name);
    ASSERT_TRUE (pickZoom (75, "zoom-menu-75-" + format));
    ASSERT_TRUE (pickZoom (50, "zoom-menu-50-" + format));
    ASSERT_TRUE (pickZoom (75, "zoom-menu-75-again-" + format));

    ASSERT_TRUE (typeIntoValueBox ("HighMidFreq", "2.5", (2.5f - 1.8f) / 14.2f));
    EXPECT_TRUE (pickZoom (100, "zoom-menu-100-after-typing-" + format));
    EXPECT_TRUE (pickZoom (50, "zoom-menu-50-after-typing-" + format));

    ASSERT_TRUE (typeIntoValueBox ("MidGain", "3", (3.0f + 12.0f) / 24.0f));
    EXPECT_TRUE (pickZoom (75, "zoom-menu-75-after-typing-again-" + format));
}

INSTANTIATE_TEST_SUITE_P (Formats, ZoomMenuTest,
                          ::testing::Values (Format { "VST3", LUMARIN_VST3_BUNDLE }, Format { "LV2", LUMARIN_LV2_BUNDLE }),
                          [] (const auto& info) { return std::string (info.param.name); });
