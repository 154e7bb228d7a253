#pragma once

#include "ChainCrossfade.h"
#include "ChainSettings.h"
#include "ChainState.h"
#include "CoefficientUpdater.h"
#include "GainGlide.h"
#include "HostBypassFade.h"

#include <cstdint>

/** The running equaliser: everything the audio thread does with a block, in
    the order it must happen, and the state it carries from block to block.

    It owns the chain's state (section and all-pass memories, the colouring
    generator's seed), the settings the running chain uses, and the
    smoothing around the kernel: a knob's move glides sample by sample
    (CoefficientGlide, inside ChainCrossfade, which decides between the
    two), a jump (switches, programs, restored states, large knob jumps)
    fades from the old chain's output to the new one's (ChainCrossfade), the
    input gain glides at the pace of its automation (GainGlide, GlideTiming)
    and the host bypass fades (HostBypassFade). Each block
    takes the newest set the coefficient update published, if any. With
    nothing changing a block is the kernel's run over it, exactly as
    designed.

    Nothing of the plug-in framework: a host's glue calls prepare() off the
    audio thread and process() on it, and tests drive it the same way.

    Audio thread: process() allocates nothing, takes no lock, makes no system
    call and designs nothing. Subnormals are the caller's to flush (the
    recursive sections' decaying tails would otherwise make silence cost
    twice a signal).
*/
class Equaliser
{
public:
    /** Takes its coefficient sets from this update (which outlives it). */
    explicit Equaliser (CoefficientUpdater& coefficientSource);

    /** A new start at this rate for blocks of up to maxBlock frames: the
        all-pass memories are cleared and no fade or glide carries over (the
        section memories stay); the first block takes the settings as they
        are. Allocates: not on the audio thread. */
    void prepare (double sampleRate, int maxBlock);

    /** One block, in place (right is nullptr for a mono buffer). With
        hostBypassed the output fades to the dry input, after which the chain
        no longer runs. Returns false when it did not run at all (an empty
        block, or the host's bypass faded out): the block is left as it came. */
    bool process (float* left, float* right, int numSamples, bool hostBypassed) noexcept;

    /** Restarts the colouring's generator from a known seed, for
        reproducible renders. Not while a block is being processed. */
    void setSeed (std::int64_t seed) noexcept   { state.seed = seed; }

private:
    /** The chain over the first numSamples frames, in place: the newest
        settings, the input gain's glide and the fade between chains. */
    void runChain (float* left, float* right, int numSamples) noexcept;

    CoefficientUpdater& coefficients;

    // Only the audio thread touches these after prepare().
    ChainState state;
    ChainSettings active;

    ChainCrossfade crossfade;
    GainGlide inputGainGlide;
    HostBypassFade hostBypass;
};
