#pragma once

#include "ChainSettings.h"
#include "CoefficientRamp.h"
#include "FilterSection.h"

#include <cstdint>

/** A knob's move reaching the sound as a glide: the running sections'
    coefficients move sample by sample in straight lines from where they
    stand to the newest design, instead of stepping at a block's edge or
    fading between two chains.

    How long a glide takes follows how often new values come: the time since
    the last one (a host sends one per block, an editor one per mouse move),
    but at least `shortestGlideMilliseconds`, and rounded up to whole blocks
    so that a glide ends at a block's end. A knob automated at a steady speed
    then moves at that speed, one update interval behind, whatever the block
    size; where values come faster than the shortest glide, each new one
    turns the glide from where it stands, which follows the knob as smoothly.
    The first value after a pause (none within `longestGlideMilliseconds`)
    glides over its own block, or the shortest glide if that is longer.

    Stable at every sample: a section is stable exactly when (a1, a2) lies
    inside the triangle |a2| < 1, |a1| < 1 + a2, which is convex. Every
    coefficient set of a glide lies on the line between two sets inside it
    (a turned glide starts from such a point), so it is inside as well. The
    glides are also slow (at least a block, at least the shortest glide) and
    small (a large jump is cross-faded instead, see ChainSettings::jumps).

    The audio thread only adds and divides: the designs at both ends come
    from the coefficient update. Once a glide has ended the coefficients are
    the design's, bit for bit, and a block is the plain kernel's again.
*/
class CoefficientGlide
{
public:
    static constexpr double shortestGlideMilliseconds = 5.0;
    static constexpr double longestGlideMilliseconds = 100.0;

    /** The lengths for a rate; ends any glide. */
    void prepare (double sampleRate) noexcept;

    /** Ends a glide at once (the sections then run with the newest design). */
    void stop() noexcept   { remaining = 0; }

    /** True while the coefficients are on their way to the newest design. */
    bool isGliding() const noexcept   { return remaining > 0; }

    /** Where every section's coefficients stand (the design once a glide
        has ended). */
    const BiquadCoefficients (&position() const noexcept)[numSections]   { return ramp.position; }

    /** A new design to glide to. `standing` is the design the sections run
        with when no glide is under way; blockSize the block about to run. */
    void glideTo (const ChainSettings& target, const ChainSettings& standing, int blockSize) noexcept;

    /** Notes a block that ran without gliding: the time since the last value. */
    void countSteadyBlock (int numSamples) noexcept;

    /** Runs one block of the glide (the arguments of processBlockFast;
        `settings` gives the switches, head gain and all-pass, the glide the
        coefficients). The glide ends with the block when its time is up. */
    void process (float* channel0, float* channel1, int numSamples,
                  const ChainSettings& settings,
                  FilterSection (&sections)[2][numSections],
                  float (&allpassLastInput)[2], float (&allpassLastOutput)[2],
                  int64_t& randomSeed) noexcept;

    /** Samples a glide of the new value would take, with this block size:
        the rule above, for tests and for the head gain's glide. */
    int glideLength (int blockSize) const noexcept;

private:
    /** Steps that take every section from its position to its target in n samples. */
    void aimOver (int n) noexcept;

    CoefficientRamp ramp;
    BiquadCoefficients targets[numSections] {};
    int remaining = 0;          // samples until the glide lands; 0: none under way
    int shortest = 240, longest = 4800;
    int sinceLastValue = 0;     // samples since the last new value, up to longest + 1
};
