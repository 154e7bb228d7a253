#pragma once

#include "BiquadCoefficients.h"

/** Designs one second-order peaking (bell) section whose gain at the Nyquist
    frequency equals that of the matching analogue bell, instead of being
    pulled to 0 dB as in the usual bilinear-transform bell.

    The section has exactly gainDb at omega, exactly gainDb / 2 at the lower
    band edge omega · 2^(−BW/2) (BW being the bandwidth in octaves derived
    from q), 0 dB at DC and the analogue bell's gain at π. A negative gainDb
    gives the exact reciprocal of the lift of the same magnitude, so a cut
    undoes the lift at every frequency.

    @param gainDb    gain at the centre in dB; its magnitude must exceed 0.01 dB
                     (at 0 dB the design divides zero by zero)
    @param omega     centre frequency in radians per sample, strictly inside (0, π)
    @param q         width control, larger is narrower; used with 0.1 ≤ q ≤ 3.1

    Inputs outside these ranges give meaningless or non-finite coefficients;
    nothing is checked.
*/
BiquadCoefficients designBell (float gainDb, float omega, float q);
