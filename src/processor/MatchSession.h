#pragma once

#include "match/LearningFifo.h"
#include "match/LongTermSpectrum.h"
#include "match/MatchFitter.h"
#include "match/MatchOptions.h"
#include "match/SpectrumAnalyser.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

/** The plug-in's match: it learns the processor's own input while the host
    plays, reads the reference files and fits the knobs, as `lumarin match`
    does with files (the same reader, analyser and fitter, so the same
    audio gives the same settings).

    Three threads take part, each with its own share:
    - the audio thread only copies the input into a wait-free queue
      (learn), or flags a bypass (noteHostBypass): no allocation, no lock,
      no system call;
    - a background thread of its own reads the references, drains the queue
      into the analyser and fits;
    - the message thread starts, fits, cancels and polls status().
    Nothing is ever called back: whoever shows the match (the panel) polls,
    so a closed panel leaves nothing behind. The destructor stops and joins
    the background thread.

    Nothing here touches the parameters or the saved state: the processor
    applies a result (OstrelEqAudioProcessor::applyMatch). */
class MatchSession
{
public:
    enum class Stage
    {
        idle,        ///< nothing started
        learning,    ///< reading the references and learning the input
        fitting,     ///< the fit runs
        fitted,      ///< a result waits to be applied or cancelled
        failed       ///< stopped with a message; nothing to apply
    };

    /** What the panel shows. */
    struct Status
    {
        Stage stage = Stage::idle;
        double secondsLearnt = 0.0;        ///< seconds of sound (silence left out)
        juce::String referenceName;        ///< the file's name, or "N files"
        bool referenceRead = false;        ///< the references are analysed and usable
        juce::String message;              ///< why it failed
        double amount = 1.0;               ///< the share of the correction the result holds
        std::optional<MatchResult> result;

        /** Fit may be pressed: enough sound learnt and a usable reference. */
        bool canFit() const noexcept
        {
            return stage == Stage::learning && referenceRead && secondsLearnt >= MatchOptions::shortestSoundSeconds;
        }
    };

    MatchSession();
    ~MatchSession();

    //==============================================================================
    // Message thread.

    /** Starts learning at the processor's sample rate against these
        references; anything running is cancelled first. */
    void start (const juce::Array<juce::File>& references, double sampleRate);

    /** Stops learning and fits the amount (0..1) of the correction; again
        with another amount once fitted. */
    void fit (double amount);

    /** Stops everything, joins the background thread, forgets what was
        learnt. A fit under way stops at its next trial setting. */
    void cancel();

    /** The sample rate the processor now runs at: a change while learning ends the match. */
    void sampleRateChanged (double newRate);

    Status status() const;

    /** Frames the audio thread queued that the background thread has not
        yet learnt, and those it had to drop because the queue was full. */
    int framesWaiting() const noexcept            { return fifo != nullptr ? fifo->framesWaiting() : 0; }
    std::int64_t framesDropped() const noexcept   { return fifo != nullptr ? fifo->droppedFrames() : 0; }

    /** True from start until cancel (also while failed or fitted). */
    bool isActive() const;

    //==============================================================================
    // Audio thread: wait-free.

    /** Queues a block of the input for learning (pass the left channel twice
        for mono); nothing unless learning. */
    void learn (const float* left, const float* right, int numSamples) noexcept
    {
        if (learning.load (std::memory_order_acquire))
            fifo->push (left, right, numSamples);
    }

    /** The host bypassed the plug-in: learning stops with a message. */
    void noteHostBypass() noexcept
    {
        if (learning.load (std::memory_order_acquire))
            interruption.store (bypassed, std::memory_order_release);
    }

private:
    class Worker;
    friend class Worker;

    enum Interruption { none = 0, bypassed, rateChanged };

    void work (Worker&);
    bool readReferences (Worker&);
    void drainQueue();
    void runFit();
    void fail (const juce::String& message);
    void stopWorker();

    // About 11 s at 48 kHz: the background thread drains it every 20 ms, and
    // also between the blocks it reads from the references. Made by the
    // first start, before learning is first set, and kept until the session
    // goes: the audio thread reaches it only while learning, so a plug-in
    // that never matches never carries its 4 MB.
    std::unique_ptr<LearningFifo> fifo;
    std::atomic<bool> learning { false };
    std::atomic<int> interruption { none };
    // Set when the worker must end: the reading and the fit look at it as they go.
    std::atomic<bool> stopWork { false };

    // The background thread's own; the message thread touches them only
    // while no worker runs.
    std::unique_ptr<SpectrumAnalyser> analyser;
    juce::Array<juce::File> referenceFiles;
    double rate = 48000.0;
    LongTermSpectrum referenceSpectrum, learntSpectrum;
    std::vector<float> drainLeft, drainRight;

    // What the message thread sees and asks for.
    mutable std::mutex statusLock;
    Status current;
    std::optional<double> requestedAmount;

    std::unique_ptr<Worker> worker;

    JUCE_DECLARE_NON_COPYABLE (MatchSession)
};
