#pragma once

#include "dsp/ParameterTable.h"

#include <atomic>

/** The 25 normalised parameter values in index order, read and written from
    any thread without a lock.

    Host automation writes them on the audio thread and the editor on the
    message thread, while the coefficient update and the host's queries read
    them on either. Each value is one lock-free atomic double: a reader always
    gets a whole value and nobody ever waits. There is no transaction across
    values, so a snapshot taken while another thread writes may hold one
    change and not the next, as the host's own view of the parameters does.
*/
class ParameterStore
{
public:
    /** Every value at its default. */
    ParameterStore() noexcept
    {
        for (int i = 0; i < ParameterTable::numParameters; ++i)
            values[i].store (ParameterTable::entries[i].defaultValue, std::memory_order_relaxed);
    }

    double get (int index) const noexcept                { return values[index].load(); }
    void set (int index, double value) noexcept          { values[index].store (value); }

    /** Writes a value and returns the one it replaced, in one indivisible step. */
    double exchange (int index, double value) noexcept   { return values[index].exchange (value); }

    /** All values, each read once. */
    ParameterValues snapshot() const noexcept
    {
        ParameterValues result;

        for (int i = 0; i < ParameterTable::numParameters; ++i)
            result[i] = values[i].load();

        return result;
    }

private:
    static_assert (std::atomic<double>::is_always_lock_free, "the audio thread writes these values");

    std::atomic<double> values[ParameterTable::numParameters];
};
