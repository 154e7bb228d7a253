#include "CoefficientGlide.h"

#include "EqualiserKernel.h"

#include <algorithm>
#include <cmath>

void CoefficientGlide::prepare (double sampleRate) noexcept
{
    shortest = std::max (1, (int) std::lround (sampleRate * shortestGlideMilliseconds / 1000.0));
    longest = std::max (shortest, (int) std::lround (sampleRate * longestGlideMilliseconds / 1000.0));
    remaining = 0;
    sinceLastValue = longest + 1;
}

int CoefficientGlide::glideLength (int blockSize) const noexcept
{
    const int block = std::max (1, blockSize);
    const int interval = sinceLastValue <= longest ? sinceLastValue : block;
    const int length = std::max (interval, shortest);

    // Whole blocks: a glide lands at a block's end.
    return (length + block - 1) / block * block;
}

void CoefficientGlide::glideTo (const ChainSettings& target, const ChainSettings& standing, int blockSize) noexcept
{
    if (! isGliding())
        std::copy (std::begin (standing.sections), std::end (standing.sections), ramp.position);

    std::copy (std::begin (target.sections), std::end (target.sections), targets);
    remaining = glideLength (blockSize);
    sinceLastValue = 0;
    aimOver (remaining);
}

void CoefficientGlide::countSteadyBlock (int numSamples) noexcept
{
    sinceLastValue = std::min (longest + 1, sinceLastValue + std::max (0, numSamples));
}

void CoefficientGlide::aimOver (int n) noexcept
{
    const double d = (double) n;

    for (int s = 0; s < numSections; ++s)
    {
        const auto& from = ramp.position[s];
        const auto& to = targets[s];
        ramp.step[s] = { (to.b0 - from.b0) / d, (to.b1 - from.b1) / d, (to.b2 - from.b2) / d,
                         (to.a1 - from.a1) / d, (to.a2 - from.a2) / d };
    }
}

void CoefficientGlide::process (float* channel0, float* channel1, int numSamples,
                                const ChainSettings& settings,
                                FilterSection (&sections)[2][numSections],
                                float (&allpassLastInput)[2], float (&allpassLastOutput)[2],
                                int64_t& randomSeed) noexcept
{
    // Audio thread: a few hundred additions and divisions besides the
    // kernel; no design, allocation or lock.
    if (numSamples <= 0)
        return;

    // The last block of a glide (or a longer block than planned) lands
    // exactly at its end.
    if (remaining <= numSamples)
        aimOver (numSamples);

    processBlockGliding (channel0, channel1, numSamples, settings, ramp, sections,
                         allpassLastInput, allpassLastOutput, randomSeed);

    remaining -= numSamples;
    sinceLastValue = std::min (longest + 1, sinceLastValue + numSamples);

    if (remaining <= 0)
    {
        // On the design, bit for bit: from the next block the plain kernel.
        remaining = 0;
        std::copy (std::begin (targets), std::end (targets), ramp.position);
    }
}
