#include "CoefficientGlide.h"

#include "EqualiserKernel.h"

#include "dsp/ShelfAndPassDesigns.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
    const BiquadCoefficients identity = identitySection();

    /** A flat section with the poles of `c`: its numerator is its
        denominator, so its response is exactly 1. */
    BiquadCoefficients flatWithPolesOf (const BiquadCoefficients& c) noexcept
    {
        return { 1.0, c.a1, c.a2, c.a1, c.a2 };
    }
}

void CoefficientGlide::prepare (double sampleRate) noexcept
{
    timing.prepare (sampleRate, shortestGlideMilliseconds);
    gliding = false;
}

void CoefficientGlide::glideTo (const ChainSettings& target, const ChainSettings& standing, int blockSize) noexcept
{
    if (! gliding)
        std::copy (std::begin (standing.sections), std::end (standing.sections), ramp.position);

    for (int s = 0; s < numSections; ++s)
    {
        // A bell within a hundredth of a dB of flat is designed as the
        // identity section, far from the coefficients of the bell just
        // beside it (whose poles and zeros nearly cancel): on the line
        // between the two the response would leave the knob's path. That
        // end of the glide is taken as the flat section with the bell's
        // poles instead, so the response moves in a straight line between
        // the bell's and flat. Leaving the identity, the swap is silent (the
        // section's output and input histories are equal); arriving, the
        // glide lands on the identity itself.
        const auto& design = target.sections[s];
        auto& from = ramp.position[s];
        landings[s] = design;
        targets[s] = design;

        if (design == identity && ! (from == identity))
            targets[s] = flatWithPolesOf (from);
        else if (from == identity && ! (design == identity))
            from = flatWithPolesOf (design);
    }

    const int common = timing.glideTime (blockSize);
    timing.noteValue (blockSize);
    time = common;

    for (int s = 0; s < numSections; ++s)
    {
        // A section whose poles ring long (a high-pass or shelf near the
        // bottom of the range) answers a change of its coefficients with
        // a low thump unless they move slower than it rings: its glide
        // takes ringTimesPerGlide of its ring times. The ring time in samples, for
        // poles of radius r near 1, is 1 / (1 - r), about 2 / (1 - a2).
        const double a2 = std::min (targets[s].a2, 0.999999);
        const double ringTime = a2 > 0.0 ? 2.0 / (1.0 - a2) : 0.0;
        sectionTimes[s] = (int) std::max ((double) common, std::min (ringTimesPerGlide * ringTime, (double) timing.longestGlide()));
        time = std::max (time, sectionTimes[s]);
    }

    followFor = settlingGlideTimes * time;
    gliding = true;
    landing = false;
}

void CoefficientGlide::countSteadyBlock (int numSamples) noexcept
{
    timing.advance (numSamples);
}

void CoefficientGlide::aimOver (int n, bool eachAtItsOwnTime) noexcept
{
    for (int s = 0; s < numSections; ++s)
    {
        const double d = (double) (eachAtItsOwnTime ? std::max (n, sectionTimes[s]) : n);
        const auto& from = ramp.position[s];
        const auto& to = targets[s];
        ramp.step[s] = { (to.b0 - from.b0) / d, (to.b1 - from.b1) / d, (to.b2 - from.b2) / d,
                         (to.a1 - from.a1) / d, (to.a2 - from.a2) / d };
    }
}

void CoefficientGlide::process (float* left, float* right, int numSamples,
                                const ChainSettings& settings, ChainState& state) noexcept
{
    // Audio thread: a few dozen divisions besides the kernel; no design,
    // allocation or lock.
    if (numSamples <= 0)
        return;

    if (! landing && followFor <= 0)
    {
        // The rest of the way in one line, at the speed the follower has.
        landing = true;
        landingLeft = time;
        aimOver (time);
    }

    if (! landing)
        aimOver (numSamples, true);   // a share of the rest, never past the target
    else if (landingLeft <= numSamples)
        aimOver (numSamples);                    // exactly onto the target at the block's end

    processBlockGliding (left, right, numSamples, settings, ramp, state);

    timing.advance (numSamples);

    if (! landing)
    {
        followFor -= numSamples;
    }
    else if ((landingLeft -= numSamples) <= 0)
    {
        // On the design, bit for bit: from the next block the plain kernel.
        gliding = false;
        std::copy (std::begin (landings), std::end (landings), ramp.position);
    }
}
