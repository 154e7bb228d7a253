#pragma once

#include "ChainSettings.h"

#include <atomic>
#include <cstdint>

/** Hands complete coefficient sets from the coefficient update to the audio
    thread without a lock: a triple buffer.

    One writer at a time publishes (the processor's update flag serialises the
    writers, whichever threads they run on); the audio thread is the only
    reader. The reader always gets a whole set, never a mix of two, never
    waits, and sees the newest set published before it looked. Sets published
    in between may be skipped, never the last one.
*/
class CoefficientExchange
{
public:
    CoefficientExchange() = default;

    /** Writer side: makes a complete set available to the reader. */
    void publish (const ChainSettings& settings) noexcept
    {
        copySettings (slots[backIndex], settings);
        backIndex = middle.exchange (backIndex | freshFlag, std::memory_order_acq_rel) & indexMask;
    }

    /** Reader side (the audio thread): copies the newest set into `dest` when
        one has been published since the last fetch. Returns true if it did. */
    bool fetch (ChainSettings& dest) noexcept
    {
        if ((middle.load (std::memory_order_acquire) & freshFlag) == 0)
            return false;

        frontIndex = middle.exchange (frontIndex, std::memory_order_acq_rel) & indexMask;
        dest = slots[frontIndex];
        return true;
    }

private:
    /** A plain member-wise copy. Written out so that the compiler moves the
        few hundred bytes with vector moves instead of a string instruction,
        whose start-up cost is most of the time of a one-section update. */
    static void copySettings (ChainSettings& dest, const ChainSettings& source) noexcept
    {
        for (int s = 0; s < numSections; ++s)
        {
            const auto& c = source.sections[s];
            auto& d = dest.sections[s];
            d.b0 = c.b0; d.b1 = c.b1; d.b2 = c.b2; d.a1 = c.a1; d.a2 = c.a2;
        }

        dest.outputGain = source.outputGain;
        dest.allpassCoefficient = source.allpassCoefficient;
        dest.bypassed = source.bypassed;
        dest.lowMidOn = source.lowMidOn;
        dest.midOn = source.midOn;
        dest.highMidOn = source.highMidOn;
        dest.passFiltersOn = source.passFiltersOn;
        dest.lowOn = source.lowOn;
        dest.highOn = source.highOn;
        dest.lowCutOn = source.lowCutOn;
        dest.highCutOn = source.highCutOn;
    }

    static constexpr std::uint32_t indexMask = 3;
    static constexpr std::uint32_t freshFlag = 4;

    ChainSettings slots[3];
    std::uint32_t backIndex = 0;               // the writers' slot
    std::uint32_t frontIndex = 1;              // the reader's slot
    std::atomic<std::uint32_t> middle { 2 };   // the slot in between, and whether it is fresh
};
