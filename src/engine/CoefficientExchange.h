#pragma once

#include "ChainSettings.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#if LUMARIN_CHECK_EXCHANGE
/** Test builds only: every published set carries a checksum, and the reader
    checks the copy it took against it, so a set torn by a faulty hand-over
    is counted instead of silently played. */
namespace ExchangeCheck
{
    /** FNV-1a over every field (not the bytes: padding is not copied). */
    inline std::uint64_t checksumOf (const ChainSettings& s) noexcept
    {
        std::uint64_t h = 14695981039346656037ull;
        auto mix = [&h] (const void* p, std::size_t n)
        {
            for (std::size_t i = 0; i < n; ++i)
                h = (h ^ static_cast<const unsigned char*> (p)[i]) * 1099511628211ull;
        };

        for (const auto& c : s.sections)
            for (const double* d : { &c.b0, &c.b1, &c.b2, &c.a1, &c.a2 })
                mix (d, sizeof (double));

        mix (&s.inputGain, sizeof (float));
        mix (&s.allpassCoefficient, sizeof (float));

        mix (&s.switchedIn, sizeof (SectionMask));
        mix (&s.jumps, sizeof (s.jumps));
        h = (h ^ (s.bypassed ? 1u : 0u)) * 1099511628211ull;

        return h;
    }

    inline std::atomic<std::uint64_t> setsTaken { 0 };
    inline std::atomic<std::uint64_t> tornSets { 0 };

    /** If set, called on the reader's thread with every set it takes. */
    inline std::atomic<void (*) (const ChainSettings&)> onFetch { nullptr };
}
#endif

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
       #if LUMARIN_CHECK_EXCHANGE
        checksums[backIndex] = ExchangeCheck::checksumOf (settings);
       #endif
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

       #if LUMARIN_CHECK_EXCHANGE
        if (ExchangeCheck::checksumOf (dest) != checksums[frontIndex])
            ++ExchangeCheck::tornSets;

        ++ExchangeCheck::setsTaken;

        if (auto* observer = ExchangeCheck::onFetch.load())
            observer (dest);
       #endif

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

        dest.inputGain = source.inputGain;
        dest.allpassCoefficient = source.allpassCoefficient;
        dest.bypassed = source.bypassed;
        dest.switchedIn = source.switchedIn;
        dest.jumps = source.jumps;
    }

    static constexpr std::uint32_t indexMask = 3;
    static constexpr std::uint32_t freshFlag = 4;

    ChainSettings slots[3];
   #if LUMARIN_CHECK_EXCHANGE
    std::uint64_t checksums[3] {};
   #endif
    std::uint32_t backIndex = 0;               // the writers' slot
    std::uint32_t frontIndex = 1;              // the reader's slot
    std::atomic<std::uint32_t> middle { 2 };   // the slot in between, and whether it is fresh
};
