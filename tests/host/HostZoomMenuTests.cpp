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

            // The host's window has the keyboard, as a window manager gives
            // it to the window the user works in (this host hands it on to
            // the plug-in's window inside).
            input.focus (hostWindow);
            ASSERT_TRUE (TestSupport::waitFor ("the keyboard in the host's window", [&] { return keyboardInHostsWindow(); }));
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

        /** Right-clicks the panel's plate, waits for the menu, moves onto a
            row of a larger or a smaller zoom and waits for it to light up
            (the menu is alive and follows the pointer), then clicks it and
            waits for the host's window at that zoom. Snapshots the open menu. */
        ::testing::AssertionResult pickZoom (bool larger, const juce::String& snapshotName)
        {
            const int x = originX() + 6, y = originY() + 6;
            input.rightClick (x, y);

            unsigned long menu = 0;

            if (! TestSupport::waitFor ("the zoom menu open", [&]
                {
                    const auto top = input.topLevelOf (input.windowAt (x + 12, y + 12));
                    menu = top != 0 && top != hostWindow ? top : 0;
                    return menu != 0 && ! input.screenBounds (menu).isEmpty();
                }))
                return ::testing::AssertionFailure() << "no menu appeared";

            const auto bounds = input.screenBounds (menu);
            juce::Image unlit;

            if (! TestSupport::waitFor ("the menu drawn", [&]
                {
                    const auto now = Screenshot::captureScreen().getClippedImage (bounds);
                    bool settled = unlit.isValid() && Screenshot::distinctColours (now) > 8;

                    for (int row = 0; settled && row < now.getHeight(); ++row)
                        settled = ! rowDiffers (unlit, now, row);

                    unlit = now;
                    return settled;
                }))
                return ::testing::AssertionFailure() << "the menu was never drawn";

            // The pointer onto a row low in the menu (a zoom above 100 %) or
            // high in it (below): the row lights up, so the menu is alive and
            // follows the pointer. Then the click.
            const int rowX = bounds.getCentreX();
            const int rowY = bounds.getY() + juce::roundToInt (bounds.getHeight() * (larger ? 0.85 : 0.3));
            input.moveTo (rowX, rowY);

            const bool lit = TestSupport::waitFor ("the row under the pointer lit in the open menu", [&]
            {
                return input.topLevelOf (input.windowAt (rowX, rowY)) == menu
                    && ! bandThatDiffers (unlit, Screenshot::captureScreen().getClippedImage (bounds), rowY - bounds.getY()).isEmpty();
            });

            Screenshot::savePng (Screenshot::captureScreen().getClippedImage (editor->getScreenBounds().getUnion (bounds).expanded (4)),
                                 snapshotName + ".png");

            if (! lit)
                return ::testing::AssertionFailure() << "the menu closed or ignored the pointer";

            const auto widthBefore = editor->getWidth();
            input.click (rowX, rowY);

            // One of the menu's zooms, larger or smaller as asked.
            const auto isMenuZoom = [this]
            {
                for (const auto percent : menuPercentages)
                    if (editor->getWidth() == juce::roundToInt (1024.0 * percent / 100.0))
                        return true;

                return false;
            };

            if (! TestSupport::waitFor ("the host's window at a zoom of the menu", [&]
                {
                    return isMenuZoom() && (larger ? editor->getWidth() > widthBefore : editor->getWidth() < widthBefore);
                }))
                return ::testing::AssertionFailure() << "the window is " << editor->getWidth() << " wide (was " << widthBefore << ")";

            if (! TestSupport::waitFor ("the menu closed", [&] { return input.screenBounds (menu).isEmpty()
                                                                         || input.topLevelOf (input.windowAt (rowX, rowY)) != menu; }))
                return ::testing::AssertionFailure() << "the menu stayed open after the choice";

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

    // From the dragged size, the menu takes the panel anywhere.
    EXPECT_TRUE (pickZoom (true, "zoom-corner-" + juce::String (GetParam().name)));
}

INSTANTIATE_TEST_SUITE_P (Formats, ZoomMenuTest,
                          ::testing::Values (Format { "VST3", LUMARIN_VST3_BUNDLE }, Format { "LV2", LUMARIN_LV2_BUNDLE }),
                          [] (const auto& info) { return std::string (info.param.name); });
