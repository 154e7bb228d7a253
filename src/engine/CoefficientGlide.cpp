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

    /** a + (b − a)·t, field by field. */
    BiquadCoefficients between (const BiquadCoefficients& a, const BiquadCoefficients& b, double t) noexcept
    {
        return { a.b0 + (b.b0 - a.b0) * t, a.b1 + (b.b1 - a.b1) * t, a.b2 + (b.b2 - a.b2) * t,
                 a.a1 + (b.a1 - a.a1) * t, a.a2 + (b.a2 - a.a2) * t };
    }
}

void CoefficientGlide::prepare (double sampleRate) noexcept
{
    timing.prepare (sampleRate, shortestGlideMilliseconds);
    gliding = false;
}

void CoefficientGlide::glideTo (const ChainSettings& target, const ChainSettings& standing, int blockSize) noexcept
{
    const bool settingOff = ! gliding;

    if (settingOff)
    {
        std::copy (std::begin (standing.sections), std::end (standing.sections), ramp.position);
        std::copy (std::begin (standing.sections), std::end (standing.sections), lag);
    }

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
        // The lag and the coefficients (which take averages of the lag's
        // path) swap alike; a mix of the identity and a flat section is flat.
        const auto& design = target.sections[s];
        landings[s] = design;
        targets[s] = design;

        if (design == identity && ! (lag[s] == identity))
            targets[s] = flatWithPolesOf (lag[s]);
        else if (! (design == identity))
            for (auto* from : { &lag[s], &ramp.position[s] })
                if (*from == identity)
                    *from = flatWithPolesOf (design);
    }

    const int common = timing.glideTime (blockSize);
    timing.noteValue (blockSize);
    time = common;

    if (settingOff)
    {
        path.start (lag, common / GlideTiming::intervalsPerGlide);
        now = 0;
    }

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
    landedAt = -1;
}

void CoefficientGlide::countSteadyBlock (int numSamples) noexcept
{
    timing.advance (numSamples);
}

void CoefficientGlide::moveLag (int numSamples) noexcept
{
    for (int s = 0; s < numSections; ++s)
    {
        if (lag[s] == targets[s])
            continue;

        // A share of the rest of the way, never past the target; landing,
        // the same speed the whole way, onto the target at the line's end.
        const int over = landing ? landingLeft : std::max (numSamples, sectionTimes[s]);
        lag[s] = numSamples >= over ? targets[s] : between (lag[s], targets[s], (double) numSamples / (double) over);
    }
}

void CoefficientGlide::aimAt (std::int64_t t, int n) noexcept
{
    const double perSample = 1.0 / (double) n;

    for (int s = 0; s < numSections; ++s)
    {
        const auto to = path.averageAt (s, t);
        const auto& from = ramp.position[s];
        ramp.step[s] = { (to.b0 - from.b0) * perSample, (to.b1 - from.b1) * perSample, (to.b2 - from.b2) * perSample,
                         (to.a1 - from.a1) * perSample, (to.a2 - from.a2) * perSample };
    }
}

void CoefficientGlide::process (float* left, float* right, int numSamples,
                                const ChainSettings& settings, ChainState& state) noexcept
{
    // Audio thread: some hundreds of additions, multiplications and
    // divisions per chord besides the kernel runs; no design, allocation or
    // lock.
    if (numSamples <= 0)
        return;

    if (! landing && followFor <= 0)
    {
        // The rest of the lag's way in one line, at the speed it has.
        landing = true;
        landingLeft = time;
    }

    if (landedAt < 0)
        moveLag (numSamples);

    path.extendTo (now + numSamples, lag);

    for (int done = 0; done < numSamples;)
    {
        const int n = std::min (longestChord, numSamples - done);
        aimAt (now + done + n, n);
        processBlockGliding (left + done, right != nullptr ? right + done : nullptr, n, settings, ramp, state);
        done += n;
    }

    now += numSamples;
    timing.advance (numSamples);

    if (! landing)
        followFor -= numSamples;
    else if (landedAt < 0 && (landingLeft -= numSamples) <= 0)
        landedAt = now;

    if (landedAt >= 0 && now - path.length() >= landedAt)
    {
        // The window has passed the landing: on the design, bit for bit, and
        // from the next block the plain kernel.
        gliding = false;
        std::copy (std::begin (landings), std::end (landings), ramp.position);
    }
}
