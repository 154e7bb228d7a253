// The match on the panel: the menu entry, the overlay through learning,
// fitting, Apply and failure (with snapshots at 100 % and 200 %), no focus
// taken, and a panel closed mid-match ending it.

#include "ConfigFolder.h"
#include "MatchFeeding.h"
#include "MessageLoop.h"
#include "PretendScreen.h"
#include "Screenshot.h"
#include "WaitFor.h"

#include <editor/OstrelEqAudioProcessorEditor.h>
#include <dsp/ParameterTable.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    using Stage = MatchSession::Stage;

    struct MatchOverlayTest  : ::testing::Test
    {
        MatchOverlayTest()
        {
            // The sample rate and block size are set before prepareToPlay, so the processor is
            // prepared at the same 48000 Hz and 512-sample blocks that the reference file and the
            // played material use.
            processor.setRateAndBufferSizeDetails (rate, blockSize);
            processor.prepareToPlay (rate, blockSize);
            folder.createDirectory();
            // createEditor hands back a base-class pointer; the dynamic_cast leaves editor null if
            // the panel is some other type, and every test would then fail on its first overlay()
            // call.
            editor.reset (dynamic_cast<OstrelEqAudioProcessorEditor*> (processor.createEditor()));
        }

        ~MatchOverlayTest() override
        {
            // The editor goes first, so the match and overlay it owns stop before the folder
            // holding the reference is removed; runPendingMessages then runs anything the teardown
            // posted to the message loop.
            editor.reset();
            TestSupport::runPendingMessages();
            folder.deleteRecursively();
        }

        /** A reference with less low end than the material the tests play. */
        juce::File reference()
        {
            const auto audio = MatchFeeding::darkerReference (rate);

            const auto f = folder.getChildFile ("mastered reference.wav");
            // JUCE's FileOutputStream writes at the end of an existing file, so an earlier
            // reference is deleted first; otherwise a second call would append to the old audio.
            f.deleteFile();
            juce::WavAudioFormat format;
            // The writer takes ownership of the stream and is destroyed when this method returns,
            // so the stereo, 32-bit file is complete before the caller reads it.
            std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (f), rate, 2, 32, {}, 0));
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
            return f;
        }

        MatchOverlay& overlay()   { return editor->getMatchOverlay(); }

        /** Waits until the overlay shows the stage. */
        ::testing::AssertionResult shows (Stage stage)
        {
            // Each poll refreshes the overlay before it reads the stage, so the overlay has caught
            // up with the stage once this succeeds; the last argument is the time limit passed to
            // waitFor.
            return TestSupport::waitFor ("the overlay at the next stage", [&] { overlay().refresh(); return processor.getMatch().status().stage == stage; }, 120000);
        }

        /** The panel at a zoom with the overlay, saved under the name. */
        juce::Image snapshot (float zoom, const juce::String& name)
        {
            editor->setZoom (zoom);
            overlay().refresh();
            // The snapshot is taken at scale 1, so its size follows the panel's zoom, and at 2.0
            // it is twice as wide as at 1.0.
            const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
            Screenshot::savePng (image, name);
            return image;
        }

        // Room for the panel at 200 %: these tests are about the overlay's
        // drawing, not about fitting the panel to the screen.
        TestSupport::PretendScreen roomyScreen { { 0, 0, 4200, 1000 } };
        TestSupport::ConfigFolder config;
        // createTempFile gives a name that does not yet exist; the constructor turns it into the
        // directory for this test's files.
        juce::File folder = juce::File::createTempFile ("lumarin-overlay");
        OstrelEqAudioProcessor processor;
        std::unique_ptr<OstrelEqAudioProcessorEditor> editor;
    };

    /** The share of pixels in the overlay's area that differ between two pictures. */
    double changedShare (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        // Each pixel in the area counts once. For example, a 100 x 100 area with 6000 differing
        // pixels gives 0.6.
        int changed = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                changed += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

        return (double) changed / (double) (area.getWidth() * area.getHeight());
    }
}

TEST_F (MatchOverlayTest, TheMenuOffersTheMatchAfterTheZooms)
{
    const auto menu = editor->createPanelMenu();
    juce::StringArray items;

    // Only real entries are collected, so the check on the last item ignores trailing separators
    // and section headers.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator && ! it.getItem().isSectionHeader)
            items.add (it.getItem().text);

    ASSERT_FALSE (items.isEmpty());
    EXPECT_EQ (items[items.size() - 1], juce::String (juce::CharPointer_UTF8 ("Match to reference\xe2\x80\xa6")));
    EXPECT_TRUE (items.contains ("100 %"));
}

TEST_F (MatchOverlayTest, LearnsFitsAndAppliesThroughTheOverlayAtEveryZoom)
{
    // The picture before any match is the baseline for measuring how much the overlay covers.
    const auto plain = snapshot (1.0f, "match-none-100.png");
    EXPECT_FALSE (overlay().isVisible());

    auto& match = processor.getMatch();
    match.start ({ reference() }, rate);
    ASSERT_TRUE (TestSupport::waitFor ("the reference read", [&] { return match.status().referenceRead; }));
    // Four seconds of material stay under the ten seconds that Fit needs, so the button must be
    // shown but disabled.
    ASSERT_TRUE (MatchFeeding::play (processor, MatchFeeding::material (4.0, rate, 0.1f, 1), rate));
    overlay().refresh();
    EXPECT_TRUE (overlay().isVisible());
    EXPECT_TRUE (overlay().fitButton().isVisible());
    EXPECT_FALSE (overlay().fitButton().isEnabled()) << "Fit before ten seconds of sound";
    const auto learning = snapshot (1.0f, "match-learning-100.png");
    const auto area = MatchOverlay::panelBounds();
    // More than half of the pixels in the overlay's area must change from the plain panel.
    EXPECT_GT (changedShare (plain, learning, area), 0.5) << "the overlay is drawn over the panel";

    // Eight more seconds bring the total to twelve, which is past the ten-second threshold, so Fit
    // becomes enabled.
    ASSERT_TRUE (MatchFeeding::play (processor, MatchFeeding::material (8.0, rate, 0.1f, 3), rate));
    overlay().refresh();
    EXPECT_TRUE (overlay().fitButton().isEnabled());
    overlay().fitButton().triggerClick();
    ASSERT_TRUE (shows (Stage::fitted));
    overlay().refresh();
    EXPECT_TRUE (overlay().applyButton().isVisible() && overlay().applyButton().isEnabled());
    EXPECT_TRUE (overlay().amountSlider().isVisible());
    EXPECT_FALSE (overlay().fitButton().isVisible());

    snapshot (1.0f, "match-fitted-100.png");
    const auto big = snapshot (2.0f, "match-fitted-200.png");
    EXPECT_EQ (big.getWidth(), 2 * plain.getWidth());

    // Sharp at 200 %: drawn at the screen's pixels, not the 100 % picture
    // doubled, whose 2 x 2 blocks would all be of one colour.
    {
        int detailed = 0, blocks = 0;

        // The loop steps by two over the doubled area and compares each block's top-left pixel
        // with its three neighbours. A plain upscale would leave every block uniform and give a
        // share of 0.
        for (int y = 2 * area.getY(); y < 2 * area.getBottom(); y += 2)
            for (int x = 2 * area.getX(); x < 2 * area.getRight(); x += 2, ++blocks)
            {
                const auto c = big.getPixelAt (x, y);
                detailed += big.getPixelAt (x + 1, y) != c || big.getPixelAt (x, y + 1) != c || big.getPixelAt (x + 1, y + 1) != c ? 1 : 0;
            }

        EXPECT_GT ((double) detailed / blocks, 0.03) << detailed << " of " << blocks << " blocks show detail";
    }

    // Nothing has moved yet; Apply moves the knobs and closes the overlay.
    editor->setZoom (1.0f);
    // The fitted settings are copied while the stage still holds a result, because Apply returns
    // the match to idle.
    const auto fitted = *match.status().result;
    // Low gain still at its default shows that fitting alone moved no parameter.
    EXPECT_EQ (processor.getParameters()[ParameterTable::lowGain]->getValue(), (float) ParameterTable::entries[ParameterTable::lowGain].defaultValue);
    overlay().applyButton().triggerClick();
    ASSERT_TRUE (shows (Stage::idle));
    overlay().refresh();
    EXPECT_FALSE (overlay().isVisible());

    // Input gain and bypass are left out of the comparison with the fitted settings.
    for (int i = 0; i < ParameterTable::numParameters; ++i)
        if (i != ParameterTable::inputGain && i != ParameterTable::bypass)
            EXPECT_EQ (processor.getParameters()[i]->getValue(), (float) fitted.settings[i]) << ParameterTable::entries[i].name;

    // Nothing in the overlay took the keyboard.
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);
    EXPECT_FALSE (overlay().getWantsKeyboardFocus() || overlay().applyButton().getWantsKeyboardFocus()
                  || overlay().amountSlider().getWantsKeyboardFocus());
}

TEST_F (MatchOverlayTest, AFailureIsShownAndClosesWithNothingChanged)
{
    // A text file with a .wav name cannot be read as audio, so the match goes to the failed stage.
    const auto notAudio = folder.getChildFile ("notes.wav");
    notAudio.replaceWithText ("not audio");
    processor.getMatch().start ({ notAudio }, rate);
    ASSERT_TRUE (shows (Stage::failed));
    overlay().refresh();
    EXPECT_EQ (overlay().cancelButton().getButtonText(), "Close");
    snapshot (1.0f, "match-failed-100.png");
    snapshot (2.0f, "match-failed-200.png");

    overlay().cancelButton().triggerClick();
    ASSERT_TRUE (shows (Stage::idle));
    overlay().refresh();
    EXPECT_FALSE (overlay().isVisible());

    // Every parameter is still at its table default, so a failure followed by Close changed
    // nothing.
    for (int i = 0; i < ParameterTable::numParameters; ++i)
        EXPECT_EQ (processor.getParameters()[i]->getValue(), (float) ParameterTable::entries[i].defaultValue);
}

TEST_F (MatchOverlayTest, ClosingThePanelEndsTheMatch)
{
    processor.getMatch().start ({ reference() }, rate);
    ASSERT_TRUE (MatchFeeding::play (processor, MatchFeeding::material (2.0, rate, 0.1f, 1), rate));
    editor.reset();   // joins the match's thread
    EXPECT_EQ (processor.getMatch().status().stage, Stage::idle);

    // Learning no more: the audio thread queues nothing.
    ASSERT_TRUE (MatchFeeding::play (processor, MatchFeeding::material (1.0, rate, 0.1f, 1), rate));
    EXPECT_EQ (processor.getMatch().framesWaiting(), 0);
}
