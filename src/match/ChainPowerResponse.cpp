/*
 * Caches cos ω and cos 2ω for each grid point in the range, so that a section's power gain at
 * every point comes from its designed coefficients without repeating the trigonometry on each
 * call.
 */
#include "ChainPowerResponse.h"

#include "SpectrumGrid.h"

#include "dsp/FrequencyResponse.h"
#include "engine/CoefficientDesign.h"

#include <cmath>

ChainPowerResponse::ChainPowerResponse (int firstPoint, int endPoint, double sampleRate)
    : rate ((float) sampleRate)   // the engine designs at the rate narrowed to single
{
    for (int k = firstPoint; k < endPoint; ++k)
    {
        const double w = omegaOf (SpectrumGrid::frequency (k), sampleRate);
        cosOmega.push_back (std::cos (w));
        cos2Omega.push_back (std::cos (2.0 * w));
    }
}

void ChainPowerResponse::sectionPowerGain (int section, const ParameterValues& values, double* out) const
{
    // The section is designed again on each call from the given values.
    const auto c = designSection (section, values, rate);

    for (size_t i = 0; i < cosOmega.size(); ++i)
        out[i] = powerGainAt (c, cosOmega[i], cos2Omega[i]);
}

SectionMask ChainPowerResponse::activeSections (const ParameterValues& values)
{
    // The active sections come from the same switch design the engine uses.
    ChainSettings s;
    designSwitches (values, s);
    return s.activeSections();
}
