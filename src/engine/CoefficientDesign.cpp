/*
 * Turns parameter values into coefficients: designSection runs the section table's own design for
 * one section, designInputGain maps Outgain to a linear factor, designSwitches sets bypass, the
 * all-pass coefficient and the switched-in sections, and designChain runs all three into one fresh
 * set.
 */
#include "CoefficientDesign.h"

#include "dsp/ShelfAndPassDesigns.h"

#include <cmath>

using namespace ParameterTable;

BiquadCoefficients designSection (int section, const ParameterValues& v, float sampleRate)
{
    // An index outside the table yields the identity section instead of reading past the rows.
    if (section < 0 || section >= numSections)
        return identitySection();

    return SectionTable::rows[section].design (v, (double) sampleRate);
}

float designInputGain (const ParameterValues& v)
{
    // 10^(dB / 20), with the decibels' start and span divided by 20 first.
    const auto& m = entries[inputGain].mapping;
    // For example, start −20 dB and span 40 dB at value 0.5 give 10^(1 − 1) = 1.
    return (float) std::pow (10.0, m.span / 20.0 * v[inputGain] + m.start / 20.0);
}

void designSwitches (const ParameterValues& v, ChainSettings& s)
{
    s.allpassCoefficient = fixedAllpassCoefficient;
    s.bypassed = isSwitchOn (v[bypass]);

    ParameterMask switchesOn = 0;

    for (int i = 0; i < numParameters; ++i)
        if ((switchParameters & parameterBit (i)) != 0 && isSwitchOn (v[i]))
            switchesOn |= parameterBit (i);

    s.switchedIn = SectionTable::sectionsSwitchedIn (switchesOn);
}

ChainSettings designChain (const ParameterValues& v, float sampleRate)
{
    // jumps stays 0 here; only the updater counts jumps.
    ChainSettings s;

    for (int section = 0; section < numSections; ++section)
        s.sections[section] = designSection (section, v, sampleRate);

    s.inputGain = designInputGain (v);
    designSwitches (v, s);
    return s;
}
