#pragma once

#include "SectionTable.h"

#include "dsp/BiquadCoefficients.h"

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

    /** True when the audio callback runs the given section (before bypass). */
    bool isSectionOn (int section) const noexcept { return ((switchedIn >> section) & 1u) != 0; }

    /** The sections that run: none while bypassed. */
    SectionMask activeSections() const noexcept { return bypassed ? 0u : switchedIn; }
};
