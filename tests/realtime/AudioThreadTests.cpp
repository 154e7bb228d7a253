// What the audio thread does besides arithmetic: counted heap allocations,
// frees, mutex locks, spin-lock entries, write calls and yields (see
// AudioThreadCounters.h).
//
// The callback alone must do none of them. Host automation and program
// changes delivered on the audio thread, as the VST3 wrapper delivers them,
// run the coefficient update there without a lock and post nothing: the
// panel takes the marks of what changed on its own timer. What remains is
// the framework's own, spelt out in the automation test.

#include "AudioThreadCounters.h"
#include "HostAutomation.h"
#include "MessageLoop.h"
#include "WaitFor.h"

#include <processor/OstrelEqAudioProcessor.h>
#include <dsp/ParameterTable.h>
#include <editor/PanelLayout.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <iostream>
#include <mutex>
#include <sstream>
#include <random>
#include <thread>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int maxBlock = 1024;

    std::ostream& operator<< (std::ostream& out, const AudioThreadCounters::Counts& c)
    {
        return out << c.allocations << " allocations, " << c.frees << " frees, " << c.mutexLocks << " mutex locks, "
                   << c.spinLocks << " spin-lock entries, " << c.writes << " writes, " << c.yields << " yields";
    }

    /** Nothing counted but the given number of mutex locks. */
    ::testing::AssertionResult onlyMutexLocks (const AudioThreadCounters::Counts& c, long mutexLocks)
    {
        if (c.allocations == 0 && c.frees == 0 && c.mutexLocks == mutexLocks && c.spinLocks == 0
            && c.writes == 0 && c.yields == 0)
            return ::testing::AssertionSuccess();

        std::ostringstream counted;
        counted << c;
        return ::testing::AssertionFailure() << counted.str() << " where only " << mutexLocks << " mutex locks were expected";
    }

    struct AudioThreadTest  : ::testing::Test
    {
        AudioThreadTest()
        {
            processor.prepareToPlay (rate, maxBlock);

            // Every section in, every gain away from zero: the busiest callback.
            processor.setParameterByName ("LPHP_In", 1.0f);
            for (const char* name : { "LowGain", "LowMidGain", "MidGain", "HighMidGain", "HighGain" })
                processor.setParameterByName (name, 0.9f);

            TestSupport::runPendingMessages();
        }

        /** Fills the buffer with noise at the given size and channel count. */
        void fillWithNoise (juce::AudioBuffer<float>& buffer, int channels, int size)
        {
            buffer.setSize (channels, size, false, false, true);

            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < size; ++i)
                    buffer.setSample (c, i, (float) ((int) (random() % 2001) - 1000) / 1000.0f);
        }

        OstrelEqAudioProcessor processor;
        juce::MidiBuffer midi;
        std::mt19937 random { 5 };
    };
}

TEST (AudioThreadCounters, SeeEveryKindOfCallTheyCount)
{
    juce::CriticalSection criticalSection;
    juce::SpinLock spinLock;
    std::mutex mutex;
    juce::File null ("/dev/null");
    juce::FileOutputStream out (null);

    AudioThreadCounters::start();
    ::operator delete (::operator new (16));          // explicit calls: never elided
    ::operator delete[] (::operator new[] (16, std::nothrow));
    juce::HeapBlock<float> block (100);               // malloc
    { const juce::ScopedLock lock (criticalSection); }
    { const std::lock_guard<std::mutex> lock (mutex); }
    { const juce::SpinLock::ScopedLockType lock (spinLock); }
    out.writeByte (1);
    out.flush();
    std::this_thread::yield();
    block.free();
    const auto c = AudioThreadCounters::stop();

    EXPECT_GE (c.allocations, 3);
    EXPECT_GE (c.frees, 3);
    EXPECT_EQ (c.mutexLocks, 2);
    EXPECT_EQ (c.spinLocks, 1);
    EXPECT_EQ (c.writes, 1);
    EXPECT_EQ (c.yields, 1);
}

TEST_F (AudioThreadTest, TheCallbackAllocatesLocksAndCallsNothing)
{
    juce::AudioBuffer<float> buffer (2, maxBlock);
    fillWithNoise (buffer, 2, maxBlock);
    processor.processBlock (buffer, midi);   // the first block takes the newest set

    AudioThreadCounters::Counts total;

    // Unchanged settings, then a new set taken over after each change made
    // on this (the message) thread between blocks.
    for (int round = 0; round < 40; ++round)
    {
        if (round % 4 == 3)
            processor.setParameter ((int) (random() % 14), (float) (random() % 1025) / 1024.0f);

        const int size = round == 0 ? 1 : 1 + (int) (random() % maxBlock);
        const int channels = round % 5 == 4 ? 1 : 2;

        fillWithNoise (buffer, channels, size);

        AudioThreadCounters::start();
        processor.processBlock (buffer, midi);
        total += AudioThreadCounters::stop();
    }

    std::cout << "callback alone, 40 blocks: " << total << std::endl;
    EXPECT_TRUE (onlyMutexLocks (total, 0));
}

TEST_F (AudioThreadTest, FadesGlidesAndTheHostBypassAllocateLockAndCallNothing)
{
    juce::AudioBuffer<float> buffer (2, 3 * maxBlock);
    fillWithNoise (buffer, 2, maxBlock);
    processor.processBlock (buffer, midi);

    AudioThreadCounters::Counts total;

    // Switches toggled (fades, turned round, waiting behind another), the
    // input gain moved (glides), the host's bypass on and off (fades, then a
    // true bypass), on blocks up to three times the prepared size, mono and
    // stereo.
    const char* switches[] = { "MF_In", "LPHP_In", "Bypass", "HF_In" };

    for (int round = 0; round < 120; ++round)
    {
        if (round % 3 == 0)
            processor.setParameterByName (switches[random() % 4], (float) (random() % 2));

        if (round % 5 == 1)
            processor.setParameter (ParameterTable::inputGain, (float) (random() % 1025) / 1024.0f);

        const bool hostBypass = (round / 10) % 2 == 1;
        const int size = 1 + (int) (random() % (round % 7 == 6 ? 3 * maxBlock : maxBlock / 4));
        const int channels = round % 11 == 10 ? 1 : 2;

        fillWithNoise (buffer, channels, size);

        AudioThreadCounters::start();

        if (hostBypass)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);

        total += AudioThreadCounters::stop();
    }

    std::cout << "fades and glides, 120 blocks: " << total << std::endl;
    EXPECT_TRUE (onlyMutexLocks (total, 0));
}

TEST_F (AudioThreadTest, HostAutomationAllocatesNothingWritesNothingAndTakesNoLockOfTheProcessors)
{
    constexpr int deliveries = 20, blocksPerDelivery = 8;
    ASSERT_EQ (processor.getParameters().size(), ParameterTable::numParameters);
    AudioThreadCounters::Counts total;
    long changes = 0, delivered = 0;

    for (int d = 0; d < deliveries; ++d)
    {
        // The audio thread: automation before every block, as the wrapper
        // passes it on, several changes per block.
        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, maxBlock);
            buffer.clear();
            std::mt19937 r ((unsigned) d);
            long ownChanges = 0, ownDelivered = 0;

            AudioThreadCounters::start();

            for (int b = 0; b < blocksPerDelivery; ++b)
            {
                for (int n = 0; n < 3; ++n, ++ownChanges)
                {
                    const int index = (int) (r() % 14);
                    const float value = (float) (r() % 1025) / 1024.0f;
                    ownDelivered += TestSupport::deliverAutomation (*processor.getParameters()[index], value) ? 1 : 0;
                }

                // A host's buffer: the same memory, the block's length.
                juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, 1 + (int) (r() % maxBlock));
                processor.processBlock (block, midi);
            }

            total += AudioThreadCounters::stop();
            changes += ownChanges;
            delivered += ownDelivered;
        });

        audio.join();
        TestSupport::runPendingMessages();
    }

    std::cout << deliveries << " deliveries, " << changes << " automation points (" << delivered
              << " new values) on the audio thread: " << total << std::endl;
    ASSERT_GT (delivered, changes / 2);

    // The processor posts nothing, allocates nothing and takes no lock. One
    // lock per new value remains, and it is the framework's: the wrapper
    // announces each value to the parameter's listeners (the host's
    // controller, attachments) through
    // AudioProcessorParameter::sendValueChangedMessageToListeners, which
    // holds the parameter's listener lock so that the message thread may add
    // or remove a listener meanwhile. It is uncontended unless a listener is
    // being added or removed at that moment.
    EXPECT_TRUE (onlyMutexLocks (total, delivered));
}

TEST_F (AudioThreadTest, AnOpenEditorAddsNothingOnTheAudioThreadAndShowsTheAutomation)
{
    // The panel looks at the marks on its own timer: an open editor adds no
    // post, lock or allocation to automation.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    TestSupport::runPendingMessages();

    constexpr int deliveries = 10;
    AudioThreadCounters::Counts total;
    long delivered = 0;
    float last[ParameterTable::numParameters] {};
    bool touched[ParameterTable::numParameters] {};

    for (int d = 0; d < deliveries; ++d)
    {
        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            buffer.clear();
            std::mt19937 r ((unsigned) d + 100);

            AudioThreadCounters::start();

            for (int b = 0; b < 4; ++b)
            {
                for (int n = 0; n < 3; ++n)
                {
                    const int index = (int) (r() % 14);
                    const float value = (float) (r() % 1025) / 1024.0f;

                    if (TestSupport::deliverAutomation (*processor.getParameters()[index], value))
                    {
                        ++delivered;
                        last[index] = value;
                        touched[index] = true;
                    }
                }

                processor.processBlock (buffer, midi);
            }

            total += AudioThreadCounters::stop();
        });

        audio.join();
        ASSERT_TRUE (TestSupport::waitFor ("the panel's look after delivery " + juce::String (d),
                                           [this] { return ! processor.hasUnshownChanges(); }));
    }

    std::cout << deliveries << " deliveries with the editor open: " << total << std::endl;

    // As without an editor: only the framework's listener lock per new value.
    EXPECT_TRUE (onlyMutexLocks (total, delivered));

    // Every automated knob shows its last value.
    int checked = 0;

    for (int index = 0; index < 14; ++index)
    {
        if (! touched[index])
            continue;

        const juce::String name (PanelLayout::controlFor (index)->componentName);
        auto* content = editor->getChildComponent (0);
        juce::Slider* knob = nullptr;

        for (auto* c : content->getChildren())
            if (c->getName() == name)
                knob = dynamic_cast<juce::Slider*> (c);

        ASSERT_NE (knob, nullptr) << name;
        EXPECT_EQ (knob->getValue(), (double) last[index]) << name;
        ++checked;
    }

    EXPECT_GT (checked, 5);
}

TEST_F (AudioThreadTest, ProgramChangesOnTheAudioThreadPostNothingAndTakeNoLock)
{
    // The VST3 wrapper selects programs from its program-change parameter,
    // on the audio thread, before a block.
    constexpr int deliveries = 10;
    AudioThreadCounters::Counts total;

    for (int d = 0; d < deliveries; ++d)
    {
        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            buffer.clear();

            AudioThreadCounters::start();

            for (int b = 0; b < 4; ++b)
            {
                processor.setCurrentProgram ((d * 4 + b) % 10);
                processor.processBlock (buffer, midi);
            }

            total += AudioThreadCounters::stop();
        });

        audio.join();
        TestSupport::runPendingMessages();
    }

    std::cout << deliveries << " deliveries of 4 program changes on the audio thread: " << total << std::endl;

    EXPECT_TRUE (onlyMutexLocks (total, 0));
}

TEST_F (AudioThreadTest, LearningForAMatchOnlyCopiesTheInput)
{
    // A reference for the match to read meanwhile on its own thread.
    const auto reference = juce::File::createTempFile ("lumarin-reference.wav");
    {
        juce::AudioBuffer<float> noise (2, (int) rate * 12);
        fillWithNoise (noise, 2, noise.getNumSamples());
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (reference), rate, 2, 32, {}, 0));
        writer->writeFromAudioSampleBuffer (noise, 0, noise.getNumSamples());
    }

    struct PlayingTransport  : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (true);
            return info;
        }
    } transport;

    processor.setPlayHead (&transport);
    auto& match = processor.getMatch();
    match.start ({ reference }, rate);

    juce::AudioBuffer<float> buffer (2, maxBlock);
    AudioThreadCounters::Counts total;

    // Twice what the queue holds, as fast as the test can go, while the
    // match's thread reads the reference and drains the queue (a full queue
    // drops frames rather than wait).
    // Mono and stereo blocks; the host's bypass last, which ends learning.
    const int blocks = (1 << 20) / maxBlock;

    for (int round = 0; round <= blocks; ++round)
    {
        fillWithNoise (buffer, round % 7 == 6 ? 1 : 2, maxBlock);

        AudioThreadCounters::start();

        if (round == blocks)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);

        total += AudioThreadCounters::stop();
    }

    std::cout << "learning, " << blocks << " blocks (" << match.framesDropped() << " frames dropped): " << total << std::endl;
    EXPECT_TRUE (onlyMutexLocks (total, 0));
    EXPECT_GT (match.status().secondsLearnt + (double) match.framesWaiting(), 0.0);
    EXPECT_TRUE (TestSupport::waitFor ("the bypass to end learning", [&] { return match.status().stage == MatchSession::Stage::failed; }));

    processor.setPlayHead (nullptr);
    match.cancel();
    reference.deleteFile();
}
