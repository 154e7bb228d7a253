#pragma once

#include "ChainSettings.h"
#include "ChainState.h"
#include "CoefficientRamp.h"

/** The amounts of second, third and fifth harmonic the colouring stage adds,
    each scaled by its own random draw per sample. */
namespace Colouring
{
    constexpr double secondHarmonic = 2.869e-5;
    constexpr double thirdHarmonic  = 2.629e-6;
    constexpr double fifthHarmonic  = 1.952e-5;
}

/** Runs the audio callback's per-sample chain over one block, in place, one
    sample at a time in the plainest form: gain (single), three random draws,
    colouring (double), the switched-in sections in their fixed order (double),
    narrowing to single and the all-pass (single).

    This is the definition the fast kernel is checked against and measured
    against; it favours being obviously right over being quick.

    @param left, right  the block's first two channels; right is nullptr for
                        a mono buffer. The left channel is processed
                        completely first, then the right, which continues
                        the random sequence.
    @param numSamples   the block length; 0 (or less) changes nothing, not
                        even the seed.
    @param settings     coefficients of the nine sections (shared by both
                        channels), switches, bypass, input gain and all-pass
                        coefficient.
    @param state        the section memories (sections that do not run keep
                        theirs; the right channel's are not touched for a
                        mono buffer), the all-pass memories and the seed.
*/
void processBlockReference (float* left, float* right, int numSamples,
                            const ChainSettings& settings, ChainState& state);

/** The same chain with an input gain per sample (the same for both
    channels) in place of settings.inputGain: x = s · inputGains[i] in
    single. This is what the chain does while its input gain glides to a new
    value. The fast kernel needs no variant of its own: it computes the same
    when the input has been multiplied by the gains and its input gain is
    exactly 1, since (s · g) · 1 is s · g in single precision. */
void processBlockReference (float* left, float* right, int numSamples,
                            const ChainSettings& settings, const float* inputGains, ChainState& state);

/** The same chain with the running sections' coefficients moving every
    sample (CoefficientRamp), as while a knob glides: section s computes the
    block's sample i with ramp.position[s] plus i + 1 of its steps, each
    added before the sample, in double; settings.sections is not read. Both
    channels start from the same positions; the ramp is left where the last
    sample had it. */
void processBlockReference (float* left, float* right, int numSamples,
                            const ChainSettings& settings, CoefficientRamp& ramp, ChainState& state);
