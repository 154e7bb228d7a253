#pragma once

#include "ProgramSlot.h"
#include "engine/CoefficientUpdater.h"

#include <atomic>
#include <memory>

/** The program slots and the switching between them, from any thread
    without a lock.

    The current program's values are the live store; a switch hands them to
    the slot being left and takes the new slot's in, each value in one
    exchange, so automation arriving meanwhile lands in one program or the
    other, never in neither. Every switch notes all values changed with the
    coefficient updater.

    Switches combine like the coefficient update. A host may select a program
    on the audio thread (the VST3 program-change parameter) and on the
    message thread at once, and two switches interleaved value by value would
    scatter the programs' values. The thread holding the bank switches until
    the current program is the one last requested; a thread that finds it
    taken leaves its request to the holder, and never waits.
*/
class ProgramBank
{
public:
    static constexpr int numSlots = 11;          ///< one more than hosts see
    static constexpr int numHostPrograms = 10;

    /** Every slot at the defaults, like the live values; program 0 current. */
    ProgramBank (ParameterStore& liveValues, CoefficientUpdater& updater);

    int current() const noexcept { return currentProgram.load(); }

    /** Makes `index` (0..numHostPrograms − 1) current, now or through the
        thread switching at the moment. */
    void request (int index) noexcept;

    /** Off the audio thread only: waits for a switch in progress and keeps
        others from starting, so the live values are one program's. */
    void hold() noexcept;

    /** Ends a hold; makes a switch requested meanwhile (which was left to
        this thread). Returns true if it switched. */
    bool release() noexcept;

    /** While held: `index` becomes current without a switch, the program
        that was current keeping the live values in its slot (the live values
        are then set by the caller). */
    void adoptCurrent (int index) noexcept;

    /** What hosts call a slot with no name of its own: "Program 01" …
        "Program 10", numbered with two digits so that hosts sorting by name
        keep the slots in order. */
    static juce::String defaultName (int index)  { return "Program " + juce::String (index + 1).paddedLeft ('0', 2); }

    /** A slot's name, and renaming it. */
    const juce::String& name (int index) const noexcept { return slots[index].name; }
    void rename (int index, const juce::String& newName) { slots[index].name = newName; }

private:
    void switchToRequested() noexcept;
    void switchTo (int index) noexcept;   // holding the bank

    ParameterStore& live;
    CoefficientUpdater& updater;
    std::unique_ptr<ProgramSlot[]> slots;

    std::atomic<int> currentProgram { 0 };
    std::atomic<int> requestedProgram { 0 };   // the program last asked for
    std::atomic<bool> busy { false };          // the flag of the one thread switching
};
