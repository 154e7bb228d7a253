// The plug-in's match as the processor runs it: learning counts sound only
// (not silence, not a stopped transport), Fit comes after ten seconds, the
// sound and the saved state stay as they were until Apply, Apply goes
// through each parameter's object in a gesture, Cancel changes nothing, and
// bad input ends the match with a message and nothing applied.

#include "MatchFeeding.h"
#include "MessageLoop.h"
#include "WaitFor.h"

#include <dsp/ParameterTable.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
    // Every WAV written here, and every prepareToPlay in the fixture, uses this rate; the
    // "sample-rate change" case departs from it by preparing at 44100.
    constexpr double rate = 48000.0;
    // This is the size passed to prepareToPlay and the step of the hand-run loop in the
    // sound-and-state test.
    constexpr int blockSize = 512;
    using Stage = MatchSession::Stage;

    /** A temporary folder with WAV files written through the framework (32-bit float). */
    struct Files
    {
        // createTempFile only picks an unused path, so the constructor turns that path into a
        // folder. The destructor removes it with everything written into it, so each test leaves
        // nothing behind.
        Files()   { folder.createDirectory(); }
        ~Files()  { folder.deleteRecursively(); }

        // The file is written under `folder` with the buffer's channel count. The rate defaults to
        // the fixture's 48 kHz, so a reference matches the processor unless a caller passes
        // another rate.
        juce::File wav (const juce::String& name, const juce::AudioBuffer<float>& audio, double sampleRate = rate)
        {
            const auto f = folder.getChildFile (name);
            // The Apply test calls learnAndFit twice, and each call writes "reference.wav" again,
            // so the old file must go first.
            f.deleteFile();   // a stream on an existing file appends
            juce::WavAudioFormat format;
            // The writer is destroyed when wav returns, which closes the file before its path is
            // handed to a match.
            std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (f), sampleRate,
                                                                                     (unsigned) audio.getNumChannels(), 32, {}, 0));
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
            return f;
        }

        // This gives the "no audio" case a file with a .wav name whose bytes are text, so reading
        // it fails with "Cannot read notes.wav".
        juce::File text (const juce::String& name)
        {
            const auto f = folder.getChildFile (name);
            f.replaceWithText ("this is not audio");
            return f;
        }

        // Members are initialised before the constructor body runs, so the path is set by the time
        // createDirectory is called.
        juce::File folder = juce::File::createTempFile ("lumarin-match");
    };

    /** A host's transport, playing or stopped. */
    struct Transport  : juce::AudioPlayHead
    {
        // Only the playing flag is filled in. The learning test expects no seconds learnt while
        // this reports stopped, even though sound is being fed.
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (playing);
            return info;
        }

        // This starts as true, so a play head that is set but never touched counts as a playing
        // transport.
        bool playing = true;
    };

    /** Counts gestures and values a host hears. */
    struct HostEar  : juce::AudioProcessorListener
    {
        // Only the last value per index is kept. An empty map means no parameter change reached
        // this listener.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override   { values[index] = value; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        // Gesture begins and ends are counted per index. The Apply test expects exactly one of
        // each for every parameter the host heard move.
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override    { ++begun[index]; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override      { ++ended[index]; }

        std::map<int, float> values;
        // std::map::operator[] inserts a zero when an index is read, so an untouched parameter
        // reads as 0 begins.
        std::map<int, int> begun, ended;
    };

    struct MatchSessionTest  : ::testing::Test
    {
        // The processor is prepared before any test body starts a match, so learning sees a known
        // rate and block size.
        MatchSessionTest()
        {
            processor.setRateAndBufferSizeDetails (rate, blockSize);
            processor.prepareToPlay (rate, blockSize);
        }

        /** A reference with less low end than the source material. */
        juce::File reference()
        {
            const auto audio = MatchFeeding::darkerReference (rate);

            // The reference keeps the name "reference.wav"; the learning test checks the match
            // reports exactly this name.
            return files.wav ("reference.wav", audio);
        }

        MatchSession::Status waitForStage (Stage stage)
        {
            auto& match = processor.getMatch();
            // A miss is recorded with EXPECT, not ASSERT. The current status is returned either
            // way, and the caller goes on with whatever stage it holds.
            EXPECT_TRUE (TestSupport::waitFor ("the match's next stage", [&] { return match.status().stage == stage; }, 120000));
            return match.status();
        }

        /** Learns 12 s of the material and fits. */
        MatchSession::Status learnAndFit()
        {
            auto& match = processor.getMatch();
            // Twelve seconds are fed, above the ten that Fit needs. fit(1.0) is called only once
            // Fit is offered, and the function returns when the fitted stage arrives.
            match.start ({ reference() }, rate);
            EXPECT_TRUE (MatchFeeding::play (processor, MatchFeeding::material (12.0, rate, 0.1f, 1), rate, blockSize));
            EXPECT_TRUE (TestSupport::waitFor ("Fit to be offered", [&] { return match.status().canFit(); }));
            match.fit (1.0);
            return waitForStage (Stage::fitted);
        }

        juce::MemoryBlock state()
        {
            // The state is compared byte for byte, so any change at all to what the processor
            // saves fails the comparison.
            juce::MemoryBlock m;
            processor.getStateInformation (m);
            return m;
        }

        // Members are destroyed in reverse order, so the processor and its match go before the
        // folder holding the reference is deleted.
        Files files;
        OstrelEqAudioProcessor processor;
    };
}

TEST_F (MatchSessionTest, LearnsSecondsOfSoundNotSilenceNorAStoppedTransport)
{
    auto& match = processor.getMatch();
    match.start ({ reference() }, rate);
    // Feeding begins only after the reference has been read.
    ASSERT_TRUE (TestSupport::waitFor ("the reference read", [&] { return match.status().referenceRead; }));

    // Silence and a stopped transport add nothing.
    juce::AudioBuffer<float> silence (2, (int) (3 * rate));
    // The buffer is cleared so the three seconds are true silence.
    silence.clear();
    ASSERT_TRUE (MatchFeeding::play (processor, silence, rate));
    Transport transport;
    transport.playing = false;
    processor.setPlayHead (&transport);
    ASSERT_TRUE (MatchFeeding::play (processor, MatchFeeding::material (3.0, rate, 0.1f, 1), rate));
    // Exactly zero is expected: neither the silence nor the three seconds under a stopped
    // transport may add anything.
    EXPECT_EQ (match.status().secondsLearnt, 0.0);
    EXPECT_FALSE (match.status().canFit());

    // Playing, sound counts; Fit comes at ten seconds.
    transport.playing = true;
    // Six seconds while playing give about 6 learnt; five more give about 11. That passes ten, so
    // Fit is offered only after the second feed.
    ASSERT_TRUE (MatchFeeding::play (processor, MatchFeeding::material (6.0, rate, 0.1f, 1), rate));
    EXPECT_NEAR (match.status().secondsLearnt, 6.0, 0.5);
    EXPECT_FALSE (match.status().canFit());
    ASSERT_TRUE (MatchFeeding::play (processor, MatchFeeding::material (5.0, rate, 0.1f, 3), rate));
    EXPECT_NEAR (match.status().secondsLearnt, 11.0, 0.5);
    EXPECT_TRUE (match.status().canFit());
    EXPECT_EQ (match.status().referenceName, "reference.wav");
    // None of the frames fed to the learner were lost on the way.
    EXPECT_EQ (match.framesDropped(), 0);
    // The play head is cleared before `transport`, a local, goes out of scope, so the processor
    // never keeps a pointer to it.
    processor.setPlayHead (nullptr);
}

TEST_F (MatchSessionTest, TheSoundAndTheStateStayAsTheyWereUntilApply)
{
    const auto stateBefore = state();
    const auto music = MatchFeeding::material (12.0, rate, 0.1f, 1);

    // The same audio through a processor that does not match.
    OstrelEqAudioProcessor plain;
    plain.setRandomSeed (7);
    plain.prepareToPlay (rate, blockSize);
    // Both processors get the same seed, so their colouring matches and any sample difference
    // comes from the match.
    processor.setRandomSeed (7);

    juce::MidiBuffer midi;
    // Two copies of the material are made and each is processed in place, one per processor.
    auto viaMatching = music, viaPlain = music;
    processor.getMatch().start ({ reference() }, rate);

    for (int start = 0; start < music.getNumSamples(); start += blockSize)
    {
        // Each block is a view into the copy, so processing writes straight back into it. The
        // block after a final partial block gets the same shortened length on both sides.
        juce::AudioBuffer<float> a (viaMatching.getArrayOfWritePointers(), 2, start, juce::jmin (blockSize, music.getNumSamples() - start));
        juce::AudioBuffer<float> b (viaPlain.getArrayOfWritePointers(), 2, start, a.getNumSamples());
        processor.processBlock (a, midi);
        plain.processBlock (b, midi);

        // Block starts are multiples of 512, so exactly one per second of audio has a remainder
        // under 48000 below 512: for example start 0 and start 48128 (remainder 128). At those
        // points the test waits for the match's queue to catch up.
        if (start % (int) rate < blockSize)
            ASSERT_TRUE (TestSupport::waitFor ("the queue drained", [&] { return MatchFeeding::caughtUp (processor); }));
    }

    // The comparison is bit exact, not within a tolerance.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < music.getNumSamples(); ++i)
            ASSERT_EQ (viaMatching.getSample (c, i), viaPlain.getSample (c, i)) << "sample " << i;

    processor.getMatch().fit (1.0);
    const auto fitted = waitForStage (Stage::fitted);
    ASSERT_TRUE (fitted.result.has_value());
    EXPECT_LT (fitted.result->errorAfterDb, fitted.result->errorBeforeDb);

    // After a fit, every parameter must still hold its default as the host's 32-bit value: a fit
    // alone moves no knob.
    for (int i = 0; i < ParameterTable::numParameters; ++i)
        EXPECT_EQ (processor.getParameters()[i]->getValue(), (float) ParameterTable::entries[i].defaultValue);

    // Neither learning nor a waiting result reaches the saved state.
    EXPECT_EQ (state(), stateBefore);
}

TEST_F (MatchSessionTest, ApplyMovesEachChangedKnobInAGestureAndCancelChangesNothing)
{
    HostEar ear;
    processor.addListener (&ear);
    processor.setParameterByName ("Outgain", 0.6f);

    // Cancel after a fit: nothing reaches the values or the host.
    learnAndFit();
    const auto before = state();
    processor.getMatch().cancel();
    EXPECT_EQ (processor.getMatch().status().stage, Stage::idle);
    // With the result cancelled there is nothing to apply, so applyMatch must report false.
    EXPECT_FALSE (processor.applyMatch());
    EXPECT_EQ (state(), before);
    EXPECT_TRUE (ear.values.empty());

    // Apply: every value the fit changed, each in a gesture of its own.
    const auto fitted = learnAndFit();
    ASSERT_TRUE (processor.applyMatch());
    EXPECT_EQ (processor.getMatch().status().stage, Stage::idle);
    int moved = 0;

    for (int i = 0; i < ParameterTable::numParameters; ++i)
    {
        SCOPED_TRACE (ParameterTable::entries[i].name);
        // The input gain keeps the 0.6 set above, and bypass stays at 0. Every other parameter
        // takes the fit's setting, narrowed to float.
        const bool kept = i == ParameterTable::inputGain || i == ParameterTable::bypass;
        const auto expected = kept ? (i == ParameterTable::inputGain ? 0.6f : 0.0f) : (float) fitted.result->settings[i];
        EXPECT_EQ (processor.getParameters()[i]->getValue(), expected);

        // A parameter the host heard must carry the expected value and exactly one begin and one
        // end. One it never heard must have had no gesture begun.
        if (ear.values.count (i) != 0)
        {
            ++moved;
            EXPECT_EQ (ear.values[i], expected);
            EXPECT_EQ (ear.begun[i], 1);
            EXPECT_EQ (ear.ended[i], 1);
        }
        else
        {
            EXPECT_EQ (ear.begun[i], 0);
        }
    }

    // Apply must have moved more than two parameters, so the gesture checks above cover several
    // knobs.
    EXPECT_GT (moved, 2);
    processor.removeListener (&ear);
}

TEST_F (MatchSessionTest, BadInputEndsTheMatchWithAMessageAndNothingApplied)
{
    struct Case
    {
        const char* what;
        std::function<juce::Array<juce::File> (MatchSessionTest&)> references;
        std::function<void (MatchSessionTest&)> duringLearning;
        const char* message;
    };

    // Each case pairs what the match is given with the text the failure message must contain.
    // "short.wav has only" is matched as a prefix of the full message.
    const Case cases[] =
    {
        { "no audio", [] (auto& t) { return juce::Array<juce::File> { t.files.text ("notes.wav") }; }, {}, "Cannot read notes.wav" },
        { "missing", [] (auto& t) { return juce::Array<juce::File> { t.files.folder.getChildFile ("gone.wav") }; }, {}, "Cannot read gone.wav" },
        { "silent", [] (auto& t) { juce::AudioBuffer<float> s (2, (int) (12 * rate)); s.clear(); return juce::Array<juce::File> { t.files.wav ("quiet.wav", s) }; },
          {}, "quiet.wav has no sound above -60 dBFS" },
        { "too short", [] (auto& t) { return juce::Array<juce::File> { t.files.wav ("short.wav", MatchFeeding::material (4.0, rate, 0.2f, 5)) }; },
          {}, "short.wav has only" },
        { "host bypass", [] (auto& t) { return juce::Array<juce::File> { t.reference() }; },
          [] (auto& t) { juce::AudioBuffer<float> b (2, blockSize); b.clear(); juce::MidiBuffer m; t.processor.processBlockBypassed (b, m); },
          "bypassed while learning" },
        { "sample-rate change", [] (auto& t) { return juce::Array<juce::File> { t.reference() }; },
          [] (auto& t) { t.processor.prepareToPlay (44100.0, blockSize); }, "sample rate changed" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case is re-prepared at 48 kHz, whatever rate the case before it left.
        processor.prepareToPlay (rate, blockSize);
        const auto before = state();
        auto& match = processor.getMatch();
        match.start (c.references (*this), rate);
        // Two seconds of material are fed first, so the failure comes with a match already
        // learning.
        ASSERT_TRUE (MatchFeeding::play (processor, MatchFeeding::material (2.0, rate, 0.1f, 1), rate));

        if (c.duringLearning)
            c.duringLearning (*this);

        const auto failed = waitForStage (Stage::failed);
        EXPECT_TRUE (failed.message.contains (c.message)) << failed.message;
        EXPECT_FALSE (failed.canFit());
        // A fit is refused in the failed stage. The stage stays failed, nothing can be applied,
        // and the saved state is unchanged.
        match.fit (1.0);   // refused
        EXPECT_FALSE (processor.applyMatch());
        EXPECT_EQ (match.status().stage, Stage::failed);
        EXPECT_EQ (state(), before);
        // Cancelling clears the failed match so the next case can start a new one.
        match.cancel();
    }
}

TEST_F (MatchSessionTest, TwoInstancesLearnAtOnceEachItsOwnInput)
{
    OstrelEqAudioProcessor other;
    other.setRateAndBufferSizeDetails (rate, blockSize);
    other.prepareToPlay (rate, blockSize);
    const auto ref = reference();
    // Both instances read the same reference file, each in its own match.
    processor.getMatch().start ({ ref }, rate);
    other.getMatch().start ({ ref }, rate);

    // One plays loud material, the other the same at a tenth of the level
    // and twice as long: both learn, each its own.
    ASSERT_TRUE (MatchFeeding::play (processor, MatchFeeding::material (11.0, rate, 0.1f, 1), rate));
    ASSERT_TRUE (MatchFeeding::play (other, MatchFeeding::material (15.0, rate, 0.1f, 1), rate));
    // Each instance reports only the seconds it was fed, 11 and 15, so neither learns from the
    // other's input.
    EXPECT_NEAR (processor.getMatch().status().secondsLearnt, 11.0, 0.5);
    EXPECT_NEAR (other.getMatch().status().secondsLearnt, 15.0, 0.5);

    processor.getMatch().fit (1.0);
    other.getMatch().fit (1.0);
    const auto a = waitForStage (Stage::fitted);
    // waitForStage only watches the fixture's processor, so the second instance is polled here on
    // its own.
    ASSERT_TRUE (TestSupport::waitFor ("the other fit", [&] { return other.getMatch().status().stage == Stage::fitted; }, 120000));
    EXPECT_LT (a.result->errorAfterDb, a.result->errorBeforeDb);
    EXPECT_LT (other.getMatch().status().result->errorAfterDb, other.getMatch().status().result->errorBeforeDb);
}

TEST_F (MatchSessionTest, RemovingThePluginWhileItLearnsOrFitsJoinsTheThread)
{
    for (const bool fitting : { false, true })
    {
        auto doomed = std::make_unique<OstrelEqAudioProcessor>();
        doomed->setRateAndBufferSizeDetails (rate, blockSize);
        doomed->prepareToPlay (rate, blockSize);
        doomed->getMatch().start ({ reference() }, rate);
        // Without fitting, one second is fed and the match is still learning. With fitting, eleven
        // seconds are fed, enough for Fit, then fit(0.5) starts before the instance is destroyed.
        ASSERT_TRUE (MatchFeeding::play (*doomed, MatchFeeding::material (fitting ? 11.0 : 1.0, rate, 0.1f, 1), rate));

        if (fitting)
        {
            ASSERT_TRUE (TestSupport::waitFor ("Fit to be offered", [&] { return doomed->getMatch().status().canFit(); })) << doomed->getMatch().status().message;
            doomed->getMatch().fit (0.5);
        }

        doomed.reset();   // joins the match's thread; a crash or a hang fails here
    }

    SUCCEED();
}

TEST_F (MatchSessionTest, CancellingDuringTheFitLeavesNothingAndTheNextMatchFits)
{
    auto& match = processor.getMatch();
    match.start ({ reference() }, rate);
    ASSERT_TRUE (MatchFeeding::play (processor, MatchFeeding::material (12.0, rate, 0.1f, 1), rate, blockSize));
    ASSERT_TRUE (TestSupport::waitFor ("Fit to be offered", [&] { return match.status().canFit(); }));
    const auto before = state();

    match.fit (1.0);
    // The fit takes seconds; a very busy machine may let it end first, and
    // the cancel must leave the same either way.
    ASSERT_TRUE (TestSupport::waitFor ("the fit under way", [&] { const auto s = match.status().stage; return s == Stage::fitting || s == Stage::fitted; }));
    match.cancel();   // the fit stops at its next trial; the thread is joined

    // After the cancel there is no stage, no result and no active match, and the saved state is
    // what it was before the fit.
    EXPECT_EQ (match.status().stage, Stage::idle);
    EXPECT_FALSE (match.status().result.has_value());
    EXPECT_FALSE (match.isActive());
    EXPECT_EQ (state(), before);

    // Nothing of the stop stays behind: the next match fits to its end.
    const auto again = learnAndFit();
    ASSERT_TRUE (again.result.has_value());
    EXPECT_LT (again.result->errorAfterDb, again.result->errorBeforeDb);
}

TEST_F (MatchSessionTest, AnotherAmountRefitsTheSameLearntAudio)
{
    const auto full = learnAndFit();
    ASSERT_TRUE (full.result.has_value());
    auto& match = processor.getMatch();

    for (const double amount : { 0.5, 0.0 })
    {
        SCOPED_TRACE (amount);
        match.fit (amount);
        // The wait needs both the fitted stage and the new amount, so the status of the earlier
        // fit is not taken for the refit.
        ASSERT_TRUE (TestSupport::waitFor ("the refit", [&] { const auto s = match.status(); return s.stage == Stage::fitted && s.amount == amount; }, 120000));
        const auto part = match.status();

        // The target is the full one scaled, on the same points; no more was learnt.
        ASSERT_EQ (part.result->curves.target.size(), full.result->curves.target.size());
        for (size_t i = 0; i < part.result->curves.target.size(); ++i)
            EXPECT_NEAR (part.result->curves.target[i], amount * full.result->curves.target[i], 1e-9);

        // No audio is fed between the fits, so the seconds learnt and the error before fitting
        // must be identical.
        EXPECT_EQ (part.secondsLearnt, full.secondsLearnt);
        EXPECT_EQ (part.result->errorBeforeDb, full.result->errorBeforeDb);
    }

    // No correction at all: every knob stays at its default.
    EXPECT_EQ ((float) match.status().result->settings[ParameterTable::lowGain], (float) ParameterTable::entries[ParameterTable::lowGain].defaultValue);
}
