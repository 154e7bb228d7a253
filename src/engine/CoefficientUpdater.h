#pragma once

#include "ChainSettings.h"
#include "CoefficientDesign.h"
#include "CoefficientExchange.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>

/** The coefficient update: designs what changed values reach and hands the
    complete set to the audio thread, from any number of threads, without a
    lock.

    Combining: the thread that holds the updater designs until no change is
    pending; a thread that finds it taken returns at once and leaves its
    change to the holder. So no thread waits, and once changes stop the
    published set is the one designed from the final values. The argument
    needs sequentially consistent atomics: a writer sets its pending bit
    before it tries the flag, the holder clears the flag before it looks at
    the pending bits again.

    Only what the changes since the last design reach is designed again (the
    sections that read a changed value, the head gain, the switches; every
    section after a rate change). Every design is a pure function of the
    values, so the set always equals a fresh designChain of them.

    The values come from a store with `double get (int index) const` (the
    processor's ParameterStore), read when their change is designed.
*/
class CoefficientUpdater
{
public:
    static constexpr std::uint32_t allParameters = (1u << ParameterTable::numParameters) - 1u;
    static constexpr std::uint32_t rateChange = 1u << 31;

    /** With the parameters' bits: the values were replaced as a whole (a
        program, a restored state), so the change is a jump to cross-fade. */
    static constexpr std::uint32_t valuesReplaced = 1u << 30;
    static_assert (ParameterTable::numParameters < 30, "one bit per parameter, one for the rate, one for a replacement");

    /** A knob moving by more than this share of its range between two
        designs jumps (the audio side cross-fades) instead of gliding: far
        apart, the coefficients in between would no longer be the knob's
        path. */
    static constexpr double largeKnobJump = 0.2;

    /** Every write to the values calls this with what it wrote (bit i =
        parameter i); the next update designs what the bits reach. */
    void noteChanged (std::uint32_t changedBits) noexcept { pendingChanges.fetch_or (changedBits); }

    /** A new rate to design for, from the next update on. */
    void setSampleRate (float newRate) noexcept
    {
        rate.store (newRate);
        noteChanged (rateChange);
    }

    float getSampleRate() const noexcept { return rate.load(); }

    /** Designs and publishes what is pending, unless another thread is at
        it (which then does it for this one). Never waits. */
    template <typename Store>
    void update (const Store& values) noexcept
    {
        while (take())
        {
            designPending (values);

            if (! release())
                return;
        }
    }

    /** The set designed from the current values, the one the next block
        will use. Off the audio thread only: waits for a designing thread. */
    template <typename Store>
    ChainSettings latest (const Store& values)
    {
        while (! take())
            std::this_thread::yield();

        designPending (values);
        const auto settings = latestSettings;

        if (release())
            update (values);

        return settings;
    }

    /** The audio thread's side: the newest published set into `dest`, if
        one arrived since the last fetch (wait-free). */
    bool fetch (ChainSettings& dest) noexcept { return exchange.fetch (dest); }

private:
    bool take() noexcept
    {
        bool expected = false;
        return busy.compare_exchange_strong (expected, true);
    }

    /** True when changes arrived meanwhile. */
    bool release() noexcept
    {
        busy.store (false);
        return pendingChanges.load() != 0;
    }

    // Holding the updater. A value written after it is read here sets its bit
    // again, and the holder comes round once more.
    template <typename Store>
    void designPending (const Store& values) noexcept
    {
        const auto changed = pendingChanges.exchange (0);

        if (changed == 0)
            return;

        const float r = rate.load();
        bool jumped = (changed & valuesReplaced) != 0 || r != designedRate;

        for (auto bits = changed & allParameters; bits != 0; bits &= bits - 1)
        {
            const int i = __builtin_ctz (bits);
            const double value = values.get (i);
            jumped = jumped || (ParameterTable::isKnob (i) && std::abs (value - designedValues[i]) > largeKnobJump);
            designedValues[i] = value;
        }

        if (jumped)
            ++latestSettings.jumps;

        SectionMask stale = r != designedRate ? SectionTable::allSections : 0u;

        for (auto bits = changed & allParameters; bits != 0; bits &= bits - 1)
            stale |= sectionsReading (__builtin_ctz (bits));

        for (auto bits = stale; bits != 0; bits &= bits - 1)
        {
            const int s = __builtin_ctz (bits);
            latestSettings.sections[s] = designSection (s, designedValues, r);
        }

        if ((changed & parameterBit (ParameterTable::inputGain)) != 0)
            latestSettings.inputGain = designInputGain (designedValues);

        if ((changed & switchParameters) != 0)
            designSwitches (designedValues, latestSettings);

        designedRate = r;
        exchange.publish (latestSettings);
    }

    std::atomic<float> rate { 44100.0f };

    // What was written since the updater last looked; everything at first,
    // so the first update designs every section.
    std::atomic<std::uint32_t> pendingChanges { allParameters | rateChange };

    // Held by the one thread that designs; the others leave their change to it.
    std::atomic<bool> busy { false };

    CoefficientExchange exchange;

    // Touched only by the thread holding the updater: the newest set, and the
    // values and rate it was designed from.
    ChainSettings latestSettings;
    ParameterValues designedValues;
    float designedRate = 0.0f;   // 0: nothing designed yet
};
