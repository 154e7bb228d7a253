#pragma once

#include "ChainSettings.h"
#include "ChainState.h"
#include "CoefficientGlide.h"
#include "FadeRamp.h"

#include <cstdint>
#include <vector>

/** Runs the audio kernel over a block and smooths every change of what the
    chain does from the block where it arrives.

    A knob's move (new coefficients for running sections, nothing else)
    glides: the coefficients move there sample by sample (CoefficientGlide).
    A jump (the set of sections that run: a section's switch, the pass
    filters' switches, Bypass; or a program, a restored state, a knob
    crossing a large part of its range, see ChainSettings::jumps) fades the
    output from the old chain to the new one over FadeRamp's fixed time. A
    jump during a glide fades from the coefficients where the glide stands.

    While a fade runs, the old chain (its sections and coefficients, with
    copies of the section and all-pass memories taken when the fade began)
    runs on a copy of the input, and the new chain runs in place on the
    processor's own memories, exactly as it would alone; both draw the same
    colouring values and take the newest head gain. When the fade ends the
    copies are dropped: memories, seed and output are those of the new chain
    run alone, and the next block takes the plain path again. With nothing
    changed the block is one kernel call with the given settings, exactly as
    without this class.

    A change back to the old chain while a fade runs turns the fade round
    from where it stands: the two chains swap roles and memories, and the mix
    continues without a jump. Any other change during a fade waits for the
    fade to end, then fades or glides on from there.

    Audio thread: process() allocates nothing, takes no lock and designs
    nothing. prepare() allocates and belongs off the audio thread.
*/
class ChainCrossfade
{
public:
    ChainCrossfade();

    /** The fade's length for this rate, and room for the old chain's input
        for blocks of up to maximumBlockSize frames in one piece (longer
        blocks are run per channel in pieces, with the same result). Ends any
        fade; the next block starts from the settings it is given. */
    void prepare (double sampleRate, int maximumBlockSize);

    /** Tells that the settings passed from the next block on may differ
        from the last ones (a new set was taken over). Until then process()
        skips comparing them, which keeps the steady block's cost that of the
        kernel alone. */
    void settingsMayHaveChanged() noexcept   { mayDiffer = true; }

    /** Runs one block in place (right is nullptr for a mono buffer) with
        the newest settings; the arguments are those of processBlockFast. */
    void process (float* left, float* right, int numSamples,
                  const ChainSettings& settings, ChainState& state) noexcept;

    /** True while the output is still a mix of two chains. */
    bool isFading() const noexcept   { return fadeStep >= 0; }

    /** Samples one fade takes at the prepared rate. */
    int fadeLength() const noexcept   { return ramp.length(); }

    /** True while the coefficients glide to a knob's newest design. */
    bool isGliding() const noexcept   { return glide.isGliding(); }

    /** True when the two settings run the same sections with the same
        coefficients: their outputs differ at most by head gain. */
    static bool soundsAlike (const ChainSettings& a, const ChainSettings& b) noexcept;

    /** True when going from one settings to the other is faded rather than
        glided: other sections run, or the jump count differs. */
    static bool isJump (const ChainSettings& from, const ChainSettings& to) noexcept;

private:
    void startFade (const ChainSettings& settings, const ChainState& state) noexcept;
    void turnFadeRound (ChainState& state) noexcept;
    bool oldChainIsFinite() const noexcept;
    void runOldChain (const float* channel0, const float* channel1, int numSamples, int fadeFrames,
                      const ChainSettings& oldSettings, int64_t seed) noexcept;

    FadeRamp ramp;
    CoefficientGlide glide;

    // The sections and coefficients the in-place chain runs with (the fade's
    // target while a fade runs), and those of the chain being left.
    ChainSettings playing, leaving;
    bool hasPlayed = false;
    bool mayDiffer = true;   // the settings may differ from `playing`
    int fadeStep = -1;   // samples into the running fade; -1: none

    // The chain being left: its memories (its seed is the new chain's), its
    // output for the block.
    ChainState leavingState;
    std::vector<float> oldOutput[2];
};
