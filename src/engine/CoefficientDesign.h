#pragma once

#include "ChainSettings.h"
#include "dsp/ParameterTable.h"

#include <cstdint>

/** Designs the complete coefficient set for the given parameter values and
    sample rate: the nine sections, the switch flags, the head gain and the
    all-pass coefficient.

    A pure function: the processor's coefficient update runs it on a snapshot
    of the parameter store and hands the result to the audio thread. The
    arithmetic widths (where values are formed in single precision before they
    are widened) are part of the sound and are kept exactly.

    Below 44.1 kHz the low-pass and the bells would otherwise be designed at or
    above Nyquist, where the designs are unstable; there every design frequency
    is limited to the same fraction of the sample rate that its highest setting
    has at 44.1 kHz. At 44.1 kHz and above nothing is limited.
*/
ChainSettings designChain (const ParameterValues& values, float sampleRate);

/** The coefficients of one section (a SectionIndex) as designChain gives
    them. designChain is this for every section, designOutputGain and
    designSwitches, so an update may redo only what changed values reach. */
BiquadCoefficients designSection (int section, const ParameterValues& values, float sampleRate);

/** The head gain factor from Outgain, as designChain sets it. */
float designOutputGain (const ParameterValues& values);

/** The switch flags and the all-pass coefficient of `settings`, as
    designChain sets them; leaves everything else alone. */
void designSwitches (const ParameterValues& values, ChainSettings& settings);

/** The parameters designSwitches reads (bit i = index i). */
constexpr std::uint32_t switchParameters =
      (1u << ParameterTable::bypass) | (1u << ParameterTable::lmfIn) | (1u << ParameterTable::mfIn)
    | (1u << ParameterTable::hmfIn) | (1u << ParameterTable::lphpIn) | (1u << ParameterTable::lowcutIn)
    | (1u << ParameterTable::lfIn) | (1u << ParameterTable::highcutIn) | (1u << ParameterTable::hfIn);

/** A set of sections: bit s stands for SectionIndex s. */
using SectionMask = unsigned int;

/** The sections whose design reads the given parameter (an index of
    ParameterTable); none for the switches and the head gain. */
SectionMask sectionsReading (int parameter) noexcept;

/** The all-pass coefficient every update sets. */
constexpr float fixedAllpassCoefficient = -0.7995827f;
