/*
 * Keeps the current program's values live and the others in slots. The thread that takes the busy
 * flag does the switch, and repeats until the current program is the latest request; other threads
 * only record theirs. release performs any request left behind during a hold.
 */
#include "ProgramBank.h"

#include <thread>

ProgramBank::ProgramBank (ParameterStore& liveValues, CoefficientUpdater& updaterToNotify)
    : live (liveValues), updater (updaterToNotify), slots (std::make_unique<ProgramSlot[]> (numSlots))
{
}

void ProgramBank::request (int index) noexcept
{
    requestedProgram.store (index);
    switchToRequested();
}

void ProgramBank::switchToRequested() noexcept
{
    for (;;)
    {
        bool expected = false;

        // Another thread is switching and rereads the request after its switch, so this one leaves
        // its request to that thread and returns.
        if (! busy.compare_exchange_strong (expected, true))
            return;

        switchTo (requestedProgram.load());
        busy.store (false);

        // A request stored mid-switch (5 while switching to 3) leaves the two different, so the
        // loop switches again.
        if (requestedProgram.load() == currentProgram.load())
            return;
    }
}

void ProgramBank::switchTo (int index) noexcept
{
    const int previous = currentProgram.load();

    if (previous == index)
        return;

    for (int i = 0; i < ParameterTable::numParameters; ++i)
        slots[previous].values.set (i, live.exchange (i, slots[index].values.get (i)));

    currentProgram.store (index);
    updater.noteChanged (CoefficientUpdater::allParameters | CoefficientUpdater::valuesReplaced);
}

void ProgramBank::hold() noexcept
{
    for (bool expected = false; ! busy.compare_exchange_strong (expected, true); expected = false)
        std::this_thread::yield();
}

bool ProgramBank::release() noexcept
{
    busy.store (false);

    if (requestedProgram.load() == currentProgram.load())
        return false;

    switchToRequested();
    return true;
}

void ProgramBank::adoptCurrent (int index) noexcept
{
    // Set first, so release sees no pending request and does not switch away.
    requestedProgram.store (index);

    if (const int previous = currentProgram.load(); previous != index)
    {
        for (int i = 0; i < ParameterTable::numParameters; ++i)
            slots[previous].values.set (i, live.get (i));

        currentProgram.store (index);
    }
}
