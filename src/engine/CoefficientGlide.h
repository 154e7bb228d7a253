#pragma once

#include "ChainSettings.h"
#include "CoefficientRamp.h"
#include "ChainState.h"
#include "CoefficientPathAverage.h"
#include "GlideTiming.h"

#include <cstdint>

/** A knob's move reaching the sound as a glide: the running sections'
    coefficients move sample by sample from where they stand towards the
    newest design, instead of stepping at a block's edge or fading between
    two chains.

    Two stages. A lag follows the newest design like a first-order lag: in
    every block it moves in a straight line, at a speed that would reach the
    design after one glide time (what is left of the way, over that time), so
    each block covers a share of the rest of the way. The glide time follows
    how often new values come (GlideTiming: twice the interval between them)
    and is at least `shortestGlideMilliseconds`; a section whose poles ring
    long (a high-pass or a shelf near the bottom of its range) takes
    `ringTimesPerGlide` of its ring times (at most the longest glide), since
    coefficients that move faster than the section rings make it thump.

    The coefficients do not take the lag's path itself: it bends at every
    new value, and a section near its corner (a high-pass with a sine just
    above it) turns bends that come at the block rate into sidebands. They
    take the lag's path averaged over a sliding window of half a glide time
    (the interval between values, as it was when the glide set off;
    CoefficientPathAverage): a curve whose slope moves continuously, which
    sets off from rest and comes to rest on the design, and in which bends
    at a steady interval leave nothing at that interval's rate. The kernel
    moves coefficients in straight lines, so the curve is followed in chords
    of at most `longestChord` samples.

    The lag never quite arrives: `settlingGlideTimes` glide times after the
    last new value, what is left of its way (well under a thousandth of it)
    is covered in one straight line at the speed it had; once the window has
    passed that landing, the coefficients are the design's, bit for bit,
    and a block is the plain kernel's again.

    Stable at every sample: a section is stable exactly when (a1, a2) lies
    inside the triangle |a2| < 1, |a1| < 1 + a2, which is convex. The lag
    moves along the line from where it stands towards a design inside it,
    never beyond the design, so its path stays inside; an average over the
    path, and a chord between two averages, stay inside too. The moves are
    also slow (a glide time is at least a block and at least the shortest
    glide) and small (a large jump is cross-faded instead, see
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

    /** The longest straight piece of the curve (one kernel run each): a
        chord's sag from the curve grows with the square of its length, and
        at this length it stays far below what the lag's bends were; a
        block of 512 costs two runs. */
    static constexpr int longestChord = 256;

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
    /** Moves the lag to where it stands at the end of a block of
        numSamples: each section a share of the rest of its way (or along
        the landing line). */
    void moveLag (int numSamples) noexcept;

    /** Steps that take every section from where it stands to the average
        at time t, n samples on. */
    void aimAt (std::int64_t t, int n) noexcept;

    CoefficientRamp ramp;
    BiquadCoefficients targets[numSections] {};    // where the lag leads
    BiquadCoefficients landings[numSections] {};   // the designs, taken on landing
    BiquadCoefficients lag[numSections] {};        // where the lag stands
    CoefficientPathAverage path;                   // the lag's path, averaged
    std::int64_t now = 0;       // samples since the glide set off
    std::int64_t landedAt = -1; // when the lag landed on the designs, if it has
    bool gliding = false;
    bool landing = false;       // the lag covering the rest in one line
    int time = 960;             // the longest section's glide time, in samples
    int sectionTimes[numSections] {};   // each section's glide time
    int followFor = 0;          // samples left before landing starts
    int landingLeft = 0;        // samples left of the landing line
    GlideTiming timing;
};
