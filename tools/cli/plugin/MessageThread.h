#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** Runs work on the framework's message thread and waits for it: VST3
    instances are created, configured and destroyed there. Any exception the
    work throws is rethrown in the caller. The message thread must be running
    its dispatch loop (or be the caller). */
void runOnMessageThread (const std::function<void()>& work);

/** Pumps the message loop until `done` returns true, calling `tick` about
    every `intervalMs` milliseconds. */
void runMessageLoopUntil (const std::function<bool()>& done, const std::function<void()>& tick, int intervalMs = 100);
