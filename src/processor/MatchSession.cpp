/*
 * Runs one match between live audio and reference files on a background thread. start resets the
 * state and launches a Worker. The worker reads the reference files into one spectrum, then keeps
 * moving queued live audio into a SpectrumAnalyser until a fit is requested. The first fit ends
 * learning and runs MatchFitter; later fits reuse the learnt spectrum. The atomics learning,
 * interruption and stopWork are shared between threads, and statusLock guards current and
 * requestedAmount, which status() returns as a copy.
 */
#include "MatchSession.h"

#include "match/AudioFileSpectrum.h"

/** The match's background thread: never the audio or the message thread. */
class MatchSession::Worker  : public juce::Thread
{
public:
    explicit Worker (MatchSession& s)  : juce::Thread ("Lumarin match"), session (s) {}
    void run() override   { session.work (*this); }

private:
    MatchSession& session;
};

namespace
{
    // Frames taken per pop; the two drain buffers are sized to this at construction.
    constexpr int drainFrames = 4096;
    // 2^19 = 524288 frames, about 10.9 s at 48 kHz.
    constexpr int fifoFrames = 1 << 19;
    constexpr int pollMilliseconds = 20;

    juce::String secondsText (double s)   { return juce::String (s, 1) + " s"; }
}

MatchSession::MatchSession()
    : drainLeft ((size_t) drainFrames), drainRight ((size_t) drainFrames)
{
}

MatchSession::~MatchSession()
{
    stopWorker();
}

//==============================================================================
void MatchSession::start (const juce::Array<juce::File>& references, double sampleRate)
{
    // The old thread must be joined before the analyser and FIFO it uses are replaced below.
    stopWorker();

    referenceFiles = references;
    rate = sampleRate;
    analyser = std::make_unique<SpectrumAnalyser> (sampleRate);
    referenceSpectrum = {};
    learntSpectrum = {};
    // The FIFO is made once and kept across sessions; discardAll drops what an earlier session
    // left queued.
    if (fifo == nullptr)
        fifo = std::make_unique<LearningFifo> (fifoFrames);

    fifo->discardAll();
    interruption.store (none);
    stopWork.store (false);

    {
        const std::lock_guard<std::mutex> lock (statusLock);
        current = {};
        current.stage = Stage::learning;
        current.referenceName = references.size() == 1 ? references[0].getFileName()
                                                       : juce::String (references.size()) + " files";
        requestedAmount.reset();
    }

    // Set only after every reset above, just before the worker starts, so drainQueue never feeds a
    // stale analyser.
    learning.store (true, std::memory_order_release);
    worker = std::make_unique<Worker> (*this);
    worker->startThread();
}

void MatchSession::fit (double amount)
{
    const std::lock_guard<std::mutex> lock (statusLock);

    // A request is taken only when a fit is possible or one is done already, which allows a refit
    // with a new amount; it is clamped, so 1.4 becomes 1.0. The worker is woken either way.
    if (current.canFit() || current.stage == Stage::fitted)
        requestedAmount = juce::jlimit (0.0, 1.0, amount);

    if (worker != nullptr)
        worker->notify();
}

void MatchSession::cancel()
{
    // The worker is joined before the analyser is freed, so it cannot be inside addBlock when that
    // happens.
    stopWorker();
    analyser.reset();
    const std::lock_guard<std::mutex> lock (statusLock);
    current = {};
    requestedAmount.reset();
}

void MatchSession::sampleRateChanged (double newRate)
{
    // Only recorded here; the worker turns it into a failure on its next pass.
    if (learning.load() && newRate != rate)
        interruption.store (rateChanged);
}

MatchSession::Status MatchSession::status() const
{
    const std::lock_guard<std::mutex> lock (statusLock);
    return current;
}

bool MatchSession::isActive() const
{
    const std::lock_guard<std::mutex> lock (statusLock);
    return current.stage != Stage::idle;
}

void MatchSession::stopWorker()
{
    // Cleared even when no worker runs, so draining stops at once.
    learning.store (false, std::memory_order_release);

    if (worker == nullptr)
        return;

    stopWork.store (true);
    worker->signalThreadShouldExit();
    worker->notify();
    // A block of a file and a step of the fit take well under this; it only bounds a stuck disk.
    worker->stopThread (60000);
    worker.reset();
}

//==============================================================================
// The background thread.

void MatchSession::work (Worker& thread)
{
    // On failure, fail has already set the status; the thread just ends.
    if (! readReferences (thread))
        return;

    while (! thread.threadShouldExit())
    {
        drainQueue();

        if (const int why = interruption.load(); why != none)
        {
            fail (why == bypassed ? "The plug-in was bypassed while learning. Nothing was changed; start again to match."
                                  : "The sample rate changed while learning. Nothing was changed; start again to match.");
            return;
        }

        bool fitNow = false;

        {
            const std::lock_guard<std::mutex> lock (statusLock);
            fitNow = requestedAmount.has_value();
        }

        if (fitNow)
            runFit();

        // Returns early when fit or stopWorker calls notify; otherwise the loop polls every 20 ms.
        thread.wait (pollMilliseconds);
    }
}

bool MatchSession::readReferences (Worker& thread)
{
    LongTermSpectrum all;

    for (const auto& file : referenceFiles)
    {
        try
        {
            // Learning goes on meanwhile: the queue is drained between blocks.
            const auto analysed = AudioFileSpectrum::analyse (file.getFullPathName().toStdString(),
                                                              [this] (std::int64_t) { drainQueue(); }, &stopWork);

            if (thread.threadShouldExit())
                return false;

            const auto sound = analysed.spectrum.soundSeconds;

            // Each file is checked alone, so one short file fails the whole match even if the
            // others are long.
            if (sound < MatchOptions::shortestSoundSeconds)
            {
                fail (file.getFileName() + " has " + (sound > 0.0 ? "only " + secondsText (sound) + " of" : juce::String ("no"))
                      + " sound above " + juce::String ((int) SpectrumAnalyser::silenceFloorDb) + " dBFS; a match needs at least "
                      + secondsText (MatchOptions::shortestSoundSeconds) + ".");
                return false;
            }

            all.add (analysed.spectrum);
        }
        catch (const AudioFileSpectrum::ReadError&)
        {
            fail ("Cannot read " + file.getFileName() + " as audio. Nothing was changed.");
            return false;
        }
    }

    // The spectrum is stored before referenceRead is set under the lock, so a reader that sees the
    // flag finds it complete.
    referenceSpectrum = all;
    const std::lock_guard<std::mutex> lock (statusLock);
    current.referenceRead = true;
    return true;
}

void MatchSession::drainQueue()
{
    // Once learning has ended, nothing more reaches the analyser, so learntSpectrum stays as it
    // was fitted.
    if (analyser == nullptr || ! learning.load())
        return;

    // At most one queue's worth per call: a producer faster than the
    // analysis (a host rendering offline) must not keep this thread here for
    // good, away from a fit the user asked for.
    for (int taken = 0; taken < fifo->capacity();)
    {
        const int got = fifo->pop (drainLeft.data(), drainRight.data(), drainFrames);

        if (got == 0)
            break;

        taken += got;

        const float* channels[] = { drainLeft.data(), drainRight.data() };
        analyser->addBlock (channels, 2, got);
    }

    const std::lock_guard<std::mutex> lock (statusLock);
    // Published after each drain so the panel can show how much sound has been learnt.
    current.secondsLearnt = analyser->soundSeconds();
}

void MatchSession::runFit()
{
    double amount = 1.0;

    // Only the first fit takes the analyser's result; a refit keeps that spectrum and changes only
    // the amount.
    if (learning.load())
    {
        // What is queued belongs to what was learnt; after that, nothing more.
        drainQueue();
        learning.store (false, std::memory_order_release);
        learntSpectrum = analyser->result();
    }

    {
        const std::lock_guard<std::mutex> lock (statusLock);
        // work() saw a value here, and only start and cancel clear it, both after joining this
        // thread.
        amount = *requestedAmount;
        requestedAmount.reset();
        current.stage = Stage::fitting;
        current.amount = amount;
    }

    MatchOptions options;
    options.sampleRate = rate;
    options.amount = amount;

    try
    {
        // The callback lets MatchFitter stop by throwing Cancelled once stopWorker sets stopWork.
        auto result = MatchFitter::fit (learntSpectrum, referenceSpectrum, options, [this] { return stopWork.load(); });
        const std::lock_guard<std::mutex> lock (statusLock);
        current.result = std::move (result);
        current.stage = Stage::fitted;
    }
    catch (const MatchFitter::Cancelled&)
    {
        // Stopped by stopWorker: whoever stopped it resets the status.
    }
    catch (const std::invalid_argument& e)
    {
        fail (juce::String ("Nothing to fit: ") + e.what());
    }
}

void MatchSession::fail (const juce::String& message)
{
    // Ends learning too, so a failed session stops taking audio from the queue.
    learning.store (false, std::memory_order_release);
    const std::lock_guard<std::mutex> lock (statusLock);
    current.stage = Stage::failed;
    current.message = message;
    current.result.reset();
}
