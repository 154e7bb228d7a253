#pragma once

#include <juce_core/juce_core.h>

/** An output file that appears only when it is complete: the data goes to a
    temporary file beside the target, which is renamed over the target on
    commit() and deleted when the object goes without a commit (an error, an
    exception, Ctrl-C). A reader never sees a half-written file.
*/
class AtomicOutput
{
public:
    /** Checks that the target may be written: it is not one of the inputs,
        it does not exist unless `force`, and its folder exists. Throws a
        usage error or a failure that says which. Creates nothing. */
    static void check (const juce::File& target, bool force, const juce::Array<juce::File>& inputs = {});

    /** Creates an output folder (and its parents) unless it exists. Throws a
        failure naming it, with the system's reason, when it cannot. */
    static void createFolder (const juce::File& folder);

    /** Runs check() and reserves a temporary file beside the target. */
    AtomicOutput (const juce::File& target, bool force, const juce::Array<juce::File>& inputs = {});
    ~AtomicOutput();

    AtomicOutput (const AtomicOutput&) = delete;
    AtomicOutput& operator= (const AtomicOutput&) = delete;

    /** Where to write the data until commit(). */
    const juce::File& temporary() const noexcept   { return temp; }
    const juce::File& target() const noexcept      { return final; }

    /** Writes a whole block of bytes to the temporary file. Throws on error. */
    void write (const juce::MemoryBlock& data);

    /** Moves the finished temporary file over the target. Throws a failure
        when that fails (the temporary is then removed). */
    void commit();

    /** Deletes every temporary file still pending; for a signal handler. */
    static void removeAllPending() noexcept;

    /** True when both names lead to the same file (after resolving links). */
    static bool sameFile (const juce::File& a, const juce::File& b);

private:
    juce::File final, temp;
    bool committed = false;
};
