#pragma once

#include "ChainSettings.h"
#include "CoefficientRamp.h"
#include "ChainState.h"
#include "GlideTiming.h"

#include <cstdint>

/** A knob's move reaching the sound as a glide: the running sections'
    coefficients move sample by sample from where they stand towards the
    newest design, instead of stepping at a block's edge or fading between
    two chains.

    The coefficients follow the newest design like a first-order lag: in
    every block they move in a straight line, at a speed that would reach the
    design after one glide time (what is left of the way, over that time),
    so each block covers a share of the rest of the way. The glide time
    follows how often new values come (GlideTiming: twice the interval
    between them) and is at least `shortestGlideMilliseconds`; a section
    whose poles ring long (a high-pass or a shelf near the bottom of its
    range) takes `ringTimesPerGlide` of its ring times (at most the longest
    glide), since coefficients that move faster than the section rings make
    it thump. A knob
    automated at a steady speed is then followed at that speed, one glide
    time behind, with no step in speed at any block's edge; and where the
    automation starts or stops, the speed changes gradually instead of at
    once.

    The lag never quite arrives: `settlingGlideTimes` glide times after the
    last new value, what is left of the way (well under a thousandth of it)
    is covered in one straight line at the speed the follower had, and the
    glide lands on the design. From then on the coefficients are the
    design's, bit for bit, and a block is the plain kernel's again.

    Stable at every sample: a section is stable exactly when (a1, a2) lies
    inside the triangle |a2| < 1, |a1| < 1 + a2, which is convex. Every step
    moves the coefficients along the line from where they stand towards a
    design inside it, never beyond the design, so they stay inside. The
    moves are also slow (a glide time is at least a block and at least the
    shortest glide) and small (a large jump is cross-faded instead, see
    ChainSettings::jumps).

    The audio thread only adds, multiplies and divides: the designs come from
    the coefficient update.
*/
class CoefficientGlide
{
public:
    static constexpr double shortestGlideMilliseconds = 20.0;
    static constexpr int settlingGlideTimes = 8;
    static constexpr double ringTimesPerGlide = 16.0;

    /** The times for a rate; ends any glide. */
    void prepare (double sampleRate) noexcept;

    /** Ends a glide at once (the sections then run with the newest design). */
    void stop() noexcept   { gliding = false; }

    /** True while the coefficients are on their way to the newest design. */
    bool isGliding() const noexcept   { return gliding; }

    /** Where every section's coefficients stand (the design once a glide
        has ended). */
    const BiquadCoefficients (&position() const noexcept)[numSections]   { return ramp.position; }

    /** A new design to glide to. `standing` is the design the sections run
        with when no glide is under way; blockSize the block about to run. */
    void glideTo (const ChainSettings& target, const ChainSettings& standing, int blockSize) noexcept;

    /** Notes a block that ran without gliding: the time since the last value. */
    void countSteadyBlock (int numSamples) noexcept;

    /** Runs one block of the glide (the arguments of processBlockFast;
        `settings` gives the switches, input gain and all-pass, the glide the
        coefficients). */
    void process (float* left, float* right, int numSamples,
                  const ChainSettings& settings, ChainState& state) noexcept;

private:
    /** Per-sample steps that would take every section from where it stands
        to its target in n samples. */
    void aimOver (int n, bool eachAtItsOwnTime = false) noexcept;

    CoefficientRamp ramp;
    BiquadCoefficients targets[numSections] {};    // where the lines lead
    BiquadCoefficients landings[numSections] {};   // the designs, taken on landing
    bool gliding = false;
    bool landing = false;       // covering the rest in one line
    int time = 960;             // the longest section's glide time, in samples
    int sectionTimes[numSections] {};   // each section's glide time
    int followFor = 0;          // samples left before landing starts
    int landingLeft = 0;        // samples left of the landing line
    GlideTiming timing;
};
