// libFuzzer target: arbitrary bytes as a saved state. Build with
// CC=clang CXX=clang++ and -DLUMARIN_FUZZ=ON; run
//   build/lumarin_state_fuzzer -dict=tests/fuzz/state.dict tests/fuzz/corpus
//
// For every input, on a prepared processor with edited values: no crash, no
// leak, no undefined behaviour (the sanitizers); afterwards every parameter
// is finite and in 0..1 and the program one of the ten; a blob the reader
// rejects changes nothing at all; and the state saved afterwards restores,
// into a fresh processor, to the same values and program.

#include <processor/OstrelEqAudioProcessor.h>
#include <processor/SavedState.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
    /** The framework's binary wrapping of a saved state: the magic "VC2!",
        then a length the bytes that follow hold. Checked here without the
        reader under test, so a reader that wrongly took a blob is caught. */
    bool isWrapped (const std::uint8_t* data, std::size_t size)
    {
        if (size <= 8 || std::memcmp (data, "VC2!", 4) != 0)
            return false;

        const std::uint32_t length = (std::uint32_t) data[4] | ((std::uint32_t) data[5] << 8)
                                   | ((std::uint32_t) data[6] << 16) | ((std::uint32_t) data[7] << 24);
        return length <= size - 8;
    }

    void fail (const char* what, int index = -1)
    {
        std::fprintf (stderr, "state fuzzer: %s (%d)\n", what, index);
        std::abort();
    }

    juce::MemoryBlock stateOf (OstrelEqAudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    /** A prepared processor whose values and program are not the defaults,
        so a change by a bad blob cannot hide behind them. */
    void prepare (OstrelEqAudioProcessor& p)
    {
        p.prepareToPlay (48000.0, 512);
        p.setCurrentProgram (3);
        p.setParameter (ParameterTable::midFreq, 0.25f);
        p.setParameter (ParameterTable::highGain, 0.875f);
        p.setParameterByName ("LPHP_In", 1.0f);
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    OstrelEqAudioProcessor processor;
    prepare (processor);
    const auto before = stateOf (processor);

    const bool readable = SavedState::read (data, (int) size).has_value();
    processor.setStateInformation (data, (int) size);
    const auto after = stateOf (processor);

    if (readable && ! isWrapped (data, size))
        fail ("the reader took a blob without the framework's wrapping");

    if (! readable && after != before)
        fail ("a blob the reader rejects changed the state");

    for (int i = 0; i < ParameterTable::numParameters; ++i)
    {
        const float v = processor.getParameter (i);

        if (! std::isfinite (v) || v < 0.0f || v > 1.0f)
            fail ("parameter not finite or outside 0..1", i);
    }

    if (! juce::isPositiveAndBelow (processor.getCurrentProgram(), processor.getNumPrograms()))
        fail ("current program outside the slots", processor.getCurrentProgram());

    // The saved state restores to the same values. The text keeps 16 or 17
    // significant digits, so the 64-bit value may move in its last bit;
    // the 32-bit value the host reads may then move by one step at most.
    OstrelEqAudioProcessor restored;
    restored.prepareToPlay (48000.0, 512);
    restored.setStateInformation (after.getData(), (int) after.getSize());

    for (int i = 0; i < ParameterTable::numParameters; ++i)
    {
        const float a = processor.getParameter (i), b = restored.getParameter (i);

        if (a != b && std::nextafter (a, b) != b)
            fail ("saved state does not restore to the same value", i);
    }

    if (restored.getCurrentProgram() != processor.getCurrentProgram())
        fail ("saved state does not restore the program");

    return 0;
}
