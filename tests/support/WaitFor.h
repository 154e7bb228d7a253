#pragma once

#include "MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** Tests wait for what they check: a window mapped, a value arrived, a file
    written. Never a fixed time: a busy machine takes longer, an idle one
    goes on at once.
*/
namespace TestSupport
{
    /** How long anything a test waits for may take: far more than it ever
        needs, so only something that never comes fails. */
    inline constexpr int defaultDeadlineMs = 30000;

    /** Runs the message loop (messages, X events) until the condition holds,
        looking again every few milliseconds, or the deadline passes. The
        failure names what never came:

            ASSERT_TRUE (waitFor ("the value 0.75 at the host", [&] { return ...; }));
    */
    template <typename Condition>
    ::testing::AssertionResult waitFor (const juce::String& what, Condition&& condition,
                                        int deadlineMs = defaultDeadlineMs)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();

        for (;;)
        {
            runPendingMessages();

            if (condition())
                return ::testing::AssertionSuccess();

            if (juce::Time::getMillisecondCounterHiRes() - start > deadlineMs)
                return ::testing::AssertionFailure() << what << " never came (waited " << deadlineMs / 1000 << " s)";

            // Other threads and the X server get on between two looks.
            juce::Thread::sleep (2);
        }
    }

    /** True when the X server shows the component's window: mapped, with
        every ancestor mapped (IsViewable). WindowState.cpp. */
    bool isViewable (juce::Component& component);

    /** Waits until the X server shows the component's window. */
    inline ::testing::AssertionResult waitUntilShown (juce::Component& component, const juce::String& what = "the window shown on the display")
    {
        return waitFor (what, [&] { return isViewable (component); });
    }
}
