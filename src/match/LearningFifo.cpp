/*
 * Ring of two float channels with free-running 32-bit indices. push fills slots and then publishes
 * writeIndex with release; pop reads writeIndex with acquire before copying out, then frees the
 * slots by publishing readIndex. Each index is stored by one side only.
 */
#include "LearningFifo.h"

#include <algorithm>

namespace
{
    std::uint32_t powerOfTwoAtLeast (int n)
    {
        std::uint32_t p = 1;

        while ((int) p < n)
            p <<= 1;

        return p;
    }
}

// Capacity is at least 2 and a power of two; for example, 1000 frames gives capacity 1024 and mask
// 1023.
LearningFifo::LearningFifo (int minimumFrames)
    : mask (powerOfTwoAtLeast (std::max (minimumFrames, 2)) - 1),
      leftRing (mask + 1, 0.0f), rightRing (mask + 1, 0.0f)
{
}

int LearningFifo::push (const float* left, const float* right, int numFrames) noexcept
{
    // The indices run freely and wrap at 2^32; their difference is the fill.
    const auto w = writeIndex.load (std::memory_order_relaxed);
    const auto r = readIndex.load (std::memory_order_acquire);
    // Unsigned subtraction gives the right fill even after w wraps: w = 3 and r = 2^32 − 5 give a
    // fill of 8.
    const int room = (int) (mask + 1 - (w - r));
    const int n = std::min (numFrames, room);

    for (int i = 0; i < n; ++i)
    {
        const auto slot = (w + (std::uint32_t) i) & mask;
        leftRing[slot] = left[i];
        rightRing[slot] = right[i];
    }

    writeIndex.store (w + (std::uint32_t) n, std::memory_order_release);

    if (n < numFrames)
        dropped.fetch_add (numFrames - n, std::memory_order_relaxed);

    return n;
}

int LearningFifo::pop (float* left, float* right, int maxFrames) noexcept
{
    const auto r = readIndex.load (std::memory_order_relaxed);
    const auto w = writeIndex.load (std::memory_order_acquire);
    const int n = std::min (maxFrames, (int) (w - r));

    for (int i = 0; i < n; ++i)
    {
        const auto slot = (r + (std::uint32_t) i) & mask;
        left[i] = leftRing[slot];
        right[i] = rightRing[slot];
    }

    readIndex.store (r + (std::uint32_t) n, std::memory_order_release);
    return n;
}

void LearningFifo::discardAll() noexcept
{
    // Frames pushed after writeIndex is loaded stay queued.
    readIndex.store (writeIndex.load (std::memory_order_acquire), std::memory_order_release);
}
