#pragma once

#include "dsp/ParameterTable.h"
#include "engine/SectionTable.h"

#include <vector>

/** The power gain of Lumarin's sections on a run of SpectrumGrid points,
    from the very designs the engine runs (engine/SectionDesigns through
    designSection): every band's shape, the response tables of the low and
    high bands, the mid bells narrowing with gain, the low-cut and the
    high-cut, at the sample rate the setting will run at. */
class ChainPowerResponse
{
public:
    /** Grid points [firstPoint, endPoint) at the given sample rate. */
    ChainPowerResponse (int firstPoint, int endPoint, double sampleRate);

    int numPoints() const noexcept   { return (int) cosOmega.size(); }

    /** Writes one section's power gain at every point into out (numPoints() values). */
    void sectionPowerGain (int section, const ParameterValues& values, double* out) const;

    /** The sections that run with these switch values (none when bypassed). */
    static SectionMask activeSections (const ParameterValues& values);

private:
    float rate;
    std::vector<double> cosOmega, cos2Omega;
};
