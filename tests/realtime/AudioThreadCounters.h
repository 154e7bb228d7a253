#pragma once

/** Counts, on the calling thread only, what the audio thread must not do:
    heap allocations and frees (the global operator new and delete are
    replaced in this executable, and malloc, calloc, realloc and free are
    routed here by the linker), mutex locks, spin-lock entries of the
    framework's SpinLock, write system calls and yields. */
namespace AudioThreadCounters
{
    struct Counts
    {
        long allocations = 0;   ///< operator new of every form, malloc, calloc, realloc
        long frees = 0;         ///< operator delete of every form, free
        long mutexLocks = 0;    ///< pthread_mutex_lock and _trylock (the framework's CriticalSection)
        long spinLocks = 0;     ///< juce::SpinLock::enter
        long writes = 0;        ///< write(2)
        long yields = 0;        ///< sched_yield(2), what a contended SpinLock does

        Counts& operator+= (const Counts& other) noexcept
        {
            allocations += other.allocations;
            frees += other.frees;
            mutexLocks += other.mutexLocks;
            spinLocks += other.spinLocks;
            writes += other.writes;
            yields += other.yields;
            return *this;
        }
    };

    /** Clears the counts and starts counting on this thread. */
    void start() noexcept;

    /** Stops counting on this thread and returns what was counted. */
    Counts stop() noexcept;
}
