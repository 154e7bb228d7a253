#pragma once

#include "dsp/BiquadCoefficients.h"
#include "dsp/ParameterTable.h"

/** The design of one section from the parameter values at the sample rate
    fs (in Hz, widened from the single-precision rate). Pure functions; the
    arithmetic widths (values formed in single before they are widened) are
    part of the sound and are kept exactly.

    Below 44.1 kHz the low-pass and the bells would otherwise be designed at
    or above Nyquist, where the designs are unstable; there every design
    frequency is limited to the same fraction of the sample rate that its
    highest setting has at 44.1 kHz. At 44.1 kHz and above nothing is
    limited. */
using SectionDesign = BiquadCoefficients (*) (const ParameterValues& values, double fs);

BiquadCoefficients designHighPassSection (const ParameterValues& values, double fs);
BiquadCoefficients designLowShelfSection (const ParameterValues& values, double fs);
BiquadCoefficients designLowBellSection (const ParameterValues& values, double fs);
BiquadCoefficients designLowPassSection (const ParameterValues& values, double fs);
BiquadCoefficients designHighShelfSection (const ParameterValues& values, double fs);
BiquadCoefficients designHighBellSection (const ParameterValues& values, double fs);
BiquadCoefficients designLowMidBellSection (const ParameterValues& values, double fs);
BiquadCoefficients designMidBellSection (const ParameterValues& values, double fs);
BiquadCoefficients designHighMidBellSection (const ParameterValues& values, double fs);
