// The panel's zoom: its sizes and proportions, the right-click menu, the zoom
// remembered in the user's settings file (and not in the saved state), the
// host's scale on top of it, typing at every zoom, and snapshots at 100, 150
// and 200 % drawn from the images of the right density.

#include "ConfigFolder.h"
#include "MessageLoop.h"
#include "WaitFor.h"
#include "PanelControls.h"
#include "PanelDetail.h"
#include "PretendScreen.h"
#include "Screenshot.h"

#include <editor/OstrelEqAudioProcessorEditor.h>
#include <editor/PanelLayout.h>
#include <editor/PanelZoom.h>
#include <editor/ZoomSetting.h>
#include <resources/ImageData.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    using TestSupport::ConfigFolder;

    juce::Image decode (const ImageData& data)
    {
        return juce::ImageCache::getFromMemory (data.data, data.size);
    }

    using PanelDetail::fineDetail;

    double knobDetail (const juce::Image& panel)  { return PanelDetail::ofKnobs (panel); }

    struct ZoomTest  : ::testing::Test
    {
        ~ZoomTest() override
        {
            editor.reset();
            TestSupport::runPendingMessages();
        }

        void openEditor()
        {
            editor.reset (dynamic_cast<OstrelEqAudioProcessorEditor*> (processor.createEditor()));
            ASSERT_NE (editor, nullptr);
        }

        juce::Component* content() const  { return editor->getChildComponent (0); }

        /** The IDs of the zoom menu's ticked rows. */
        juce::Array<int> ticked() const
        {
            juce::Array<int> ids;
            const auto menu = editor->createZoomMenu();

            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                if (it.getItem().isTicked)
                    ids.add (it.getItem().itemID);

            return ids;
        }

        /** Where the panel lies in the editor's own coordinates. */
        juce::Rectangle<float> panelArea() const
        {
            return juce::Rectangle<float> (0.0f, 0.0f, (float) PanelLayout::width, (float) PanelLayout::height)
                       .transformedBy (content()->getTransform());
        }

        juce::Label* valueBox (const juce::String& knobName) const
        {
            for (auto* c : content()->getChildren())
                if (c->getName() == knobName)
                    for (auto* child : c->getChildren())
                        if (auto* label = dynamic_cast<juce::Label*> (child))
                            return label;

            return nullptr;
        }

        juce::Image snapshot() const
        {
            return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f).convertedToFormat (juce::Image::RGB);
        }

        // Room for the largest zoom at twice the host's scale: these tests are
        // about the zoom, not the screen (see ThePanelNeverOpensLargerThanItsScreen).
        TestSupport::PretendScreen roomyScreen { { 0, 0, 4200, 1000 } };
        ConfigFolder config;
        OstrelEqAudioProcessor processor;
        std::unique_ptr<OstrelEqAudioProcessorEditor> editor;
    };

    /** The editor as a top-level window, so it counts as shown, until this
        goes or the editor does (a test may close the editor first). */
    struct OnScreen
    {
        explicit OnScreen (juce::Component& c) : component (&c)
        {
            c.setTopLeftPosition (20, 20);
            c.addToDesktop (0);
            c.setVisible (true);
            TestSupport::runPendingMessages();
        }

        ~OnScreen()
        {
            if (component != nullptr)
                component->removeFromDesktop();
        }

        juce::Component::SafePointer<juce::Component> component;
    };
}

//==============================================================================
TEST (ZoomSetting, ReadsTheUsersSettingsFileAndKeepsItsOtherLines)
{
    ConfigFolder config;
    EXPECT_EQ (ZoomSetting::file(), config.settings());

    // No file yet: 100 %.
    EXPECT_EQ (ZoomSetting::load(), 1.0f);

    struct Case { const char* text; float zoom; };

    const Case cases[] =
    {
        { "zoom=1.5\n",                1.5f },
        { "other=7\n zoom = 0.75 \n",  0.75f },
        { "zoom=0.1\n",                0.5f },    // brought into range
        { "zoom=9\n",                  2.0f },
        { "zoom=-1\n",                 1.0f },    // not a zoom
        { "zoom=abc\n",                1.0f },
        { "zoom=\n",                   1.0f },
        { "zooming=1.5\n",             1.0f },
        { "",                          1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        ASSERT_TRUE (config.settings().getParentDirectory().createDirectory());
        ASSERT_TRUE (config.settings().replaceWithText (c.text));
        EXPECT_FLOAT_EQ (ZoomSetting::load(), c.zoom);
    }

    // Saving replaces the zoom line and keeps the others.
    ASSERT_TRUE (config.settings().replaceWithText ("other=7\nzoom=0.75\n"));
    ASSERT_TRUE (ZoomSetting::save (1.25f));
    EXPECT_EQ (config.settings().loadFileAsString(), "other=7\nzoom=1.25\n");
    EXPECT_FLOAT_EQ (ZoomSetting::load(), 1.25f);

    ASSERT_TRUE (ZoomSetting::save (5.0f));
    EXPECT_FLOAT_EQ (ZoomSetting::load(), 2.0f);
}

TEST (ZoomSetting, WithoutAnAbsoluteXdgFolderItLivesInTheHomesConfigFolder)
{
    ConfigFolder config;
    const juce::String home (std::getenv ("HOME"));

    for (const char* xdg : { "", "relative/config" })
    {
        SCOPED_TRACE (xdg);
        setenv ("XDG_CONFIG_HOME", xdg, 1);
        EXPECT_EQ (ZoomSetting::file(), juce::File (home).getChildFile (".config/Lumarin/settings"));
    }
}

//==============================================================================
TEST_F (ZoomTest, OpensAtTheRememberedZoomWithThePanelFillingTheWindow)
{
    for (const float zoom : { 0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f })
    {
        SCOPED_TRACE (zoom);
        ASSERT_TRUE (ZoomSetting::save (zoom));
        openEditor();

        EXPECT_EQ (editor->getWidth(), juce::roundToInt (1024.0f * zoom));
        EXPECT_NEAR ((float) editor->getHeight(), 209.0f * zoom, 1.0f);
        EXPECT_FLOAT_EQ (editor->getZoom(), zoom);
        EXPECT_NEAR (content()->getTransform().mat00, zoom, 0.003f);

        // Edge to edge across, on the top edge, within a pixel of the bottom.
        const auto panel = panelArea();
        EXPECT_NEAR (panel.getX(), 0.0f, 1.0e-3f);
        EXPECT_NEAR (panel.getRight(), (float) editor->getWidth(), 1.0e-3f);
        EXPECT_EQ (panel.getY(), 0.0f);
        EXPECT_LT (std::abs ((float) editor->getHeight() - panel.getBottom()), 1.0f);

        // One row short, as a host's rounding may leave it: still filled across.
        editor->setSize (editor->getWidth(), editor->getHeight() - 1);
        EXPECT_NEAR (panelArea().getRight(), (float) editor->getWidth(), 1.0e-3f);
        EXPECT_EQ (panelArea().getY(), 0.0f);

        // The value boxes and the version label grow with the panel.
        const auto box = editor->getLocalArea (valueBox ("LF"), valueBox ("LF")->getLocalBounds().toFloat());
        EXPECT_NEAR (box.getHeight(), 11.0f * zoom, 0.05f);

        editor.reset();
    }
}

TEST_F (ZoomTest, KeepsThePanelsProportionsWhateverSizeTheHostAsksFor)
{
    openEditor();
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_TRUE (editor->isResizable());

    struct Size { int w, h; };

    // What a host can ask through the constrainer (VST3 checkSizeConstraint,
    // the Standalone's window, the corner): the panel's proportions, 50 to 200 %.
    for (const auto asked : { Size { 3000, 100 }, Size { 100, 3000 }, Size { 700, 500 }, Size { 1300, 200 },
                              Size { 2048, 418 }, Size { 300, 60 }, Size { 5000, 5000 }, Size { 1537, 300 } })
    {
        SCOPED_TRACE (juce::String (asked.w) + "x" + juce::String (asked.h));
        editor->setBoundsConstrained ({ 0, 0, asked.w, asked.h });

        const int w = editor->getWidth(), h = editor->getHeight();
        EXPECT_GE (w, 512);
        EXPECT_LE (w, 2048);
        EXPECT_NEAR ((double) h, w * 209.0 / 1024.0, 1.0);
        EXPECT_EQ (h, PanelZoom::sizeFor ((float) w / 1024.0f).y) << "not the height the zoom menu gives";
    }

    // A size forced on the window without asking (a host that ignores the
    // constraints): the panel is scaled alike in both directions and centred.
    for (const auto forced : { Size { 3000, 100 }, Size { 700, 500 }, Size { 1200, 400 }, Size { 2048, 418 }, Size { 300, 60 } })
    {
        SCOPED_TRACE (juce::String (forced.w) + "x" + juce::String (forced.h));
        editor->setSize (forced.w, forced.h);

        const auto t = content()->getTransform();
        const auto scale = juce::jmin ((float) forced.w / 1024.0f, (float) forced.h / 209.0f);
        EXPECT_FLOAT_EQ (t.mat00, t.mat11);
        EXPECT_NEAR (t.mat00, scale, 1.0e-5f);

        // Centred to a whole pixel.
        const auto panel = panelArea();
        EXPECT_EQ (panel.getX(), std::floor (panel.getX()));
        EXPECT_EQ (panel.getY(), std::floor (panel.getY()));
        EXPECT_LT (std::abs (panel.getX() - ((float) forced.w - panel.getRight())), 2.0f);
        EXPECT_LT (std::abs (panel.getY() - ((float) forced.h - panel.getBottom())), 2.0f);
    }
}

//==============================================================================
TEST_F (ZoomTest, TheMenuOffersEveryZoomAndTheChoiceIsRememberedByNewInstances)
{
    openEditor();

    auto menuItems = [this]
    {
        std::vector<std::pair<int, bool>> items;
        const auto menu = editor->createZoomMenu();

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (! it.getItem().isSectionHeader)
                items.push_back ({ it.getItem().itemID, it.getItem().isTicked });

        return items;
    };

    const std::vector<std::pair<int, bool>> atFirst { { 50, false }, { 75, false }, { 100, true }, { 125, false },
                                                      { 150, false }, { 175, false }, { 200, false } };
    EXPECT_EQ (menuItems(), atFirst);
    EXPECT_FALSE (ZoomSetting::file().exists()) << "opening the editor wrote the settings";

    editor->setZoom (1.5f);
    EXPECT_EQ (editor->getWidth(), 1536);
    EXPECT_EQ (editor->getHeight(), 314);
    EXPECT_FLOAT_EQ (ZoomSetting::load(), 1.5f);

    // Another instance, or the same after a restart, opens at 150 %.
    OstrelEqAudioProcessor another;
    std::unique_ptr<OstrelEqAudioProcessorEditor> second (dynamic_cast<OstrelEqAudioProcessorEditor*> (another.createEditor()));
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->getWidth(), 1536);
    EXPECT_EQ (second->getHeight(), 314);

    editor.reset();
    openEditor();
    const auto items = menuItems();
    ASSERT_EQ (items.size(), 7u);
    EXPECT_TRUE (items[4].second);
    EXPECT_FALSE (items[2].second);
}

// One truth for the size: whoever sizes the window (a host restoring the size
// it remembered, a host that ignores the constraints), the zoom is the one
// drawn, the menu ticks it and any choice from there changes the size.
TEST_F (ZoomTest, TheZoomIsTheOneDrawnWhoeverSizedTheWindow)
{
    openEditor();

    struct Step { int hostWidth, hostHeight; int tickedAfterHost; float choice; };

    for (const auto step : { Step { 1536, 314, 150, 1.0f }, Step { 768, 157, 75, 0.5f }, Step { 512, 105, 50, 2.0f },
                             Step { 2048, 418, 200, 0.75f }, Step { 1100, 225, -1, 1.25f } })
    {
        SCOPED_TRACE (step.hostWidth);
        editor->setSize (step.hostWidth, step.hostHeight);
        EXPECT_NEAR (editor->getZoom(), content()->getTransform().mat00, 1.0e-4f);

        if (step.tickedAfterHost > 0)
            EXPECT_EQ (ticked(), juce::Array<int> { step.tickedAfterHost });
        else
            EXPECT_TRUE (ticked().isEmpty());   // between the menu's zooms

        editor->setZoom (step.choice);
        EXPECT_EQ (editor->getWidth(), juce::roundToInt (1024.0f * step.choice));
        EXPECT_EQ (ticked(), juce::Array<int> { juce::roundToInt (step.choice * 100.0f) });
        EXPECT_FLOAT_EQ (ZoomSetting::load(), step.choice);
    }

    // A size the host restores is shown, not remembered for new instances.
    editor->setSize (768, 157);
    EXPECT_FLOAT_EQ (ZoomSetting::load(), 1.25f);
    EXPECT_FALSE (editor->zoomWaitsToBeSaved());
}

TEST_F (ZoomTest, DraggingTheCornerIsRememberedOnceTheSizeSettles)
{
    openEditor();
    OnScreen screen (*editor);

    juce::Component* corner = nullptr;
    for (auto* c : editor->getChildren())
        if (dynamic_cast<juce::ResizableCornerComponent*> (c) != nullptr)
            corner = c;
    ASSERT_NE (corner, nullptr);
    EXPECT_TRUE (corner->isVisible());

    // What a host sets by itself (its layout, room for its own scale) is not
    // the user's choice.
    editor->setBoundsConstrained ({ 0, 0, 1536, 314 });
    TestSupport::runPendingMessages();
    EXPECT_FALSE (editor->zoomWaitsToBeSaved());
    EXPECT_FALSE (ZoomSetting::file().exists());
    editor->setZoom (1.0f);

    auto* peer = editor->getPeer();
    auto time = juce::Time::currentTimeMillis();
    auto send = [&] (juce::Point<float> at, juce::ModifierKeys mods)
    {
        // As the window system's event loop does before it delivers an event.
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time += 20);
        TestSupport::runPendingMessages();
    };

    // Drag the corner a quarter of the way in: many sizes, one write once they rest.
    const auto start = editor->getLocalPoint (corner, corner->getLocalBounds().getCentre()).toFloat();
    send (start, juce::ModifierKeys::leftButtonModifier);

    for (int step = 1; step <= 8; ++step)
        send (start - juce::Point<float> (32.0f * (float) step, 6.5f * (float) step), juce::ModifierKeys::leftButtonModifier);

    send (start - juce::Point<float> (256.0f, 52.0f), juce::ModifierKeys());
    EXPECT_NEAR ((float) editor->getWidth(), 768.0f, 1.0f);
    EXPECT_NEAR ((double) editor->getHeight(), editor->getWidth() * 209.0 / 1024.0, 1.0);

    EXPECT_TRUE (editor->zoomWaitsToBeSaved());
    EXPECT_TRUE (TestSupport::waitFor ("the zoom written once the size settled", [&] { return ! editor->zoomWaitsToBeSaved(); }));
    EXPECT_NEAR (ZoomSetting::load(), 0.75f, 0.002f);
    EXPECT_NEAR (editor->getZoom(), 0.75f, 0.002f);

    // Closing straight after a drag still keeps it.
    const auto now = editor->getLocalPoint (corner, corner->getLocalBounds().getCentre()).toFloat();
    send (now, juce::ModifierKeys::leftButtonModifier);
    send (now + juce::Point<float> (256.0f, 52.0f), juce::ModifierKeys::leftButtonModifier);
    send (now + juce::Point<float> (256.0f, 52.0f), juce::ModifierKeys());
    editor.reset();
    EXPECT_NEAR (ZoomSetting::load(), 1.0f, 0.002f);
}

TEST_F (ZoomTest, TheSavedStateIsTheSameAtEveryZoom)
{
    processor.setParameterByName ("MidGain", 0.8f);
    juce::MemoryBlock before;
    processor.getStateInformation (before);

    openEditor();
    for (const float zoom : { 2.0f, 0.5f, 1.25f })
    {
        editor->setZoom (zoom);
        juce::MemoryBlock now;
        processor.getStateInformation (now);
        EXPECT_EQ (now, before) << zoom;
    }

    editor.reset();
    juce::MemoryBlock after;
    processor.getStateInformation (after);
    EXPECT_EQ (after, before);
    EXPECT_EQ (after.toString().indexOf ("oom"), -1);
}

//==============================================================================
TEST_F (ZoomTest, RightClickOnThePanelOpensTheZoomMenuAndTakesNoFocus)
{
    openEditor();
    OnScreen screen (*editor);
    juce::PopupMenu::dismissAllActiveMenus();

    auto rightClick = [this] (juce::Point<float> at)
    {
        auto* peer = editor->getPeer();
        const auto time = juce::Time::currentTimeMillis();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys::rightButtonModifier,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time + 10);
    };

    auto holdsFocus = [this]
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return focused != nullptr && (focused == editor.get() || editor->isParentOf (focused));
    };

    // On the rack ear, where no control sits. (The menu opens at once; the
    // check comes before the loop runs, as the test display has no window
    // manager to give any window the focus a menu looks for.)
    rightClick ({ 12.0f, 100.0f });
    EXPECT_FALSE (holdsFocus());
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "no menu opened";
    EXPECT_FALSE (holdsFocus());
    TestSupport::runPendingMessages();
    EXPECT_FALSE (holdsFocus());

    // A left click opens nothing.
    auto* peer = editor->getPeer();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { 12.0f, 100.0f }, juce::ModifierKeys::leftButtonModifier,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis() + 5000);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { 12.0f, 100.0f }, juce::ModifierKeys(),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis() + 5010);
    TestSupport::runPendingMessages();
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
}

TEST_F (ZoomTest, TypingAValueWorksAtEveryZoom)
{
    openEditor();
    OnScreen screen (*editor);

    for (const float zoom : { 0.5f, 1.25f, 2.0f })
    {
        SCOPED_TRACE (zoom);
        editor->setZoom (zoom);
        TestSupport::runPendingMessages();

        auto* box = valueBox ("HMF");
        ASSERT_NE (box, nullptr);
        box->showEditor();
        auto* typing = box->getCurrentTextEditor();
        ASSERT_NE (typing, nullptr);
        EXPECT_TRUE (typing->hasKeyboardFocus (false));

        // The editor being typed into is scaled with the panel.
        EXPECT_NEAR ((float) typing->getScreenBounds().getHeight(), 11.0f * zoom, 1.5f);

        typing->setText ("2500 Hz");
        editor->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        TestSupport::runPendingMessages();

        EXPECT_EQ (box->getCurrentTextEditor(), nullptr);
        EXPECT_FLOAT_EQ (processor.getParameterByName ("HighMidFreq"), (float) ((2.5 - 1.8) / 14.2));
        EXPECT_EQ (box->getText(), "2.5 kHz");

        processor.setParameterByName ("HighMidFreq", 0.0f);
        ASSERT_TRUE (TestSupport::waitFor ("the panel's look at the changes",
                                           [this] { return ! processor.hasUnshownChanges(); }));
    }
}

//==============================================================================
TEST_F (ZoomTest, SnapshotsAt100150And200PercentAreSharpDrawnFromTheDenseImages)
{
    processor.setParameterByName ("Outgain", 0.8f);
    processor.setParameterByName ("LPHP_In", 1.0f);
    openEditor();

    juce::Image shots[3];
    const float zooms[3] = { 1.0f, 1.5f, 2.0f };

    for (int i = 0; i < 3; ++i)
    {
        editor->setZoom (zooms[i]);
        shots[i] = snapshot();
        const auto file = Screenshot::savePng (shots[i], "editor-zoom-" + juce::String (juce::roundToInt (zooms[i] * 100)) + ".png");
        std::cout << "snapshot: " << file.getFullPathName() << std::endl;
    }

    // At 200 % every panel pixel is two screen pixels, taken 1:1 from the
    // dense background where no control sits (the rack ear, above the
    // version label).
    const auto dense = decode (Images::editorBackground (2)).convertedToFormat (juce::Image::RGB);
    int differing = 0;
    for (int y = 0; y < 370; ++y)
        for (int x = 0; x < 56; ++x)
            differing += shots[2].getPixelAt (x, y) != dense.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0);

    // The knobs at 150 and 200 % carry clearly more fine detail than the
    // 100 % panel enlarged by a good filter.
    for (int i = 1; i < 3; ++i)
    {
        SCOPED_TRACE (zooms[i]);
        const auto enlarged = shots[0].rescaled (shots[i].getWidth(), shots[i].getHeight(), juce::Graphics::highResamplingQuality);
        const auto ratio = knobDetail (shots[i]) / knobDetail (enlarged);
        std::cout << "fine detail of the knobs at " << zooms[i] * 100.0f << " %: " << ratio
                  << " times that of the 100 % panel enlarged" << std::endl;
        EXPECT_GT (ratio, 1.5);
    }
}

TEST_F (ZoomTest, TheHostsScaleAndTheUsersZoomCombine)
{
    // 60 %, shown by a host at 200 % (VST3 content scale and LV2 ui:scaleFactor
    // both arrive as the editor's scale factor): 1.2 screen pixels per panel
    // pixel, drawn from the dense images.
    ASSERT_TRUE (ZoomSetting::save (0.6f));
    openEditor();
    editor->setScaleFactor (2.0f);
    EXPECT_EQ (editor->getHeight(), 126);

    // Held as the plug-in wrappers hold it: a child of the host's window,
    // which is as large as the scaled editor.
    juce::Component window;
    window.addAndMakeVisible (*editor);
    const auto scaled = editor->getBoundsInParent();
    EXPECT_EQ (editor->getWidth(), 614);
    EXPECT_EQ (scaled.getWidth(), 1228);
    EXPECT_EQ (scaled.getHeight(), 252);
    window.setSize (scaled.getWidth(), scaled.getHeight());

    {
        OnScreen screen (window);
        ASSERT_TRUE (TestSupport::waitUntilShown (window));

        // What the screen shows is the panel drawn for the screen's pixels...
        const auto drawn = editor->createComponentSnapshot (editor->getLocalBounds(), true, 2.0f).convertedToFormat (juce::Image::RGB);
        juce::Image shot;
        double difference = 1.0;
        EXPECT_TRUE (TestSupport::waitFor ("the panel drawn on the display", [&]
        {
            shot = Screenshot::captureScreen().getClippedImage (window.getScreenBounds());
            if (shot.getWidth() != 1228 || shot.getHeight() != 252)
                return false;
            difference = 0.0;
            for (int y = 0; y < 252; ++y)
                for (int x = 0; x < 1228; ++x)
                    difference += std::abs (shot.getPixelAt (x, y).getBrightness() - drawn.getPixelAt (x, y).getBrightness());
            difference /= 252.0 * 1228.0;
            return difference < 0.01;
        }));
        ASSERT_EQ (shot.getWidth(), 1228) << "no screenshot (is xwd installed, is there a display?)";
        const auto file = Screenshot::savePng (shot, "editor-host-200-zoom-60.png");
        std::cout << "screenshot: " << file.getFullPathName() << std::endl;
        EXPECT_LT (difference, 0.01);

        // ... with more fine detail in the knobs than the plain panel enlarged.
        const auto plain = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f / 0.6f)
                               .rescaled (1228, 252, juce::Graphics::highResamplingQuality);
        const auto ratio = knobDetail (shot) / knobDetail (plain);
        std::cout << "fine detail of the knobs at 120 %: " << ratio << " times that of the 100 % panel enlarged" << std::endl;
        EXPECT_GT (ratio, 1.1);
    }

    window.removeChildComponent (editor.get());
}

// A remembered zoom times the host's scale never opens the panel larger than
// the screen area it is on: it opens at the largest zoom that fits, and the
// remembered zoom stays as the user left it (for a larger screen, or a host
// that scales less).
TEST_F (ZoomTest, ThePanelNeverOpensLargerThanItsScreen)
{
    struct Case { int screenW, screenH; float zoom, hostScale; bool fits; };

    const Case cases[] =
    {
        { 1280, 1024, 1.25f, 1.0f, true  },    // the test display: 1280 wide
        { 1280, 1024, 2.0f,  1.0f, false },
        { 1280, 1024, 1.0f,  2.0f, false },
        { 1280, 1024, 0.6f,  2.0f, true  },    // 1228 wide
        { 800,  600,  1.0f,  1.0f, false },
        { 3840, 2160, 2.0f,  2.0f, false },
        { 600,  2000, 0.75f, 1.0f, false },    // narrow: the width decides
        { 4000, 150,  1.0f,  1.0f, false },    // short: the height decides
        { 2560, 1440, 1.5f,  1.5f, true  },    // 2304 of 2560
        { 2560, 1440, 1.75f, 1.5f, false },    // 2688 would not fit
        { 2560, 1440, 2.0f,  1.5f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.screenW) + " x " + juce::String (c.screenH) + ", zoom " + juce::String (c.zoom)
                      + ", host scale " + juce::String (c.hostScale));
        TestSupport::PretendScreen screen ({ 0, 0, c.screenW, c.screenH });
        ASSERT_TRUE (ZoomSetting::save (c.zoom));
        const auto remembered = ZoomSetting::file().loadFileAsString();

        openEditor();

        if (c.hostScale != 1.0f)
            editor->setScaleFactor (c.hostScale);

        // What the host's window takes on the screen.
        const auto w = (float) editor->getWidth() * c.hostScale, h = (float) editor->getHeight() * c.hostScale;
        EXPECT_LE (w, (float) c.screenW);
        EXPECT_LE (h, (float) c.screenH);

        if (c.fits)
        {
            EXPECT_EQ (editor->getWidth(), juce::roundToInt (1024.0f * c.zoom));
            EXPECT_FLOAT_EQ (editor->getShownZoom(), c.zoom);
        }
        else
        {
            // The largest that fits: one side all but fills the screen.
            EXPECT_LT (editor->getShownZoom(), c.zoom);
            EXPECT_TRUE (w >= (float) c.screenW * 0.995f - c.hostScale || h >= (float) c.screenH * 0.995f - c.hostScale)
                << w << " x " << h;
        }

        // The panel fills the window it has, at the shown zoom.
        EXPECT_NEAR (content()->getTransform().mat00, editor->getShownZoom(), 0.003f);

        // The user's zoom is untouched, in the editor and in the file.
        EXPECT_FLOAT_EQ (editor->getZoom(), c.zoom);
        EXPECT_EQ (ZoomSetting::file().loadFileAsString(), remembered);
        editor.reset();
        EXPECT_EQ (ZoomSetting::file().loadFileAsString(), remembered) << "closing the editor wrote another zoom";
    }
}

// The screen's cap as the pure rule gives it, on a screen 2560 wide beside
// another (its area does not start at the origin), under a host scaling by
// 150 %: a zoom that fits is kept, a larger one comes down to the widest
// window that fits, rounded as the editor's sizes are.
TEST (PanelZoomFit, OnA2560WideScreenAtAHostScaleOf150PercentTheWidestThatFits)
{
    const juce::Rectangle<int> area { 1920, 0, 2560, 1440 };
    constexpr float hostScale = 1.5f;

    for (const auto percent : PanelZoom::menuPercentages)
    {
        SCOPED_TRACE (percent);
        const auto zoom = (float) percent / 100.0f;
        const auto fitted = PanelZoom::fittingZoom (zoom, hostScale, area);
        const auto size = PanelZoom::sizeFor (fitted);

        EXPECT_LE ((float) size.x * hostScale, 2560.0f);
        EXPECT_LE ((float) size.y * hostScale, 1440.0f);

        if (percent <= 150)
        {
            EXPECT_EQ (fitted, zoom);
        }
        else
        {
            // One pixel more and it would not fit: the width decides (1706 of 1707).
            EXPECT_LT (fitted, zoom);
            EXPECT_EQ (size.x, 1706);
            EXPECT_GT ((float) (size.x + 1) * hostScale, 2560.0f);
        }
    }

    // Without a screen (not yet known) or a scale, the zoom as it is.
    EXPECT_EQ (PanelZoom::fittingZoom (2.0f, hostScale, {}), 2.0f);
    EXPECT_EQ (PanelZoom::fittingZoom (2.0f, 0.0f, area), 2.0f);
}

// The screen's cap is a limit on what is shown, never a choice: the menu
// ticks the zoom drawn, while the zoom remembered (in the editor and the
// file) is the user's; a size handed back by the host at the capped size is
// the editor's own; a size the host restores is followed, not remembered;
// a choice from the menu is remembered even where it is shown capped.
TEST_F (ZoomTest, TheScreensCapIsDrawnAndTickedButNeverTakenForAChoice)
{
    TestSupport::PretendScreen screen ({ 0, 0, 1280, 1024 });
    ASSERT_TRUE (ZoomSetting::save (2.0f));
    openEditor();

    struct Expected { int width; int ticked; float zoom; float remembered; };

    auto check = [&] (const char* after, Expected e)
    {
        SCOPED_TRACE (after);
        EXPECT_EQ (editor->getWidth(), e.width);
        EXPECT_EQ (ticked(), juce::Array<int> { e.ticked });
        EXPECT_NEAR (content()->getTransform().mat00, (float) e.ticked / 100.0f, 0.002f);
        EXPECT_FLOAT_EQ (editor->getZoom(), e.zoom);
        EXPECT_FLOAT_EQ (ZoomSetting::load(), e.remembered);
        EXPECT_FALSE (editor->zoomWaitsToBeSaved());
    };

    check ("opening", { 1280, 125, 2.0f, 2.0f });

    // The host hands the capped size back a row short, as its rounding may.
    editor->setSize (1280, editor->getHeight() - 1);
    check ("the host's rounding", { 1280, 125, 2.0f, 2.0f });

    editor->setScaleFactor (2.0f);
    EXPECT_EQ (editor->getWidth(), 640);
    EXPECT_FLOAT_EQ (editor->getZoom(), 2.0f);
    editor->setScaleFactor (1.0f);
    check ("the host's scale and back", { 1280, 125, 2.0f, 2.0f });

    editor->setZoom (0.75f);
    check ("75 % from the menu", { 768, 75, 0.75f, 0.75f });

    editor->setZoom (2.0f);
    check ("200 % from the menu, shown capped", { 1280, 125, 2.0f, 2.0f });

    editor->setZoom (1.25f);
    check ("125 % from the menu", { 1280, 125, 1.25f, 1.25f });

    // A size the host restores is shown and followed, not remembered.
    editor->setSize (1024, 209);
    check ("a size the host restored", { 1024, 100, 1.0f, 1.25f });
    editor->setZoom (2.0f);
    check ("200 % from the menu again", { 1280, 125, 2.0f, 2.0f });
}

TEST_F (ZoomTest, WhenTheHostsScaleChangesThePanelFitsAgainAndComesBackToTheUsersZoom)
{
    TestSupport::PretendScreen screen ({ 0, 0, 1280, 1024 });
    ASSERT_TRUE (ZoomSetting::save (1.0f));
    openEditor();
    EXPECT_EQ (editor->getWidth(), 1024);

    editor->setScaleFactor (2.0f);
    EXPECT_EQ (editor->getWidth(), 640);            // 1280 on the screen
    EXPECT_FLOAT_EQ (editor->getZoom(), 1.0f);

    editor->setScaleFactor (1.0f);
    EXPECT_EQ (editor->getWidth(), 1024);           // the user's 100 % again
    EXPECT_FLOAT_EQ (ZoomSetting::load(), 1.0f);
}

// On the test display itself (1280 × 1024): the remembered 200 % opens as
// large as the screen allows, all of the panel on it.
TEST (ZoomOnScreen, TheRememberedLargestZoomOpensFittingTheTestDisplay)
{
    ConfigFolder config;
    ASSERT_TRUE (ZoomSetting::save (2.0f));
    OstrelEqAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (editor, nullptr);

    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_LE (editor->getWidth(), area.getWidth());
    EXPECT_GE (editor->getWidth(), area.getWidth() - 2);

    editor->setTopLeftPosition (area.getTopLeft());
    editor->addToDesktop (0);
    editor->setVisible (true);
    ASSERT_TRUE (TestSupport::waitUntilShown (*editor));

    juce::Image shot;
    EXPECT_TRUE (TestSupport::waitFor ("the panel drawn on the display", [&]
    {
        shot = Screenshot::captureScreen().getClippedImage (editor->getScreenBounds());
        return shot.getWidth() == editor->getWidth() && Screenshot::distinctColours (shot) > 80;
    }));
    std::cout << "screenshot: " << Screenshot::savePng (shot, "editor-zoom-200-fits-1280.png").getFullPathName() << std::endl;
    EXPECT_EQ (Screenshot::captureScreen().getClippedImage (editor->getScreenBounds()).getBounds(), editor->getScreenBounds().withZeroOrigin())
        << "part of the panel is off the screen";

    editor->removeFromDesktop();
    editor.reset();
    EXPECT_FLOAT_EQ (ZoomSetting::load(), 2.0f);
}

TEST_F (ZoomTest, UnderAnLv2HostScalingByGdkScaleThePanelFillsTheScaledWindow)
{
    // jalv.gtk3 under GDK_SCALE=2: no ui:scaleFactor (the wrapper passes 1),
    // and twice the room on screen for the size the plug-in asks for.
    setenv ("GDK_SCALE", "2", 1);
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    OstrelEqAudioProcessor lv2;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_EQ (lv2.wrapperType, juce::AudioProcessor::wrapperType_LV2);

    std::unique_ptr<OstrelEqAudioProcessorEditor> scaled (dynamic_cast<OstrelEqAudioProcessorEditor*> (lv2.createEditor()));
    ASSERT_NE (scaled, nullptr);

    // As the LV2 wrapper does: the editor in its window, then the host's scale.
    juce::Component window;
    window.addAndMakeVisible (*scaled);
    window.setSize (1024, 209);
    scaled->setScaleFactor (1.0f);

    // What the wrapper asks of the host right then is the unscaled size...
    EXPECT_EQ (scaled->getBoundsInParent(), juce::Rectangle<int> (0, 0, 1024, 209));

    // ... and then the window takes the toolkit's scale.
    EXPECT_TRUE (TestSupport::waitFor ("the window at the toolkit's scale", [&] { return window.getWidth() == 2048; }));
    EXPECT_EQ (window.getWidth(), 2048);
    EXPECT_EQ (window.getHeight(), 418);
    EXPECT_EQ (scaled->getBoundsInParent(), juce::Rectangle<int> (0, 0, 2048, 418));
    EXPECT_EQ (scaled->getWidth(), 1024);

    // A zoom from the menu keeps the scale on top.
    scaled->setZoom (0.5f);
    EXPECT_EQ (window.getWidth(), 1024);
    EXPECT_EQ (window.getHeight(), 210);

    // A host that passes its scale is taken at its word.
    scaled->setScaleFactor (1.5f);
    EXPECT_TRUE (TestSupport::waitFor ("the host's scale on the panel", [&] { return scaled->getTransform().getScaleFactor() == 1.5f; }));

    window.removeChildComponent (scaled.get());
    scaled.reset();
    unsetenv ("GDK_SCALE");
}

TEST_F (ZoomTest, TheStandaloneFollowsADesktopThatOnlyExportsGdkScale)
{
    // The test display has no desktop scale of its own, so GDK_SCALE is all
    // there is to follow; a plug-in in a host leaves the scale to the host.
    ASSERT_EQ (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->scale, 1.0);
    setenv ("GDK_SCALE", "2", 1);

    for (const auto type : { juce::AudioProcessor::wrapperType_Standalone, juce::AudioProcessor::wrapperType_VST3 })
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        OstrelEqAudioProcessor shell;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        std::unique_ptr<juce::AudioProcessorEditor> opened (shell.createEditor());
        ASSERT_NE (opened, nullptr);
        EXPECT_EQ (opened->getWidth(), 1024);
        EXPECT_EQ (opened->getTransform().getScaleFactor(), type == juce::AudioProcessor::wrapperType_Standalone ? 2.0f : 1.0f)
            << juce::AudioProcessor::getWrapperTypeDescription (type);
    }

    unsetenv ("GDK_SCALE");
}
