#include "MatchFitter.h"

#include "ChainPowerResponse.h"
#include "MatchTarget.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
    using namespace ParameterTable;

    /** A group of knobs the fit moves together and switches in or out as one. */
    struct Band
    {
        std::vector<int> knobs;
        int gain;                   ///< its gain knob; -1 for the cuts
        int onSwitch;               ///< the switch that lets it in
    };

    enum BandIndex { low, lowMid, mid, highMid, high, lowCut, highCut, numBands };

    /** How many of the best global starts the local stages finish. */
    constexpr int finishedStarts = 3;

    /** Points of the coarse grid along a band's frequency. */
    constexpr int coarseFrequencies = 16;

    const std::array<Band, numBands> bands =
    {{
        { { lowFreq, lowGain },                    lowGain,     lfIn },
        { { lowMidFreq, lowMidGain, lowMidQ },     lowMidGain,  lmfIn },
        { { midFreq, midGain, midQ },              midGain,     mfIn },
        { { highMidFreq, highMidGain, highMidQ },  highMidGain, hmfIn },
        { { highFreq, highGain },                  highGain,    hfIn },
        { { highpassFreq },                        -1,          lowcutIn },
        { { lowpassFreq },                         -1,          highcutIn },
    }};

    constexpr BandIndex toneBands[] = { low, lowMid, mid, highMid, high };

    /** Normalised value of a gain knob for a gain in dB. */
    double gainValue (int knob, double db)   { return (db - entries[knob].mapping.start) / entries[knob].mapping.span; }
    double gainDb (int knob, double v)       { return physicalValue (knob, v); }

    ParameterValues defaults()
    {
        ParameterValues v;
        for (int i = 0; i < numParameters; ++i)
            v[i] = entries[i].defaultValue;
        return v;
    }

    /** The setting being fitted, with each section's power gain cached and
        redesigned only when a knob it reads changes. */
    class Search
    {
    public:
        Search (const MatchTarget& t, double sampleRate, const MatchFitter::ShouldStop& stop)
            : target (&t), shouldStop (&stop), model (t.firstGridPoint(), t.endGridPoint(), sampleRate), values (defaults()),
              points ((size_t) model.numPoints()), total ((size_t) model.numPoints()), change (t.points().size())
        {
            for (auto& g : sectionGain)
                g.assign (points, 1.0);

            for (int b = 0; b < numBands; ++b)
                setBand ((BandIndex) b, false);

            dirty = SectionTable::allSections;
        }

        const ParameterValues& settings() const noexcept   { return values; }
        bool isOn (BandIndex b) const noexcept             { return on[b]; }

        void setKnob (int knob, double v)
        {
            if (values[knob] != v)
            {
                values[knob] = v;
                dirty |= SectionTable::sectionsReading (knob);
            }
        }

        /** Switches a band in or out. The cuts share LPHP_In, on while
            either is; with both out their own switches keep their defaults. */
        void setBand (BandIndex b, bool isOn)
        {
            on[b] = isOn;

            if (b != lowCut && b != highCut)
                values[bands[(size_t) b].onSwitch] = isOn ? 1.0 : 0.0;

            const bool anyCut = on[lowCut] || on[highCut];
            values[lphpIn] = anyCut ? 1.0 : 0.0;
            values[lowcutIn] = ! anyCut || on[lowCut] ? 1.0 : 0.0;
            values[highcutIn] = ! anyCut || on[highCut] ? 1.0 : 0.0;
        }

        /** Switches a band out and puts its knobs back to their defaults. */
        void clearBand (BandIndex b)
        {
            setBand (b, false);

            for (const int k : bands[(size_t) b].knobs)
                setKnob (k, entries[k].defaultValue);
        }

        /** The change the current setting makes to the smoothed source, in dB per usable point. */
        const std::vector<double>& currentChange()
        {
            // Every trial passes here: the one place a fit can be stopped.
            if (*shouldStop && (*shouldStop)())
                throw MatchFitter::Cancelled();

            for (int s = 0; s < numSections; ++s)
                if ((dirty >> s) & 1u)
                    model.sectionPowerGain (s, values, sectionGain[(size_t) s].data());

            dirty = 0;
            std::fill (total.begin(), total.end(), 1.0);
            const auto active = ChainPowerResponse::activeSections (values);

            for (int s = 0; s < numSections; ++s)
                if ((active >> s) & 1u)
                    for (size_t i = 0; i < points; ++i)
                        total[i] *= sectionGain[(size_t) s][i];

            target->smoothedChangeDb (total.data(), change.data());
            return change;
        }

        double error()   { return target->errorAgainstTarget (currentChange().data()); }

        /** The best point of a grid over one band's knobs, the others held. */
        void coarseGrid (BandIndex b)
        {
            const auto& band = bands[(size_t) b];

            if (band.gain < 0)
                return coarseCut (b);
            const bool hasQ = band.knobs.size() == 3;
            const double gainStep = hasQ ? 2.0 : 1.0;

            // Frequencies spaced evenly in octaves over the knob's range.
            const auto& fm = entries[band.knobs[0]].mapping;
            const double loHz = fm.start, hiHz = fm.start + fm.span;
            std::vector<double> freqs, gains, qs { entries[band.knobs.back()].defaultValue };

            for (int i = 0; i < coarseFrequencies; ++i)
                freqs.push_back ((loHz * std::pow (hiHz / loHz, i / (coarseFrequencies - 1.0)) - loHz) / (hiHz - loHz));

            for (double db = -12.0; db <= 12.0 + 1.0e-9; db += gainStep)
                if (std::abs (db) > 1.0e-9)
                    gains.push_back (gainValue (band.gain, db));

            if (hasQ)
                qs = { 0.0, 0.2, 0.45, 0.8 };

            setBand (b, true);
            double best = error();
            std::vector<double> bestValues;

            for (const int k : band.knobs)
                bestValues.push_back (values[k]);

            for (const double f : freqs)
                for (const double g : gains)
                    for (const double q : qs)
                    {
                        setKnob (band.knobs[0], f);
                        setKnob (band.gain, g);

                        if (hasQ)
                            setKnob (band.knobs[2], q);

                        if (const double e = error(); e < best)
                        {
                            best = e;
                            bestValues.clear();

                            for (const int k : band.knobs)
                                bestValues.push_back (values[k]);
                        }
                    }

            for (size_t i = 0; i < band.knobs.size(); ++i)
                setKnob (band.knobs[i], bestValues[i]);
        }

        /** A cut at the best of a row of frequencies, or out if none helps. */
        void coarseCut (BandIndex b)
        {
            const int knob = bands[(size_t) b].knobs[0];
            setBand (b, false);
            double best = error(), bestValue = -1.0;
            setBand (b, true);

            for (int i = 0; i <= 20; ++i)
            {
                setKnob (knob, i / 20.0);

                if (const double e = error(); e < best)
                    best = e, bestValue = i / 20.0;
            }

            if (bestValue < 0.0)
                clearBand (b);
            else
                setKnob (knob, bestValue);
        }

        /** Levenberg-Marquardt over the knobs of every band that is in,
            each kept within 0..1. */
        double refine (int maxIterations = 60)
        {
            std::vector<int> knobs;

            for (int b = 0; b < numBands; ++b)
                if (on[b])
                    for (const int k : bands[(size_t) b].knobs)
                        knobs.push_back (k);

            const size_t p = knobs.size(), n = change.size();

            if (p == 0)
                return error();

            std::vector<double> r (n), trial (n), jacobian (n * p), x (p), step (p), a (p * p), g (p);
            auto residualsInto = [&] (std::vector<double>& out) { target->residuals (currentChange().data(), out.data()); };
            auto cost = [] (const std::vector<double>& res) { double c = 0.0; for (const double e : res) c += e * e; return c; };

            for (size_t i = 0; i < p; ++i)
                x[i] = values[knobs[i]];

            residualsInto (r);
            double current = cost (r), lambda = 1.0e-2;

            for (int iteration = 0; iteration < maxIterations; ++iteration)
            {
                // Forward differences, stepping inwards at the range's ends.
                for (size_t i = 0; i < p; ++i)
                {
                    const double h = x[i] > 0.5 ? -1.0e-4 : 1.0e-4;
                    setKnob (knobs[i], x[i] + h);
                    residualsInto (trial);
                    setKnob (knobs[i], x[i]);

                    for (size_t j = 0; j < n; ++j)
                        jacobian[j * p + i] = (trial[j] - r[j]) / h;
                }

                std::fill (a.begin(), a.end(), 0.0);
                std::fill (g.begin(), g.end(), 0.0);

                for (size_t j = 0; j < n; ++j)
                    for (size_t i = 0; i < p; ++i)
                    {
                        g[i] += jacobian[j * p + i] * r[j];

                        for (size_t k = 0; k <= i; ++k)
                            a[i * p + k] += jacobian[j * p + i] * jacobian[j * p + k];
                    }

                for (size_t i = 0; i < p; ++i)
                    for (size_t k = 0; k < i; ++k)
                        a[k * p + i] = a[i * p + k];

                // A knob at the end of its range that the descent would push
                // further out is held there for this step and the others
                // solved without it; clamping it after the solve instead
                // spoils the step of every knob it is coupled to, and the
                // search stalls on the range's edge.
                for (size_t i = 0; i < p; ++i)
                    if ((x[i] <= 0.0 && g[i] > 0.0) || (x[i] >= 1.0 && g[i] < 0.0))
                    {
                        for (size_t k = 0; k < p; ++k)
                            a[i * p + k] = a[k * p + i] = 0.0;

                        a[i * p + i] = 1.0;
                        g[i] = 0.0;
                    }

                bool improved = false;

                while (lambda < 1.0e10)
                {
                    if (solveDamped (a, g, lambda, step))
                    {
                        for (size_t i = 0; i < p; ++i)
                            setKnob (knobs[i], std::clamp (x[i] - step[i], 0.0, 1.0));

                        residualsInto (trial);
                        const double c = cost (trial);

                        if (c < current)
                        {
                            const double gain = current - c;
                            current = c;
                            r.swap (trial);

                            for (size_t i = 0; i < p; ++i)
                                x[i] = values[knobs[i]];

                            lambda = std::max (1.0e-7, lambda / 3.0);
                            improved = gain > 1.0e-9 * (1.0 + current);
                            break;
                        }
                    }

                    lambda *= 4.0;
                }

                for (size_t i = 0; i < p; ++i)
                    setKnob (knobs[i], x[i]);

                if (! improved)
                    break;
            }

            return error();
        }

        /** Every value, so a trial can be undone. */
        struct Snapshot
        {
            ParameterValues values;
            std::array<bool, numBands> on;
        };

        Snapshot snapshot() const   { return { values, on }; }

        void restore (const Snapshot& s)
        {
            for (int i = 0; i < numParameters; ++i)
                setKnob (i, s.values[i]);

            on = s.on;
        }

    private:
        /** Solves (A + λ·diag A) step = g by Gaussian elimination with
            partial pivoting; false when the system is singular. */
        static bool solveDamped (const std::vector<double>& a, const std::vector<double>& g, double lambda, std::vector<double>& step)
        {
            const size_t p = g.size();
            std::vector<double> m (p * (p + 1));

            for (size_t i = 0; i < p; ++i)
            {
                for (size_t k = 0; k < p; ++k)
                    m[i * (p + 1) + k] = a[i * p + k];

                m[i * (p + 1) + i] += lambda * (a[i * p + i] + 1.0e-9);
                m[i * (p + 1) + p] = g[i];
            }

            for (size_t c = 0; c < p; ++c)
            {
                size_t pivot = c;

                for (size_t i = c + 1; i < p; ++i)
                    if (std::abs (m[i * (p + 1) + c]) > std::abs (m[pivot * (p + 1) + c]))
                        pivot = i;

                if (std::abs (m[pivot * (p + 1) + c]) < 1.0e-300)
                    return false;

                if (pivot != c)
                    for (size_t k = 0; k <= p; ++k)
                        std::swap (m[c * (p + 1) + k], m[pivot * (p + 1) + k]);

                for (size_t i = c + 1; i < p; ++i)
                {
                    const double f = m[i * (p + 1) + c] / m[c * (p + 1) + c];

                    for (size_t k = c; k <= p; ++k)
                        m[i * (p + 1) + k] -= f * m[c * (p + 1) + k];
                }
            }

            step.assign (p, 0.0);

            for (size_t i = p; i-- > 0;)
            {
                double s = m[i * (p + 1) + p];

                for (size_t k = i + 1; k < p; ++k)
                    s -= m[i * (p + 1) + k] * step[k];

                step[i] = s / m[i * (p + 1) + i];
            }

            return true;
        }

        const MatchTarget* target;
        const MatchFitter::ShouldStop* shouldStop;
        ChainPowerResponse model;
        ParameterValues values;
        std::array<bool, numBands> on {};
        size_t points;
        std::array<std::vector<double>, numSections> sectionGain;
        std::vector<double> total, change;
        SectionMask dirty = 0;
    };

    /** The orders the coarse stage visits the bands in: each start can
        settle into another arrangement of the bands, and the best wins. */
    const std::vector<std::vector<BandIndex>> startOrders =
    {
        { low, lowMid, mid, highMid, high },
        { high, highMid, mid, lowMid, low },
        { mid, lowMid, highMid, low, high },
        { lowCut, highCut, low, lowMid, mid, highMid, high },
        { lowCut, highCut, high, highMid, mid, lowMid, low },
    };

    /** Moves each band that is in, one at a time, to the best point of its
        coarse grid against what the others leave, and refines: a band
        stuck where another one does its work gets out of the way. Kept
        only when the error falls. */
    void reseatBands (Search& search)
    {
        for (int round = 0; round < 2; ++round)
        {
            bool improved = false;

            for (const auto b : toneBands)
            {
                if (! search.isOn (b))
                    continue;

                const auto before = search.snapshot();
                const double error = search.error();
                search.coarseGrid (b);

                if (search.refine() < error - 1.0e-6)
                    improved = true;
                else
                    search.restore (before);
            }

            if (! improved)
                break;
        }
    }

    /** Clears two bands and places them again, one after the other on
        their coarse grids, then refines: two bands that have taken each
        other's places (a cut where the other lifts) swap back. Kept only
        when the error falls. */
    void reseatPairs (Search& search)
    {
        for (size_t i = 0; i < std::size (toneBands); ++i)
            for (size_t j = 0; j < std::size (toneBands); ++j)
            {
                const auto a = toneBands[i], b = toneBands[j];

                if (a == b || ! search.isOn (a) || ! search.isOn (b))
                    continue;

                const auto before = search.snapshot();
                const double error = search.error();
                search.clearBand (a);
                search.clearBand (b);
                search.coarseGrid (a);
                search.coarseGrid (b);

                if (! (search.refine() < error - 1.0e-6))
                    search.restore (before);
            }
    }

    /** Tries a cut at each of a row of settings; keeps it when, refined
        with everything else, it helps by more than switching a band in
        must. */
    void tryCut (Search& search, BandIndex cut)
    {
        const auto before = search.snapshot();
        const double error = search.error();
        const int knob = bands[(size_t) cut].knobs[0];

        search.setBand (cut, true);
        double best = 1.0e300, bestValue = 0.0;

        for (int i = 0; i <= 20; ++i)
        {
            search.setKnob (knob, i / 20.0);

            if (const double e = search.error(); e < best)
                best = e, bestValue = i / 20.0;
        }

        search.setKnob (knob, bestValue);
        search.refine();
        reseatBands (search);
        const double refined = search.error();

        if (! (refined < error - MatchFitter::switchOutCostDb))
            search.restore (before);
    }

    /** Switches out, one at a time from the smallest gain up, each band
        whose absence the rest can make up for. */
    void switchOutIdleBands (Search& search)
    {
        std::vector<BandIndex> order;

        for (const auto b : toneBands)
            if (search.isOn (b))
                order.push_back (b);

        std::stable_sort (order.begin(), order.end(), [&] (BandIndex x, BandIndex y)
        {
            const auto& v = search.settings();
            return std::abs (gainDb (bands[x].gain, v[bands[x].gain])) < std::abs (gainDb (bands[y].gain, v[bands[y].gain]));
        });

        for (const auto b : order)
        {
            const auto before = search.snapshot();
            const double error = search.error();
            search.clearBand (b);
            const double without = search.refine();

            if (without > error + MatchFitter::switchOutCostDb)
                search.restore (before);
        }

        for (const BandIndex cut : { lowCut, highCut })
            if (search.isOn (cut))
            {
                const auto before = search.snapshot();
                const double error = search.error();
                search.clearBand (cut);

                if (search.refine() > error + MatchFitter::switchOutCostDb)
                    search.restore (before);
            }
    }

    MatchCurves curvesOf (const MatchTarget& t, const std::vector<double>& change)
    {
        MatchCurves c;
        const size_t n = t.points().size();
        double refMean = 0.0, beforeLevel = 0.0, targetMean = 0.0, changeMean = 0.0;

        for (size_t j = 0; j < n; ++j)
        {
            refMean += t.referenceDb()[j];
            beforeLevel += t.referenceDb()[j] - t.sourceDb()[j];
            targetMean += t.targetDb()[j];
            changeMean += change[j];
        }

        refMean /= (double) n, beforeLevel /= (double) n, targetMean /= (double) n, changeMean /= (double) n;
        const double afterLevel = t.levelDifference (change.data());

        for (size_t j = 0; j < n; ++j)
        {
            c.frequencies.push_back (SpectrumGrid::frequency (t.points()[j]));
            c.reference.push_back (t.referenceDb()[j] - refMean);
            c.sourceBefore.push_back (t.sourceDb()[j] + beforeLevel - refMean);
            c.sourceAfter.push_back (t.sourceDb()[j] + change[j] + afterLevel - refMean);
            c.target.push_back (t.targetDb()[j] - targetMean);
            c.fitted.push_back (change[j] - changeMean);
        }

        return c;
    }
}

MatchResult MatchFitter::fit (const LongTermSpectrum& source, const LongTermSpectrum& reference, const MatchOptions& options,
                              const ShouldStop& shouldStop)
{
    const MatchTarget target (source, reference, options);

    // Global stage: the coarse grid band by band from each order, every
    // knob refined together after each round.
    std::vector<std::pair<double, Search>> starts;

    for (const auto& order : startOrders)
    {
        Search search (target, options.sampleRate, shouldStop);

        for (int round = 0; round < 2; ++round)
        {
            for (const auto b : order)
                search.coarseGrid (b);

            search.refine();
        }

        starts.emplace_back (search.error(), search);
    }

    // The best starts are each carried through the local stages: the start
    // that is best after the global stage is not always the one that ends
    // best, since moving bands and cuts can open another basin.
    std::stable_sort (starts.begin(), starts.end(), [] (const auto& x, const auto& y) { return x.first < y.first; });
    starts.erase (starts.begin() + std::min ((long) starts.size(), (long) finishedStarts), starts.end());

    Search best (target, options.sampleRate, shouldStop);
    double bestError = 1.0e300;

    for (auto& [startError, search] : starts)
    {
        reseatBands (search);
        reseatPairs (search);
        tryCut (search, lowCut);
        tryCut (search, highCut);
        switchOutIdleBands (search);
        reseatBands (search);

        if (const double e = search.refine(); e < bestError)
            bestError = e, best = search;
    }

    // The plug-in holds each value as a 32-bit float: fit what it will run.
    auto v = best.settings();

    for (int i = 0; i < numParameters; ++i)
        best.setKnob (i, (double) (float) v[i]);

    const auto change = best.currentChange();

    MatchResult result;
    result.settings = best.settings();
    const std::vector<double> none (change.size(), 0.0);
    result.errorBeforeDb = target.errorAgainstReference (none.data());
    result.errorAfterDb = target.errorAgainstReference (change.data());
    result.levelDb = target.levelDifference (change.data());
    result.curves = curvesOf (target, change);

    if (options.applyLevel)
        result.settings[inputGain] = (double) (float) std::clamp (gainValue (inputGain, result.levelDb), 0.0, 1.0);

    return result;
}

MatchFitter::Measurement MatchFitter::measureError (const LongTermSpectrum& source, const LongTermSpectrum& reference, const MatchOptions& options)
{
    const MatchTarget target (source, reference, options);
    const std::vector<double> none (target.points().size(), 0.0);
    return { target.errorAgainstReference (none.data()),
             SpectrumGrid::frequency (target.points().front()), SpectrumGrid::frequency (target.points().back()) };
}
