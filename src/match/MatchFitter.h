#pragma once

#include "LongTermSpectrum.h"
#include "MatchOptions.h"

#include "dsp/ParameterTable.h"

#include <functional>
#include <stdexcept>
#include <vector>

/** The curves of a match on the points it used, in dB, for plotting. The
    spectra are relative to the reference's mean level; the sources are
    moved by the level difference so the shapes lie on top of each other. */
struct MatchCurves
{
    std::vector<double> frequencies;
    std::vector<double> reference, sourceBefore, sourceAfter;
    std::vector<double> target;     ///< what the fit aimed at (reference − source, times the amount), level removed
    std::vector<double> fitted;     ///< what the setting does to the smoothed source, same level
};

/** What a match found. */
struct MatchResult
{
    /** All 25 values, normalised: the fitted knobs, the switches that take
        sections out, every other parameter at its default. */
    ParameterValues settings;

    /** RMS difference in dB of the smoothed spectra over the range, level
        removed, before and (as the setting predicts) after. */
    double errorBeforeDb = 0.0, errorAfterDb = 0.0;

    /** How much louder the reference is than the matched source, in dB
        (the mean difference over the range). */
    double levelDb = 0.0;

    MatchCurves curves;
};

/** Fits Lumarin's own knobs so the source takes the reference's tonal
    balance: a deterministic search (a coarse grid band by band from
    several orders, then Levenberg-Marquardt on every knob together, the
    best few starts each carried through the local stages) on the
    response of the engine's real section designs, every knob within its
    range. The low-cut and high-cut are tried and kept only where they
    help; a band whose removal costs (almost) nothing is switched out. */
namespace MatchFitter
{
    /** A band or cut is switched out only when leaving it out costs less
        than this (dB of error): when it truly does not help. A larger
        allowance trades accuracy for fewer sections, and several bands
        switched out each at that price add up on real music. */
    constexpr double switchOutCostDb = 0.002;

    /** Asked before each trial setting is evaluated: true stops the fit
        there, so whoever waits for it (a closing panel) is not kept waiting. */
    using ShouldStop = std::function<bool()>;

    /** What fit throws when shouldStop said stop: there is no result. */
    struct Cancelled  : std::runtime_error
    {
        Cancelled() : std::runtime_error ("the match's fit was cancelled") {}
    };

    /** Throws std::invalid_argument when the range holds too few usable
        points (see MatchTarget), Cancelled when shouldStop said stop. Without
        a stop the result does not depend on shouldStop. */
    MatchResult fit (const LongTermSpectrum& source, const LongTermSpectrum& reference, const MatchOptions& options,
                     const ShouldStop& shouldStop = {});

    /** The error between two spectra as they are, and the frequencies it covered. */
    struct Measurement
    {
        double errorDb;
        double lowestHz, highestHz;   ///< the first and last frequencies where both have sound
    };

    /** The error between the two spectra as they are (no fit). */
    Measurement measureError (const LongTermSpectrum& source, const LongTermSpectrum& reference, const MatchOptions& options);
}
