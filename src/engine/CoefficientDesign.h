#pragma once

#include "ChainSettings.h"
#include "SectionTable.h"

#include "dsp/ParameterTable.h"

#include <cstdint>

/** Designs the complete coefficient set for the given parameter values and
    sample rate: every section of SectionTable by its own design, the
    sections the switches let in, bypass, the input gain and the all-pass
    coefficient.

    A pure function: the processor's coefficient update runs it on a snapshot
    of the parameter store and hands the result to the audio thread.
*/
ChainSettings designChain (const ParameterValues& values, float sampleRate);

/** The coefficients of one section (a SectionIndex) as designChain gives
    them. designChain is this for every section, designInputGain and
    designSwitches, so an update may redo only what changed values reach. */
BiquadCoefficients designSection (int section, const ParameterValues& values, float sampleRate);

/** The input gain factor from Outgain, as designChain sets it. */
float designInputGain (const ParameterValues& values);

/** Bypass, the switched-in sections and the all-pass coefficient of
    `settings`, as designChain sets them; leaves everything else alone. */
void designSwitches (const ParameterValues& values, ChainSettings& settings);

/** The parameters designSwitches reads (bit i = index i). */
constexpr ParameterMask switchParameters = SectionTable::switchParameters();

/** The sections whose design reads the given parameter (an index of
    ParameterTable); none for the switches and the input gain. */
constexpr SectionMask sectionsReading (int parameter) noexcept { return SectionTable::sectionsReading (parameter); }

/** The all-pass coefficient every update sets. */
constexpr float fixedAllpassCoefficient = -0.7995827f;
