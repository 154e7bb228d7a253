// Threads fighting over one processor, as in a host: the audio thread runs
// blocks of changing sizes with host automation before some of them, while
// the message thread edits by name and by index, selects programs, saves and
// restores state and opens and closes the editor. Bounded in time
// (LUMARIN_STRESS_SECONDS, default 3). Built with LUMARIN_CHECK_EXCHANGE (the
// sanitizer builds), every coefficient set the callback takes is checked for
// tearing and the set in use at the end is compared with a fresh design.
// A match, too, learns from the audio thread while the message thread
// starts, fits, applies and cancels it.

#include "HostAutomation.h"
#include "MessageLoop.h"
#include "WaitFor.h"

#include <engine/CoefficientDesign.h>
#include <processor/OstrelEqAudioProcessor.h>
#include <processor/SavedState.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <random>
#include <thread>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int maxBlock = 1024;

    /** Values the test writes are whole multiples of 1/1024: exact as float,
        as double and as short decimal text, so a saved state gives back the
        very numbers the store holds. Switches get exactly 0 or 1. */
    float exactValue (std::mt19937& r, int index)
    {
        if (index >= ParameterTable::bypass && index <= ParameterTable::hfIn && r() % 4 != 0)
            return (float) (r() % 2);

        return (float) (r() % 1025) / 1024.0f;
    }

    /** Host automation as the framework's VST3 wrapper delivers it on the
        audio thread: through the processor's parameter object. */
    void automate (OstrelEqAudioProcessor& p, int index, float value)
    {
        TestSupport::deliverAutomation (*p.getParameters()[index], value);
    }

    /** A state blob with every value drawn afresh and a random program. */
    juce::MemoryBlock randomState (std::mt19937& r)
    {
        ParameterValues values;

        for (int i = 0; i < ParameterTable::numParameters; ++i)
            values[i] = exactValue (r, i);

        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (*SavedState::createElement (values, (int) (r() % 10)), blob);
        return blob;
    }

    /** The stored values as the saved state writes them, read back with a
        correctly rounded parser. */
    ParameterValues storedValues (OstrelEqAudioProcessor& p)
    {
        juce::MemoryBlock blob;
        p.getStateInformation (blob);
        auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());

        ParameterValues values;

        for (int i = 0; i < ParameterTable::numParameters; ++i)
            values[i] = std::strtod (xml->getStringAttribute (ParameterTable::entries[i].name).toRawUTF8(), nullptr);

        return values;
    }

    double stressSeconds()
    {
        const char* text = std::getenv ("LUMARIN_STRESS_SECONDS");
        return text != nullptr ? std::atof (text) : 3.0;
    }

   #if LUMARIN_CHECK_EXCHANGE
    ChainSettings lastSetTaken;   // written only on the thread that processes

    void rememberSetTaken (const ChainSettings& s)  { lastSetTaken = s; }
   #endif

    void expectSameSettings (const ChainSettings& actual, const ChainSettings& expected)
    {
        for (int s = 0; s < numSections; ++s)
            EXPECT_EQ (actual.sections[s], expected.sections[s]) << "section " << s;

        EXPECT_EQ (actual.inputGain, expected.inputGain);
        EXPECT_EQ (actual.allpassCoefficient, expected.allpassCoefficient);

        for (int s = 0; s < numSections; ++s)
            EXPECT_EQ (actual.isSectionOn (s), expected.isSectionOn (s)) << "section " << s;

        EXPECT_EQ (actual.bypassed, expected.bypassed);
    }
}

TEST (ConcurrencyStress, AudioThreadAndMessageThreadNeverCorruptEachOther)
{
    OstrelEqAudioProcessor processor;
    processor.prepareToPlay (rate, maxBlock);
    ASSERT_EQ (processor.getParameters().size(), ParameterTable::numParameters);

   #if LUMARIN_CHECK_EXCHANGE
    ExchangeCheck::onFetch = rememberSetTaken;
    const auto tornBefore = ExchangeCheck::tornSets.load();
    const auto takenBefore = ExchangeCheck::setsTaken.load();
   #endif

    std::atomic<bool> stop { false };
    std::atomic<long> blocks { 0 }, automations { 0 }, nonFinite { 0 };

    std::thread audio ([&]
    {
        std::mt19937 r (11);
        juce::AudioBuffer<float> buffer (2, maxBlock);
        juce::MidiBuffer midi;
        long ownBlocks = 0, ownAutomations = 0, ownNonFinite = 0;

        while (! stop.load (std::memory_order_relaxed))
        {
            if (r() % 3 == 0)
                for (int n = 1 + (int) (r() % 3); --n >= 0; ++ownAutomations)
                {
                    const int index = (int) (r() % ParameterTable::numParameters);
                    automate (processor, index, exactValue (r, index));
                }

            const int size = r() % 16 == 0 ? 1 + (int) (r() % 4) : 1 + (int) (r() % maxBlock);
            buffer.setSize (2, size, false, false, true);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < size; ++i)
                    buffer.setSample (c, i, (float) ((int) (r() % 2001) - 1000) / 1000.0f);

            processor.processBlock (buffer, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < size; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        ++ownNonFinite;

            ++ownBlocks;
        }

        blocks = ownBlocks;
        automations = ownAutomations;
        nonFinite = ownNonFinite;
    });

    // The message thread: this test's own thread, as for a host's editor.
    std::mt19937 r (12);
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    long byName = 0, byIndex = 0, programs = 0, saves = 0, restores = 0, editors = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (stressSeconds());

    while (std::chrono::steady_clock::now() < end)
    {
        for (int n = 0; n < 20; ++n)
        {
            const int index = (int) (r() % ParameterTable::numParameters);

            switch (r() % 8)
            {
                case 0:  processor.setParameterByName (ParameterTable::entries[index].name, exactValue (r, index)); ++byName; break;
                case 1:  processor.getParameters()[index]->setValueNotifyingHost (exactValue (r, index)); ++byIndex; break;
                case 2:  processor.setCurrentProgram ((int) (r() % 10)); ++programs; break;
                case 3:
                {
                    juce::MemoryBlock saved;
                    processor.getStateInformation (saved);
                    ++saves;

                    const auto blob = r() % 2 == 0 ? saved : randomState (r);
                    processor.setStateInformation (blob.getData(), (int) blob.getSize());
                    ++restores;
                    break;
                }
                default: processor.setParameter (index, exactValue (r, index)); ++byIndex; break;
            }
        }

        if (r() % 8 == 0)
        {
            if (editor == nullptr)
                editor.reset (processor.createEditorIfNeeded());
            else
                editor.reset();

            ++editors;
        }

        // Deliver the change broadcasts: an open editor rereads every value.
        TestSupport::runPendingMessages();
    }

    stop = true;
    audio.join();
    editor.reset();

    // One more block takes over whatever was published last.
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    const auto expected = designChain (storedValues (processor), (float) rate);

   #if LUMARIN_CHECK_EXCHANGE
    ExchangeCheck::onFetch = nullptr;
    EXPECT_EQ (ExchangeCheck::tornSets.load() - tornBefore, 0u);
    const auto taken = ExchangeCheck::setsTaken.load() - takenBefore;
    EXPECT_GT (taken, 1u);

    SCOPED_TRACE ("coefficient set in use by the callback");
    expectSameSettings (lastSetTaken, expected);
   #else
    SCOPED_TRACE ("newest published coefficient set");
    expectSameSettings (processor.getLatestSettings(), expected);
   #endif

    EXPECT_EQ (nonFinite.load(), 0);
    EXPECT_GT (blocks.load(), 10);

    std::cout << "stress: " << stressSeconds() << " s, " << blocks << " blocks, " << automations
              << " automations on the audio thread; message thread: " << byName << " by name, "
              << byIndex << " by index, " << programs << " programs, " << saves << " saves, "
              << restores << " restores, " << editors << " editor opens/closes"
             #if LUMARIN_CHECK_EXCHANGE
              << "; " << taken << " coefficient sets taken and verified"
             #endif
              << std::endl;
}

//==============================================================================
namespace
{
    /** A value that tells which program and parameter it belongs to. */
    double marker (int program, int index)
    {
        return (double) (program * ParameterTable::numParameters + index + 1) / 1024.0;
    }
}

// A host may select programs on two threads at once (the VST3 program-change
// parameter on the audio thread, its program list on the message thread).
// Every program starts with values that name it; however the switches
// interleave, each program keeps exactly its own values, and no saved state
// mixes two programs.
TEST (ConcurrencyStress, ProgramSwitchesOnTwoThreadsKeepEveryProgramWhole)
{
    OstrelEqAudioProcessor processor;
    processor.prepareToPlay (rate, maxBlock);

    for (int p = 0; p < 10; ++p)
    {
        processor.setCurrentProgram (p);

        for (int i = 0; i < ParameterTable::numParameters; ++i)
            processor.setParameter (i, (float) marker (p, i));
    }

    constexpr int switchesPerThread = 20000;
    std::atomic<long> mixedStates { 0 }, saves { 0 };

    const auto switcher = [&] (unsigned seed, bool alsoSaves)
    {
        std::mt19937 r (seed);

        for (int n = 0; n < switchesPerThread; ++n)
        {
            processor.setCurrentProgram ((int) (r() % 10));

            if (alsoSaves && n % 16 == 0)
            {
                juce::MemoryBlock blob;
                processor.getStateInformation (blob);
                const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
                const int program = xml->getIntAttribute ("current_program");

                for (int i = 0; i < ParameterTable::numParameters; ++i)
                    if (std::strtod (xml->getStringAttribute (ParameterTable::entries[i].name).toRawUTF8(), nullptr)
                            != marker (program, i))
                    {
                        ++mixedStates;
                        break;
                    }

                ++saves;
            }
        }
    };

    std::thread audio (switcher, 21u, false);
    switcher (22u, true);
    audio.join();

    EXPECT_EQ (mixedStates.load(), 0) << "of " << saves.load() << " saved states";

    for (int p = 0; p < 10; ++p)
    {
        processor.setCurrentProgram (p);

        for (int i = 0; i < ParameterTable::numParameters; ++i)
            ASSERT_EQ (processor.getParameter (i), (float) marker (p, i)) << "program " << p << ", parameter " << i;
    }
}

TEST (ConcurrencyStress, AMatchStartedFittedAndCancelledWhileTheAudioThreadLearns)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    OstrelEqAudioProcessor processor;
    processor.prepareToPlay (rate, block);

    // A reference the match's thread reads while everything else goes on.
    const auto reference = juce::File::createTempFile ("lumarin-stress-reference.wav");
    {
        juce::AudioBuffer<float> noise (2, (int) rate * 11);
        juce::Random random (3);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < noise.getNumSamples(); ++i)
                noise.setSample (c, i, random.nextFloat() * 0.5f - 0.25f);

        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (reference), rate, 2, 32, {}, 0));
        writer->writeFromAudioSampleBuffer (noise, 0, noise.getNumSamples());
    }

    std::atomic<bool> running { true };
    std::atomic<long> blocks { 0 };
    std::atomic<bool> bypassNowAndThen { false };

    // The audio thread: noise, block after block, now and then the host's
    // bypass (which ends learning) where the round allows it.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        juce::Random random (4);

        while (running.load())
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i)
                    buffer.setSample (c, i, random.nextFloat() * 0.5f - 0.25f);

            if (blocks.fetch_add (1) % 20000 == 19999 && bypassNowAndThen.load())
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);
        }
    });

    // The message thread: start, poll, fit, apply or cancel, again and again.
    auto& match = processor.getMatch();
    std::mt19937 random (9);
    int fitted = 0;

    for (int round = 0; round < 4; ++round)
    {
        match.start ({ reference }, rate);
        // The first round waits for a fit (however slow the build) and
        // applies it; the others end, or are restarted, at a random moment.
        const bool toTheEnd = round == 0;
        bypassNowAndThen.store (! toTheEnd);
        const int looks = toTheEnd ? std::numeric_limits<int>::max() : 100 + (int) (random() % 300);
        int looked = 0;
        bool ended = false;

        // One look as the panel's timer takes it: fit when offered, count a
        // fitted match, and say when this round is over.
        auto look = [&]
        {
            const auto s = match.status();

            if (s.canFit())
                match.fit ((double) (random() % 101) / 100.0);

            if (s.stage == MatchSession::Stage::fitted)
            {
                ++fitted;

                if (toTheEnd)
                {
                    EXPECT_TRUE (processor.applyMatch());
                    ended = true;
                }
                else if (looked % 7 == 0)
                {
                    match.fit ((double) (random() % 101) / 100.0);
                }
            }

            if (toTheEnd && s.stage == MatchSession::Stage::failed)
                ended = true;

            return ended || ++looked >= looks;
        };

        // However slow the build, the first round's fit comes long before this.
        EXPECT_TRUE (TestSupport::waitFor (toTheEnd ? "a fitted match" : "the round's looks", look, 10 * 60 * 1000));

        if (round % 2 == 0)
            match.cancel();
    }

    match.cancel();
    running.store (false);
    audio.join();
    reference.deleteFile();

    std::cout << blocks.load() << " blocks, " << fitted << " looks at a fitted match" << std::endl;
    EXPECT_EQ (match.status().stage, MatchSession::Stage::idle);
    EXPECT_GT (blocks.load(), 0);
    EXPECT_GT (fitted, 0);
}
