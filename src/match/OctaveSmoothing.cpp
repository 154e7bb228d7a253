/*
 * Turns a width in octaves into grid points per side, rounded to nearest.
 */
#include "OctaveSmoothing.h"

#include "SpectrumGrid.h"

#include <cmath>

int OctaveSmoothing::halfWidth (double octaves) noexcept
{
    const double half = 0.5 * octaves * SpectrumGrid::pointsPerOctave;
    return half > 0.0 ? (int) std::floor (half + 0.5) : 0;
}
