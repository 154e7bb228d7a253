#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
    // The framework's dispatcher of one queued message or event (Linux: the
    // message queue, the X connection and every other registered file
    // descriptor). The only way to run the loop without modal loops, and a
    // way to deliver exactly what is pending with them.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace TestSupport
{
    /** Delivers every message and event that is pending on the message
        thread, as the framework's loop would between two events, and returns
        when none is left. It takes no time of its own: whatever has not
        arrived yet (a window the X server maps, a value from another thread)
        is waited for with waitFor (WaitFor.h). */
    inline void runPendingMessages()
    {
        for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {}
    }
}
