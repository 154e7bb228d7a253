#pragma once

#include "SectionTable.h"

#include "dsp/BiquadCoefficients.h"

/** The coefficients of every section moving by a fixed step each sample, as
    they do while a knob glides (CoefficientGlide).

    In a block run with a ramp, section s computes the block's sample i with
    position[s] plus i + 1 steps: before each of its samples it adds step[s]
    to its coefficients, field by field in double, and then runs the section
    step with them. The run leaves position[s] at the coefficients of the
    block's last sample, so the next block continues from there. Sections
    that do not run this block keep their position.
*/
struct CoefficientRamp
{
    BiquadCoefficients position[numSections];
    BiquadCoefficients step[numSections];

    /** One sample's move of a section: c + step, field by field. */
    static BiquadCoefficients advanced (const BiquadCoefficients& c, const BiquadCoefficients& step) noexcept
    {
        return { c.b0 + step.b0, c.b1 + step.b1, c.b2 + step.b2, c.a1 + step.a1, c.a2 + step.a2 };
    }
};
