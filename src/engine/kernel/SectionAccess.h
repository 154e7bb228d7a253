#pragma once

#include "engine/ChainSettings.h"
#include "engine/CoefficientRamp.h"
#include "engine/FilterSection.h"

/*  How every path of the kernel finds the records of the sections that run
    this block. Shared by the paths (it holds no vectors), so the dispatch
    builds it once. */
namespace KernelSections
{
    /** The sections that run this block, in the order they run. */
    struct ActiveSections
    {
        int index[numSections];
        int count = 0;
    };

    // Stand in for the records, coefficients and input of a lane or slot with
    // nothing to work on; never written.
    inline const FilterSection silentSection {};
    inline const BiquadCoefficients silentCoefficients {};

    /** Everything a pipeline needs to find its records. */
    struct SectionAccess
    {
        const ChainSettings& settings;
        FilterSection (&sections)[2][numSections];
        const ActiveSections& active;
        bool stereo;
        CoefficientRamp* ramp = nullptr;   ///< the coefficients' per-sample moves, if they glide

        /** The coefficients a stage starts the block with: the ramp's
            position while gliding, else the settings'. */
        const BiquadCoefficients& coefficients (int stage, int numStages) const noexcept
        {
            if (stage >= numStages)
                return silentCoefficients;

            return ramp != nullptr ? ramp->position[active.index[stage]] : settings.sections[active.index[stage]];
        }

        /** The per-sample move of a stage's coefficients (zero past the chain). */
        const BiquadCoefficients& coefficientSteps (int stage, int numStages) const noexcept
        {
            return stage < numStages && ramp != nullptr ? ramp->step[active.index[stage]] : silentCoefficients;
        }

        /** Where a gliding stage's coefficients stand after the block. */
        void storePosition (int stage, const BiquadCoefficients& c) const noexcept
        {
            if (ramp != nullptr)
                ramp->position[active.index[stage]] = c;
        }

        const FilterSection& memory (int stage, int numStages, int channel) const noexcept
        {
            return stage < numStages && (channel == 0 || stereo) ? sections[channel][active.index[stage]]
                                                                 : silentSection;
        }

        void storeMemory (int stage, int channel, double x1, double x2, double y1, double y2) const noexcept
        {
            if (channel == 0 || stereo)
            {
                FilterSection& m = sections[channel][active.index[stage]];
                m.x1 = x1;
                m.x2 = x2;
                m.y1 = y1;
                m.y2 = y2;
            }
        }
    };
}
