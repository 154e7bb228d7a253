/*
 * Evaluates one biquad section on the unit circle. responseAt forms z⁻¹ as a unit phasor and
 * divides the two polynomials. magnitudeAt and magnitudeDbAt reduce that to linear gain and
 * decibels. powerGainAt gets the squared gain from cosines the caller computes once per frequency.
 */
#include "FrequencyResponse.h"

#include <cmath>

std::complex<double> responseAt (const BiquadCoefficients& c, double omega)
{
    const std::complex<double> z1 = std::polar (1.0, -omega);   // z⁻¹
    const std::complex<double> z2 = z1 * z1;

    const std::complex<double> numerator = c.b0 + c.b1 * z1 + c.b2 * z2;
    const std::complex<double> denominator = 1.0 + c.a1 * z1 + c.a2 * z2;
    return numerator / denominator;
}

double magnitudeAt (const BiquadCoefficients& c, double omega)
{
    return std::abs (responseAt (c, omega));
}

double magnitudeDbAt (const BiquadCoefficients& c, double omega)
{
    // A magnitude of exactly zero gives minus infinity dB.
    return 20.0 * std::log10 (magnitudeAt (c, omega));
}

double omegaOf (double frequencyHz, double sampleRate)
{
    // For example, 1000 Hz at 48000 Hz gives about 0.1309.
    return 2.0 * 3.141592653589793 * frequencyHz / sampleRate;
}

double powerGainAt (const BiquadCoefficients& c, double cosOmega, double cos2Omega) noexcept
{
    // |p0 + p1·z⁻¹ + p2·z⁻²|² on the unit circle is
    // p0² + p1² + p2² + 2·(p0·p1 + p1·p2)·cos ω + 2·p0·p2·cos 2ω.
    const double numerator = c.b0 * c.b0 + c.b1 * c.b1 + c.b2 * c.b2
                           + 2.0 * (c.b0 * c.b1 + c.b1 * c.b2) * cosOmega
                           + 2.0 * c.b0 * c.b2 * cos2Omega;
    // The same expansion with p0 = 1, p1 = a1 and p2 = a2.
    const double denominator = 1.0 + c.a1 * c.a1 + c.a2 * c.a2
                             + 2.0 * (c.a1 + c.a1 * c.a2) * cosOmega
                             + 2.0 * c.a2 * cos2Omega;
    return numerator / denominator;
}
