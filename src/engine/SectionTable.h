#pragma once

#include "SectionDesigns.h"

#include "dsp/ParameterTable.h"

#include <cstdint>

/** The sections of one channel, in the order the audio callback runs them
    when all are switched in: the place of each row of sectionTable. */
enum SectionIndex
{
    highPassSection = 0,
    lowShelfSection,
    lowBellSection,
    lowPassSection,
    highShelfSection,
    highBellSection,
    lowMidBellSection,
    midBellSection,
    highMidBellSection,
    numSections
};

/** A set of sections: bit s stands for SectionIndex s. */
using SectionMask = unsigned int;

/** A set of parameters: bit i stands for ParameterTable index i. */
using ParameterMask = std::uint32_t;

constexpr ParameterMask parameterBit (int index) noexcept { return ParameterMask { 1 } << index; }

template <typename... Indices>
constexpr ParameterMask parameterBits (Indices... indices) noexcept { return (parameterBit (indices) | ...); }

/** One section of the chain: everything the program knows about it. */
struct SectionEntry
{
    SectionIndex place;             ///< its place in the chain (the row's own index)
    SectionDesign design;           ///< its coefficients from the parameter values
    ParameterMask reads;            ///< the parameters the design reads
    ParameterMask switches;         ///< the switches that must all be on for it to run
};

/** The chain, in running order. Adding a band: its parameters in
    ParameterTable, its design in SectionDesigns, a row here (and its
    artwork). Routing, copying, checksums and the coefficient update all read
    this table. */
namespace SectionTable
{
    using namespace ParameterTable;

    constexpr SectionEntry rows[numSections] =
    {
        { highPassSection,    designHighPassSection,    parameterBits (highpassFreq),                      parameterBits (lphpIn, lowcutIn)  },
        { lowShelfSection,    designLowShelfSection,    parameterBits (lowFreq, lowGain),                  parameterBits (lfIn)              },
        { lowBellSection,     designLowBellSection,     parameterBits (lowFreq, lowGain),                  parameterBits (lfIn)              },
        { lowPassSection,     designLowPassSection,     parameterBits (lowpassFreq),                       parameterBits (lphpIn, highcutIn) },
        { highShelfSection,   designHighShelfSection,   parameterBits (highFreq, highGain),                parameterBits (hfIn)              },
        { highBellSection,    designHighBellSection,    parameterBits (highFreq, highGain),                parameterBits (hfIn)              },
        { lowMidBellSection,  designLowMidBellSection,  parameterBits (lowMidFreq, lowMidGain, lowMidQ),   parameterBits (lmfIn)             },
        { midBellSection,     designMidBellSection,     parameterBits (midFreq, midGain, midQ),            parameterBits (mfIn)              },
        { highMidBellSection, designHighMidBellSection, parameterBits (highMidFreq, highMidGain, highMidQ), parameterBits (hmfIn)             },
    };

    constexpr bool rowsInPlace() noexcept
    {
        for (int s = 0; s < numSections; ++s)
            if (rows[s].place != s)
                return false;

        return true;
    }

    static_assert (rowsInPlace(), "each section's row sits at its place in the chain");

    constexpr SectionMask allSections = (SectionMask { 1 } << numSections) - 1u;

    /** The sections whose design reads each parameter, looked up once per
        change by the coefficient update. */
    struct Readers
    {
        SectionMask of[numParameters];
    };

    constexpr Readers makeReaders() noexcept
    {
        Readers r {};

        for (int s = 0; s < numSections; ++s)
            for (int p = 0; p < numParameters; ++p)
                if ((rows[s].reads & parameterBit (p)) != 0)
                    r.of[p] |= SectionMask { 1 } << s;

        return r;
    }

    inline constexpr Readers readers = makeReaders();

    /** The sections whose design reads the given parameter. */
    constexpr SectionMask sectionsReading (int parameter) noexcept { return readers.of[parameter]; }

    /** The sections whose switches are all among `switchesOn`. */
    constexpr SectionMask sectionsSwitchedIn (ParameterMask switchesOn) noexcept
    {
        SectionMask m = 0;

        for (int s = 0; s < numSections; ++s)
            if ((rows[s].switches & ~switchesOn) == 0)
                m |= SectionMask { 1 } << s;

        return m;
    }

    /** Every switch that gates a section, and Bypass. */
    constexpr ParameterMask switchParameters() noexcept
    {
        ParameterMask m = parameterBit (bypass);

        for (const auto& e : rows)
            m |= e.switches;

        return m;
    }
}
