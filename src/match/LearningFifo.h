#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

/** A wait-free single-producer, single-consumer queue of stereo sample
    frames: the audio thread writes what a match learns, one background
    thread reads it. Neither side ever waits, locks or allocates after
    construction; the only shared state is two indices, each written by one
    side. When the reader falls behind, the writer drops the frames that do
    not fit (and counts them) rather than wait.

    Capacity is a power of two so the indices wrap with a mask. */
class LearningFifo
{
public:
    /** Room for at least minimumFrames frames (rounded up to a power of two). */
    explicit LearningFifo (int minimumFrames);

    int capacity() const noexcept   { return (int) mask + 1; }

    /** Producer side: appends up to numFrames frames of the two channels
        (pass the same pointer twice for mono) and returns how many fitted. */
    int push (const float* left, const float* right, int numFrames) noexcept;

    /** Consumer side: moves up to maxFrames frames into left and right and
        returns how many. */
    int pop (float* left, float* right, int maxFrames) noexcept;

    /** Consumer side: throws away everything queued. */
    void discardAll() noexcept;

    /** Frames queued and not yet read (either side; a moment's view). */
    int framesWaiting() const noexcept
    {
        return (int) (writeIndex.load (std::memory_order_acquire) - readIndex.load (std::memory_order_acquire));
    }

    /** Frames the producer could not fit since construction. */
    std::int64_t droppedFrames() const noexcept   { return dropped.load (std::memory_order_relaxed); }

private:
    std::uint32_t mask;
    std::vector<float> leftRing, rightRing;
    std::atomic<std::uint32_t> writeIndex { 0 }, readIndex { 0 };
    std::atomic<std::int64_t> dropped { 0 };

    static_assert (std::atomic<std::uint32_t>::is_always_lock_free);
};
