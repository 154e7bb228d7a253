// The match applied through a real host: the built bundle hosted as a DAW
// hosts it, its panel open in the host's window. A person's steps, made
// through the X server: a right click on the panel, "Match to reference…"
// in its menu, the reference picked in the file chooser; the host plays the
// track through the plug-in; Fit, then Apply, clicked on the panel. The host
// then holds the values the fit gives for the same audio (worked out here,
// outside the plug-in), each moved inside a gesture of its own, and the
// input gain and the bypass as they were.

#include "ConfigFolder.h"
#include "FakeInput.h"
#include "MatchMaterial.h"
#include "MessageLoop.h"
#include "Screenshot.h"
#include "WaitFor.h"

#include <PluginHost.h>
#include <dsp/ParameterTable.h>
#include <editor/MatchOverlayLayout.h>
#include <editor/PanelLayout.h>
#include <match/AudioFileSpectrum.h>
#include <match/MatchFitter.h>
#include <match/SpectrumAnalyser.h>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace
{
    using namespace ParameterTable;
    namespace Layout = MatchOverlayLayout;

    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    // More than the ten seconds a match needs, less than the plug-in's
    // learning queue holds (2^19 frames, 10.9 s at 48 kHz): played at once,
    // faster than real time, none of it is dropped.
    constexpr double secondsPlayed = 10.6;

    /** A host's transport, playing. */
    struct PlayingTransport  : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (true);
            return info;
        }
    };

    /** What the host hears of its parameters, in the order it hears it. */
    struct HostEar  : juce::AudioProcessorParameter::Listener
    {
        enum class Kind { begin, value, end };

        struct Heard
        {
            Kind kind;
            int index;   ///< the host's parameter index
        };

        explicit HostEar (juce::AudioPluginInstance& p)  : plugin (p)
        {
            for (auto* parameter : plugin.getParameters())
                parameter->addListener (this);
        }

        ~HostEar() override
        {
            for (auto* parameter : plugin.getParameters())
                parameter->removeListener (this);
        }

        void parameterValueChanged (int index, float) override            { add ({ Kind::value, index }); }
        void parameterGestureChanged (int index, bool starting) override  { add ({ starting ? Kind::begin : Kind::end, index }); }

        std::vector<Heard> heard() const
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return events;
        }

        /** The kinds heard for one parameter, in order. */
        std::vector<Kind> of (int index) const
        {
            std::vector<Kind> kinds;

            for (const auto& h : heard())
                if (h.index == index)
                    kinds.push_back (h.kind);

            return kinds;
        }

    private:
        void add (Heard h)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            events.push_back (h);
        }

        juce::AudioPluginInstance& plugin;
        mutable std::mutex mutex;
        std::vector<Heard> events;
    };

    /** The host's object for one of the plug-in's own parameters: by index
        in VST3, by port symbol in LV2 (whose host adds a bypass of its own). */
    juce::AudioProcessorParameter* hostParameter (juce::AudioPluginInstance& plugin, int index, bool lv2)
    {
        if (! lv2)
            return plugin.getParameters()[index];

        for (auto* p : plugin.getParameters())
            if (p->getName (100) == entries[index].name && p != plugin.getBypassParameter())
                return p;

        return nullptr;
    }

    /** What the host holds for a parameter, in the plug-in's normalised
        terms: VST3 passes those; an LV2 control port holds the physical
        value, which the host normalises over the port's range (the
        parameter's own range: same start and span). */
    double heldValue (juce::AudioPluginInstance& plugin, int index, bool lv2)
    {
        auto* p = hostParameter (plugin, index, lv2);
        return p == nullptr ? std::nan ("") : (double) p->getValue();
    }

    /** A folder holding the reference alone, made the working folder while
        it lives: the file chooser opens there. */
    struct ReferenceFolder
    {
        ReferenceFolder()
        {
            folder.createDirectory();
            const auto audio = MatchMaterial::darkerReference (rate);

            SF_INFO info {};
            info.samplerate = (int) rate;
            info.channels = audio.getNumChannels();
            info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

            if (SNDFILE* f = sf_open (reference.getFullPathName().toRawUTF8(), SFM_WRITE, &info))
            {
                std::vector<float> frames ((size_t) audio.getNumSamples() * 2);

                for (int i = 0; i < audio.getNumSamples(); ++i)
                    for (int c = 0; c < 2; ++c)
                        frames[(size_t) (2 * i + c)] = audio.getSample (c, i);

                sf_writef_float (f, frames.data(), audio.getNumSamples());
                sf_close (f);
            }

            folder.setAsCurrentWorkingDirectory();
        }

        ~ReferenceFolder()
        {
            previous.setAsCurrentWorkingDirectory();
            folder.deleteRecursively();
        }

        const juce::File previous = juce::File::getCurrentWorkingDirectory();
        const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                      .getNonexistentChildFile ("lumarin-host-match", {}, false);
        const juce::File reference = folder.getChildFile ("reference.wav");
    };

    /** What the fit makes of the audio played, against the reference: the
        same reader, analyser and fitter the plug-in runs, outside it. */
    MatchResult fitOutsideThePlugin (const juce::AudioBuffer<float>& played, const juce::File& reference)
    {
        SpectrumAnalyser analyser (rate);
        const float* channels[] = { played.getReadPointer (0), played.getReadPointer (1) };
        analyser.addBlock (channels, 2, played.getNumSamples());

        MatchOptions options;
        options.sampleRate = rate;
        options.amount = 1.0;
        const auto referenceSpectrum = AudioFileSpectrum::analyse (reference.getFullPathName().toStdString()).spectrum;
        return MatchFitter::fit (analyser.result(), referenceSpectrum, options);
    }

    /** A point of the panel where no control sits: a right click there
        reaches the panel itself. */
    juce::Point<int> barePanelPoint()
    {
        for (int x = 4; x < PanelLayout::width; x += 4)
        {
            const juce::Point<int> p (x, PanelLayout::height / 2);
            bool bare = true;

            for (const auto& c : PanelLayout::controls)
                bare = bare && ! juce::Rectangle<int> (c.x - 2, c.y - 2, c.w + 4, c.h + 4 + PanelLayout::valueBoxHeight).contains (p);

            if (bare)
                return p;
        }

        return {};
    }

    juce::Rectangle<int> onScreen (juce::Point<int> panelOrigin, Layout::Area a, Layout::Area within = { 0, 0, 0, 0 })
    {
        return { panelOrigin.x + within.x + a.x, panelOrigin.y + within.y + a.y, a.w, a.h };
    }

    /** Mean absolute difference per channel of two same-sized images. */
    double meanDifference (const juce::Image& a, const juce::Image& b)
    {
        double total = 0.0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                total += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) + std::abs (p.getBlue() - q.getBlue());
            }

        return total / (3.0 * a.getWidth() * a.getHeight());
    }

    /** Pixels near a colour. */
    int pixelsNear (const juce::Image& image, juce::Colour colour)
    {
        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto p = image.getPixelAt (x, y);

                if (std::abs (p.getRed() - colour.getRed()) + std::abs (p.getGreen() - colour.getGreen())
                      + std::abs (p.getBlue() - colour.getBlue()) < 30)
                    ++count;
            }

        return count;
    }

    juce::Image screenArea (juce::Rectangle<int> area)
    {
        return Screenshot::captureScreen().getClippedImage (area);
    }

    /** For a failure's message: the screen as it was, saved. */
    juce::String screenSaved()
    {
        return " (the screen: " + Screenshot::savePng (Screenshot::captureScreen(), "host-match-failure.png").getFullPathName() + ")";
    }

    /** True when the desktop's own file chooser is installed: the framework
        then opens that instead of its own, which this test drives. */
    bool desktopChooserInstalled()
    {
        for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
            for (const auto* program : { "zenity", "kdialog" })
                if (juce::File::isAbsolutePath (folder) && juce::File (folder).getChildFile (program).existsAsFile())
                    return true;

        return false;
    }

    /** The whole match, clicked through the panel of the hosted bundle; then
        checks what the host holds. */
    void matchThroughThePanel (const juce::File& bundle, bool lv2)
    {
        if (desktopChooserInstalled())
            GTEST_SKIP() << "zenity or kdialog is installed: the plug-in opens that chooser, not the framework's that this test drives";

        FakeInput input;
        ASSERT_TRUE (input.isAvailable()) << "the test display has no XTest extension";

        TestSupport::ConfigFolder config;   // the panel opens at 100 %
        ReferenceFolder folder;
        PlayingTransport transport;

        juce::String error;
        auto plugin = PluginHost::load (bundle, rate, blockSize, error);
        ASSERT_NE (plugin, nullptr) << error;
        plugin->setPlayHead (&transport);

        juce::MidiBuffer midi;
        auto runSilentBlock = [&]
        {
            juce::AudioBuffer<float> silence (2, blockSize);
            silence.clear();
            plugin->processBlock (silence, midi);
        };

        if (lv2)
            runSilentBlock();   // an LV2 host's ports settle at its first run

        std::vector<float> before ((size_t) numParameters);

        for (int i = 0; i < numParameters; ++i)
            before[(size_t) i] = (float) heldValue (*plugin, i, lv2);

        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->setTopLeftPosition (40, 40);
        editor->addToDesktop (0);
        editor->setVisible (true);
        editor->toFront (false);

        const auto origin = editor->getScreenPosition();
        const auto bare = barePanelPoint() + origin;
        ASSERT_TRUE (waitForPluginWindowAt (input, *editor, bare.x, bare.y)) << screenSaved();
        const HostEar ear (*plugin);

        // The match's box is told by its top edge, a grey line along its
        // first row; the panel has no such line there.
        const auto box = onScreen (origin, Layout::box);
        const juce::Rectangle<int> boxEdge (box.getX() + 10, box.getY(), 100, 1);
        auto boxShown = [&] { return pixelsNear (screenArea (boxEdge), juce::Colour (0xff8a8a8a)) == boxEdge.getWidth(); };
        ASSERT_LT (pixelsNear (screenArea (boxEdge), juce::Colour (0xff8a8a8a)), boxEdge.getWidth() / 2);

        // The host's window is made the active one, with the pointer over
        // the panel, as a window manager does when the user comes to the
        // host from elsewhere: the plug-in hears of the focus (FocusIn on its
        // window, which the X server sends only when the focus comes from a
        // window that is not the host's ancestor) and keeps its menu open.
        // Without that its menu closes at once (the framework takes the
        // plug-in for a background application).
        const auto hostWindow = input.topLevelWindowAt (bare.x, bare.y);

        // The panel's menu, a window of its own under the pointer: its last
        // entry starts the match. As a person does it: the pointer goes to
        // that entry once the menu stands at its full size, and clicks it
        // once it is drawn there (the part of the menu outside the host's
        // window is at times left undrawn until the highlight redraws it).
        // A menu that closed by itself is opened again, and a click the menu
        // let pass (it ignores clicks in its first quarter second) is made
        // again; each step looks at the screen afresh, a few tenths of a
        // second apart.
        juce::Rectangle<int> menuBounds;
        double lastStep = -1.0e9, lastRightClick = -1.0e9;
        int menusOpened = 0;
        ASSERT_TRUE (TestSupport::waitFor ("the file chooser from the panel's menu", [&]
        {
            if (input.topLevelWindowNamed ("Match to reference") != 0)
                return true;

            const double now = juce::Time::getMillisecondCounterHiRes();

            if (now - lastStep < 300.0)
                return false;

            lastStep = now;
            const auto menu = input.topLevelWindowAt (bare.x + 8, bare.y + 8);

            if (menu == 0 || menu == hostWindow)
            {
                // Not again while the last right click's menu may still come:
                // a second click would land on it.
                if (menuBounds.isEmpty() && now - lastRightClick < 5000.0)
                    return false;

                lastRightClick = now;
                input.moveTo (bare.x, bare.y);
                input.focusNone();
                input.focus (hostWindow);
                input.rightClick (bare.x, bare.y);
                menuBounds = {};
                ++menusOpened;
                return false;
            }

            const auto bounds = input.screenBounds (menu);
            const juce::Point<int> matchEntry (bounds.getCentreX(), bounds.getBottom() - 10);

            if (bounds != menuBounds || bounds.getHeight() < 40)
            {
                menuBounds = bounds;
                input.moveTo (matchEntry.x, matchEntry.y);
                return false;
            }

            if (Screenshot::distinctColours (screenArea (bounds.withTrimmedTop (bounds.getHeight() - 20))) > 3)
            {
                Screenshot::savePng (screenArea (bounds), lv2 ? "host-match-menu-lv2.png" : "host-match-menu-vst3.png");
                input.click (matchEntry.x, matchEntry.y);
            }

            return false;
        }, 60000)) << menusOpened << " menus opened" << screenSaved();

        if (menusOpened > 1)
            std::cout << "the panel's menu was opened " << menusOpened << " times" << std::endl;

        // The file chooser opens in the working folder, where the reference
        // is the only file: once drawn, the list takes the focus with a
        // click, Down picks the file and Return opens it. The keys are
        // pressed again while the chooser stays (the list may still be
        // reading the folder).
        const auto chooserBounds = input.screenBounds (input.topLevelWindowNamed ("Match to reference"));
        double lastPress = 0.0;
        bool drawn = false;
        ASSERT_TRUE (TestSupport::waitFor ("the chooser to open the reference", [&]
        {
            if (input.topLevelWindowNamed ("Match to reference") == 0)
                return true;

            if (! drawn && (drawn = Screenshot::distinctColours (screenArea (chooserBounds)) > 10))
                Screenshot::savePng (screenArea (chooserBounds), lv2 ? "host-match-chooser-lv2.png" : "host-match-chooser-vst3.png");

            if (const double now = juce::Time::getMillisecondCounterHiRes(); drawn && now - lastPress > 500.0)
            {
                lastPress = now;
                input.click (chooserBounds.getCentreX(), chooserBounds.getCentreY());
                input.press (FakeInput::Key::down);
                input.press (FakeInput::Key::returnKey);
            }

            return false;
        })) << screenSaved();

        // The match's box shows over the panel: learning.
        ASSERT_TRUE (TestSupport::waitFor ("the match's box on the panel", boxShown)) << screenSaved();
        const auto fitArea = onScreen (origin, Layout::fitButton, Layout::box);
        const auto fitDisabled = screenArea (fitArea);

        // The host plays the track through the plug-in, faster than real time.
        const auto played = MatchMaterial::material (secondsPlayed, rate, 0.1f, 1);

        for (int start = 0; start < played.getNumSamples(); start += blockSize)
        {
            const int n = juce::jmin (blockSize, played.getNumSamples() - start);
            juce::AudioBuffer<float> block (2, n);

            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, played, c, start, n);

            plugin->processBlock (block, midi);
        }

        // Fit comes alive once ten seconds are learnt and the reference is read.
        ASSERT_TRUE (TestSupport::waitFor ("Fit offered on the panel", [&] { return meanDifference (screenArea (fitArea), fitDisabled) > 3.0; }, 120000)) << screenSaved();
        Screenshot::savePng (screenArea (box), lv2 ? "host-match-learnt-lv2.png" : "host-match-learnt-vst3.png");
        EXPECT_TRUE (ear.heard().empty());
        input.click (fitArea.getCentreX(), fitArea.getCentreY());

        // Fitted: the plot shows the fitted curve; Apply sits where Fit was.
        const auto plot = box.withTrimmedLeft (box.getWidth() - Layout::margin - Layout::plotW).withTrimmedRight (Layout::margin)
                             .withTrimmedTop (Layout::margin + 18).withTrimmedBottom (2 * Layout::margin + Layout::buttonH);
        ASSERT_TRUE (TestSupport::waitFor ("the fitted curve on the panel", [&] { return pixelsNear (screenArea (plot), juce::Colour (0xff60b0f0)) > 50; }, 120000)) << screenSaved();
        Screenshot::savePng (screenArea (box), lv2 ? "host-match-fitted-lv2.png" : "host-match-fitted-vst3.png");
        EXPECT_TRUE (ear.heard().empty()) << "nothing changes before Apply";

        const auto expected = fitOutsideThePlugin (played, folder.reference);
        std::vector<int> moved;

        // An LV2 host's value has been through the port's unit and back.
        auto differs = [lv2] (double a, double b) { return lv2 ? std::abs (a - b) > 1.0e-6 : (float) a != (float) b; };

        for (int i = 0; i < numParameters; ++i)
            if (i != inputGain && i != bypass && differs (expected.settings[i], before[(size_t) i]))
                moved.push_back (i);

        ASSERT_GE (moved.size(), 3u) << "the fit moves a band at least";

        // Apply, clicked again (as a person would) while nothing at all has
        // come to the host a second after the last click and the box still
        // shows: on a busy display a click now and then goes astray.
        const auto applyArea = onScreen (origin, Layout::applyButton, Layout::box);
        input.click (applyArea.getCentreX(), applyArea.getCentreY());
        double lastApply = juce::Time::getMillisecondCounterHiRes();
        int applyClicks = 1;

        // Every moved knob's gesture has ended at the host and its value is
        // there; an LV2 host takes the values into its ports as it runs.
        ASSERT_TRUE (TestSupport::waitFor ("the fitted values at the host", [&]
        {
            if (lv2)
                runSilentBlock();

            if (const double now = juce::Time::getMillisecondCounterHiRes();
                now - lastApply > 1000.0 && ear.heard().empty() && boxShown())
            {
                lastApply = now;
                ++applyClicks;
                input.click (applyArea.getCentreX(), applyArea.getCentreY());
            }

            for (const int i : moved)
            {
                const auto kinds = ear.of (hostParameter (*plugin, i, lv2)->getParameterIndex());

                if (std::find (kinds.begin(), kinds.end(), HostEar::Kind::end) == kinds.end()
                    || differs (heldValue (*plugin, i, lv2), expected.settings[i]))
                    return false;
            }

            return true;
        })) << ear.heard().size() << " changes heard after " << applyClicks << " clicks on Apply" << screenSaved();

        if (applyClicks > 1)
            std::cout << "Apply was clicked " << applyClicks << " times" << std::endl;

        for (int i = 0; i < numParameters; ++i)
        {
            SCOPED_TRACE (entries[i].name);
            const auto hostIndex = hostParameter (*plugin, i, lv2)->getParameterIndex();
            const auto kinds = ear.of (hostIndex);

            if (i == inputGain || i == bypass)
            {
                EXPECT_EQ ((float) heldValue (*plugin, i, lv2), before[(size_t) i]) << "left as it was";
                EXPECT_TRUE (kinds.empty());
                continue;
            }

            // VST3 passes the value as it is; an LV2 port holds it in its own
            // unit, which the host scales back.
            EXPECT_FALSE (differs (heldValue (*plugin, i, lv2), expected.settings[i]))
                << "the host holds " << heldValue (*plugin, i, lv2) << ", the fit gives " << expected.settings[i];

            if (std::find (moved.begin(), moved.end(), i) == moved.end())
            {
                EXPECT_TRUE (kinds.empty()) << "not moved, not touched";
                continue;
            }

            // One gesture, begun before the value came. VST3 hears the value
            // inside it; an LV2 host's port takes the value the UI wrote
            // inside its touch at the host's next run, which may come after
            // the touch ended.
            std::string sequence;

            for (const auto k : kinds)
                sequence += k == HostEar::Kind::begin ? "b" : k == HostEar::Kind::end ? "e" : "v";

            SCOPED_TRACE ("heard " + sequence);
            EXPECT_EQ (std::count (kinds.begin(), kinds.end(), HostEar::Kind::begin), 1);
            EXPECT_EQ (std::count (kinds.begin(), kinds.end(), HostEar::Kind::end), 1);
            EXPECT_GE (std::count (kinds.begin(), kinds.end(), HostEar::Kind::value), 1);
            ASSERT_FALSE (sequence.empty());
            EXPECT_EQ (sequence.front(), 'b');

            if (! lv2)
                EXPECT_EQ (sequence.back(), 'e');
        }

        // The match has ended: the box is gone from the panel.
        EXPECT_TRUE (TestSupport::waitFor ("the match's box gone", [&]
        {
            return pixelsNear (screenArea (boxEdge), juce::Colour (0xff8a8a8a)) < boxEdge.getWidth() / 2;
        })) << screenSaved();

        editor.reset();
        TestSupport::runPendingMessages();
        plugin->setPlayHead (nullptr);
    }
}

TEST (HostMatch, Vst3HostHoldsTheFittedValuesAfterApplyOnThePanel)
{
    matchThroughThePanel (juce::File (LUMARIN_VST3_BUNDLE), false);
}

TEST (HostMatch, Lv2HostHoldsTheFittedValuesAfterApplyOnThePanel)
{
    matchThroughThePanel (juce::File (LUMARIN_LV2_BUNDLE), true);
}
