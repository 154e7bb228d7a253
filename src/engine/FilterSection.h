#pragma once

/** The memories of one second-order section in direct form I. The
    coefficients are not kept here: the audio callback reads them from the
    coefficient set it has taken over (ChainSettings), shared by both
    channels, while each channel runs on its own memories.
*/
struct FilterSection
{
    double y1 = 0.0, y2 = 0.0;   ///< last and second-to-last output
    double x1 = 0.0, x2 = 0.0;   ///< last and second-to-last input
};
