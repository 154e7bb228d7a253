/*
 * Moves work onto the message thread, blocking until it finishes, and pumps that thread's loop
 * while polling.
 */
#include "plugin/MessageThread.h"

#include <exception>

void runOnMessageThread (const std::function<void()>& work)
{
    auto* mm = juce::MessageManager::getInstance();

    // Run directly, since waiting for a callAsync from the message thread itself would never
    // return.
    if (mm->isThisTheMessageThread())
    {
        work();
        return;
    }

    juce::WaitableEvent finished;
    std::exception_ptr error;

    // Capturing by reference holds because this function waits until the lambda has signalled.
    mm->callAsync ([&]
    {
        try { work(); }
        catch (...) { error = std::current_exception(); }
        finished.signal();
    });

    finished.wait();

    if (error)
        std::rethrow_exception (error);
}

void runMessageLoopUntil (const std::function<bool()>& done, const std::function<void()>& tick, int intervalMs)
{
    while (! done())
    {
        // Dispatches messages for up to intervalMs before checking done again.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (intervalMs);

        if (tick)
            tick();
    }
}
