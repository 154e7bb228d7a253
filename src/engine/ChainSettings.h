#pragma once

#include "SectionTable.h"

#include "dsp/BiquadCoefficients.h"

#include <cstdint>

/** Everything the audio callback needs from one coefficient update: the
    coefficients of the sections (the same for both channels), the sections
    their switches let in, bypass, the input gain and the all-pass coefficient.
    A plain value type, so a complete set can be handed from the updating
    thread to the audio thread in one piece.
*/
struct ChainSettings
{
    BiquadCoefficients sections[numSections];

    float inputGain = 1.0f;   ///< linear factor at the head of the chain, from the parameter "Outgain"
    float allpassCoefficient = 0.0f;

    bool bypassed = false;
    SectionMask switchedIn = 0;   ///< the sections whose switches are all on (SectionTable)

    /** How many changes so far were jumps rather than moves: a program, a
        restored state, a new rate, a knob crossing a large part of its
        range. The audio side cross-fades to a set whose count differs from
        the one playing and lets the coefficients glide otherwise. A count,
        not a flag, so that a jump still shows when sets in between were
        skipped. */
    std::uint32_t jumps = 0;

    /** True when the audio callback runs the given section (before bypass). */
    bool isSectionOn (int section) const noexcept { return ((switchedIn >> section) & 1u) != 0; }

    /** The sections that run: none while bypassed. */
    SectionMask activeSections() const noexcept { return bypassed ? 0u : switchedIn; }
};
