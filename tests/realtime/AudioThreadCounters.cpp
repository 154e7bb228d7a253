// The counting side of AudioThreadCounters.h. The linker (see CMakeLists.txt)
// renames the framework's calls to malloc, calloc, realloc, free,
// pthread_mutex_lock, pthread_mutex_trylock, write, sched_yield and
// juce::SpinLock::enter to the __wrap_ functions here; __real_ reaches the
// original. The global operator new and delete are replaced outright.

#include "AudioThreadCounters.h"

#include <cstddef>
#include <cstdlib>
#include <new>
#include <pthread.h>
#include <sys/types.h>

namespace
{
    // Thread-local, so only the thread that called start() counts; calls from every other thread
    // pass through the wrappers uncounted, and no thread's tallies race with another's.
    thread_local bool counting = false;
    // This thread's tallies: start() zeroes them, they grow while the flag is set, and stop()
    // returns a copy.
    thread_local AudioThreadCounters::Counts counts;
}

namespace AudioThreadCounters
{
    void start() noexcept
    {
        // Zeroed before the flag is set, so a second start() after an earlier start and stop
        // carries no old counts over.
        counts = {};
        counting = true;
    }

    Counts stop() noexcept
    {
        // Counting ends before the copy is made; Counts holds only longs, so returning it by value
        // needs no allocation.
        counting = false;
        return counts;
    }
}

extern "C"
{
    // The originals that the __wrap_ functions forward to; each wrapper counts only while this
    // thread's flag is set and always calls through, so results and errors are the original's.
    void* __real_malloc (size_t);
    void* __real_calloc (size_t, size_t);
    void* __real_realloc (void*, size_t);
    void __real_free (void*);
    int __real_pthread_mutex_lock (pthread_mutex_t*);
    int __real_pthread_mutex_trylock (pthread_mutex_t*);
    ssize_t __real_write (int, const void*, size_t);
    int __real_sched_yield();
    void __real__ZNK4juce8SpinLock5enterEv (const void*);

    void* __wrap_malloc (size_t n)              { if (counting) ++counts.allocations; return __real_malloc (n); }
    void* __wrap_calloc (size_t n, size_t s)    { if (counting) ++counts.allocations; return __real_calloc (n, s); }
    void* __wrap_realloc (void* p, size_t n)    { if (counting) ++counts.allocations; return __real_realloc (p, n); }
    // A free of null releases nothing and is not counted; a realloc counts as one allocation
    // whatever it does with the old block.
    void __wrap_free (void* p)                  { if (counting && p != nullptr) ++counts.frees; __real_free (p); }

    int __wrap_pthread_mutex_lock (pthread_mutex_t* m)     { if (counting) ++counts.mutexLocks; return __real_pthread_mutex_lock (m); }
    int __wrap_pthread_mutex_trylock (pthread_mutex_t* m)  { if (counting) ++counts.mutexLocks; return __real_pthread_mutex_trylock (m); }
    ssize_t __wrap_write (int fd, const void* data, size_t n) { if (counting) ++counts.writes; return __real_write (fd, data, n); }
    int __wrap_sched_yield()                               { if (counting) ++counts.yields; return __real_sched_yield(); }

    // juce::SpinLock::enter() const
    void __wrap__ZNK4juce8SpinLock5enterEv (const void* self)
    {
        if (counting)
            ++counts.spinLocks;

        __real__ZNK4juce8SpinLock5enterEv (self);
    }
}

//==============================================================================
namespace
{
    // Backs every replaced operator new: it counts once per call, then takes memory from
    // __real_malloc directly, so __wrap_malloc does not count the same allocation again.
    void* allocate (std::size_t size, std::size_t alignment, bool throwing)
    {
        if (counting)
            ++counts.allocations;

        // operator new must return a usable pointer even for zero bytes, so one byte is requested
        // instead.
        if (size == 0)
            size = 1;

        void* p = nullptr;

        // Alignments up to max_align_t are what malloc already gives; larger ones, such as 64 from
        // an align_val_t form, go to posix_memalign, and p is set back to null when it reports
        // failure.
        if (alignment <= alignof (std::max_align_t))
            p = __real_malloc (size);
        else if (posix_memalign (&p, alignment, size) != 0)
            p = nullptr;

        // The throwing forms raise std::bad_alloc on failure; the nothrow forms return null
        // instead.
        if (p == nullptr && throwing)
            throw std::bad_alloc();

        return p;
    }

    // Backs every replaced operator delete; the size and alignment arguments are dropped, since
    // free releases memory from both malloc and posix_memalign.
    void release (void* p) noexcept
    {
        if (counting && p != nullptr)
            ++counts.frees;

        // __real_free, so __wrap_free does not count this release a second time.
        __real_free (p);
    }

    // The alignment used by the forms without align_val_t, which sends them down allocate's malloc
    // path.
    constexpr std::size_t plain = alignof (std::max_align_t);
}

// Each form counts as one allocation; the nothrow forms ask allocate not to throw.
void* operator new (std::size_t n)                                           { return allocate (n, plain, true); }
void* operator new[] (std::size_t n)                                         { return allocate (n, plain, true); }
void* operator new (std::size_t n, const std::nothrow_t&) noexcept           { return allocate (n, plain, false); }
void* operator new[] (std::size_t n, const std::nothrow_t&) noexcept         { return allocate (n, plain, false); }
void* operator new (std::size_t n, std::align_val_t a)                       { return allocate (n, (std::size_t) a, true); }
void* operator new[] (std::size_t n, std::align_val_t a)                     { return allocate (n, (std::size_t) a, true); }
void* operator new (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept   { return allocate (n, (std::size_t) a, false); }
void* operator new[] (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return allocate (n, (std::size_t) a, false); }

void operator delete (void* p) noexcept                                      { release (p); }
void operator delete[] (void* p) noexcept                                    { release (p); }
void operator delete (void* p, std::size_t) noexcept                         { release (p); }
void operator delete[] (void* p, std::size_t) noexcept                       { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept               { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept             { release (p); }
void operator delete (void* p, std::align_val_t) noexcept                    { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept                  { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept       { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept     { release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept   { release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
