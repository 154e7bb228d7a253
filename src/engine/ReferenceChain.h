#pragma once

#include "ChainSettings.h"
#include "CoefficientRamp.h"
#include "FilterSection.h"

#include <cstdint>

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

    @param channel0, channel1   the block's first two channels; channel1 is
                                nullptr for a mono buffer. Channel 0 is
                                processed completely first, then channel 1,
                                which continues the random sequence.
    @param numSamples           the block length; 0 (or less) changes nothing,
                                not even the seed.
    @param settings             coefficients of the nine sections (shared by
                                both channels), switches, bypass, head gain
                                and all-pass coefficient.
    @param sections             the two channels' section memories, indexed by
                                SectionIndex; the coefficients come from
                                `settings`. Sections that do not run keep
                                their memories. Channel 1's records are not
                                touched for a mono buffer.
    @param allpassLastInput, allpassLastOutput  the all-pass memories per channel.
    @param randomSeed           the generator's seed (see RandomSequence).
*/
void processBlockReference (float* channel0, float* channel1, int numSamples,
                            const ChainSettings& settings,
                            FilterSection (&sections)[2][numSections],
                            float (&allpassLastInput)[2], float (&allpassLastOutput)[2],
                            int64_t& randomSeed);

/** The same chain with a head gain per sample (the same for both channels)
    in place of settings.outputGain: x = s · headGains[i] in single. This is
    what the chain does while its head gain glides to a new value. The fast
    kernel needs no variant of its own: it computes the same when the input
    has been multiplied by the gains and its head gain is exactly 1, since
    (s · g) · 1 is s · g in single precision. */
void processBlockReference (float* channel0, float* channel1, int numSamples,
                            const ChainSettings& settings, const float* headGains,
                            FilterSection (&sections)[2][numSections],
                            float (&allpassLastInput)[2], float (&allpassLastOutput)[2],
                            int64_t& randomSeed);

/** The same chain with the running sections' coefficients moving every
    sample (CoefficientRamp), as while a knob glides: section s computes the
    block's sample i with ramp.position[s] plus i + 1 of its steps, each
    added before the sample, in double; settings.sections is not read. Both
    channels start from the same positions; the ramp is left where the last
    sample had it. */
void processBlockReference (float* channel0, float* channel1, int numSamples,
                            const ChainSettings& settings, CoefficientRamp& ramp,
                            FilterSection (&sections)[2][numSections],
                            float (&allpassLastInput)[2], float (&allpassLastOutput)[2],
                            int64_t& randomSeed);
