// Included by EqualiserKernel.cpp inside each path's namespace, compiled for
// that path's instruction set: no include guard, and the headers it needs are
// included there first.

/*  The switched-in sections of both channels as a skewed pipeline, written
    once over a lane type L (LanesSse2.h, LanesAvx.h, LanesAvx512.h,
    LanesPortable.h) that holds L::stages consecutive sections of both
    channels in one register.

    With one section per register, section k works on sample t − k in step t
    and takes its predecessor's output of the step before (registers are
    updated from the last to the first, so each still sees its predecessor's
    previous output). All sections of a step are then independent of each
    other.

    With several sections per register a section cannot take its
    predecessor's output of the previous step: that value sits in the same
    register, so every step would wait for the whole section arithmetic of the
    step before. These pipelines are skewed by two instead: section k works on
    sample t − 2k and takes its predecessor's output of two steps before (its
    second memory, y2), which leaves a full step for the register's arithmetic
    to complete. At the block's end a section that has finished stops
    updating, so its y2 no longer lags by two steps; there the masked steps
    read `before`, the output as it was before the step.
*/
namespace KernelPipeline
{
    using namespace KernelSections;

    //==========================================================================
    /** One register of sections: L::stages consecutive stages of both
        channels, their coefficients and memories. Stages past the chain's
        last are dummies with zero coefficients whose memories are never
        stored.

        A gliding register (a knob moving, CoefficientRamp) also holds each
        stage's per-sample coefficient step and adds it to the coefficients
        before every sample the stage computes. */
    template <class L, bool glides>
    struct SectionRegister
    {
        using Vector = typename L::Vector;
        using Pair = typename L::Pair;

        Vector b0, b1, b2, a1, a2;
        Vector x1, x2, y1, y2;
        Vector before;   ///< y1 as it was before the last masked step
        Vector db0, db1, db2, da1, da2;   ///< the coefficients' per-sample steps (gliding only)

        /** A register of one coefficient, the same in both channels' lanes. */
        static Vector coefficients (const SectionAccess& access, int firstStage, int numStages,
                                    double BiquadCoefficients::* field, bool steps = false) noexcept
        {
            Pair pieces[L::stages];

            for (int s = 0; s < L::stages; ++s)
            {
                const double c = (steps ? access.coefficientSteps (firstStage + s, numStages)
                                        : access.coefficients (firstStage + s, numStages)).*field;
                pieces[s] = L::PairLanes::pair (c, c);
            }

            return L::fromPairs (pieces);
        }

        /** A register of one memory, each channel's in its lane. */
        static Vector memories (const SectionAccess& access, int firstStage, int numStages,
                                double FilterSection::* field) noexcept
        {
            Pair pieces[L::stages];

            for (int s = 0; s < L::stages; ++s)
                pieces[s] = L::PairLanes::pair (access.memory (firstStage + s, numStages, 0).*field,
                                                access.memory (firstStage + s, numStages, 1).*field);

            return L::fromPairs (pieces);
        }

        void load (const SectionAccess& access, int firstStage, int numStages) noexcept
        {
            b0 = coefficients (access, firstStage, numStages, &BiquadCoefficients::b0);
            b1 = coefficients (access, firstStage, numStages, &BiquadCoefficients::b1);
            b2 = coefficients (access, firstStage, numStages, &BiquadCoefficients::b2);
            a1 = coefficients (access, firstStage, numStages, &BiquadCoefficients::a1);
            a2 = coefficients (access, firstStage, numStages, &BiquadCoefficients::a2);
            x1 = memories (access, firstStage, numStages, &FilterSection::x1);
            x2 = memories (access, firstStage, numStages, &FilterSection::x2);
            y1 = memories (access, firstStage, numStages, &FilterSection::y1);
            y2 = memories (access, firstStage, numStages, &FilterSection::y2);
            before = y2;

            if constexpr (glides)
            {
                db0 = coefficients (access, firstStage, numStages, &BiquadCoefficients::b0, true);
                db1 = coefficients (access, firstStage, numStages, &BiquadCoefficients::b1, true);
                db2 = coefficients (access, firstStage, numStages, &BiquadCoefficients::b2, true);
                da1 = coefficients (access, firstStage, numStages, &BiquadCoefficients::a1, true);
                da2 = coefficients (access, firstStage, numStages, &BiquadCoefficients::a2, true);
            }
        }

        void store (const SectionAccess& access, int firstStage, int numStages) const noexcept
        {
            alignas (64) double v[4][2 * L::stages];
            L::store (v[0], x1);
            L::store (v[1], x2);
            L::store (v[2], y1);
            L::store (v[3], y2);

            for (int s = 0; s < L::stages && firstStage + s < numStages; ++s)
                for (int ch = 0; ch < 2; ++ch)
                    access.storeMemory (firstStage + s, ch, v[0][2 * s + ch], v[1][2 * s + ch],
                                        v[2][2 * s + ch], v[3][2 * s + ch]);

            if constexpr (glides)
            {
                // Both lanes of a stage hold the same coefficients: channel 0's.
                alignas (64) double c[5][2 * L::stages];
                L::store (c[0], b0);
                L::store (c[1], b1);
                L::store (c[2], b2);
                L::store (c[3], a1);
                L::store (c[4], a2);

                for (int s = 0; s < L::stages && firstStage + s < numStages; ++s)
                    access.storePosition (firstStage + s, { c[0][2 * s], c[1][2 * s], c[2][2 * s], c[3][2 * s], c[4][2 * s] });
            }
        }

        /** Every stage's coefficients one sample on (gliding only). */
        void advance() noexcept
        {
            b0 = L::add (b0, db0);
            b1 = L::add (b1, db1);
            b2 = L::add (b2, db2);
            a1 = L::add (a1, da1);
            a2 = L::add (a2, da2);
        }

        /** The section step of every lane:
            y = ((b0·x + b1·x1) + b2·x2) − a1·y1 − a2·y2, in double. */
        Vector output (Vector in) const noexcept
        {
            return L::sub (L::sub (L::add (L::add (L::mul (b0, in), L::mul (b1, x1)), L::mul (b2, x2)),
                                   L::mul (a1, y1)),
                           L::mul (a2, y2));
        }

        void step (Vector in) noexcept
        {
            if constexpr (glides)
                advance();

            const Vector y = output (in);
            x2 = x1;
            x1 = in;
            y2 = y1;
            y1 = y;
        }

        /** A step in which only the stages in `stageBits` run (bit s: stage
            s of the register); the others keep their memories. */
        void stepStages (unsigned stageBits, Vector in) noexcept
        {
            const Vector previous = y1;

            // A register none of whose stages runs (not started, or finished)
            // only passes its history on; otherwise the lanes are blended
            // without a branch per pattern.
            if (stageBits != 0)
            {
                if constexpr (L::stages == 1)
                {
                    step (in);
                }
                else
                {
                    const auto runs = L::maskOf (stageBits);

                    if constexpr (glides)
                    {
                        // Only the stages that run move on.
                        const Vector c0 = b0, c1 = b1, c2 = b2, c3 = a1, c4 = a2;
                        advance();
                        b0 = L::select (runs, b0, c0);
                        b1 = L::select (runs, b1, c1);
                        b2 = L::select (runs, b2, c2);
                        a1 = L::select (runs, a1, c3);
                        a2 = L::select (runs, a2, c4);
                    }

                    const Vector y = output (in);
                    x2 = L::select (runs, x1, x2);
                    x1 = L::select (runs, in, x1);
                    y2 = L::select (runs, y1, y2);
                    y1 = L::select (runs, y, y1);
                }
            }

            before = previous;
        }
    };

    //==========================================================================
    /** The chain of numStages sections: numWide registers of Wide lanes,
        then optionally one narrower Tail register for a remainder that would
        waste most of a wide one (one or two stages after full 512-bit
        registers). Pairs (one sample of both channels) come in and go out in
        the Frame lanes. */
    template <class Frame, class Wide, int numWide, class Tail, int numTail, int numStages, bool glides>
    struct SectionPipeline
    {
        static constexpr int skew = Wide::stages == 1 ? 1 : 2;
        static constexpr int lag = skew * (numStages - 1);   ///< step t puts out sample t − lag
        static constexpr int firstTailStage = numWide * Wide::stages;

        using Pair = typename Frame::Pair;

        SectionRegister<Wide, glides> wide[numWide];
        SectionRegister<Tail, glides> tail[numTail > 0 ? numTail : 1];

        void load (const SectionAccess& access) noexcept
        {
            #pragma GCC unroll 16
            for (int j = 0; j < numWide; ++j)
                wide[j].load (access, j * Wide::stages, numStages);

            if constexpr (numTail > 0)
                tail[0].load (access, firstTailStage, numStages);
        }

        void store (const SectionAccess& access) const noexcept
        {
            #pragma GCC unroll 16
            for (int j = 0; j < numWide; ++j)
                wide[j].store (access, j * Wide::stages, numStages);

            if constexpr (numTail > 0)
                tail[0].store (access, firstTailStage, numStages);
        }

        /** The values a register's inputs come from. */
        template <bool masked, class R>
        static typename R::Vector historyOf (const R& r) noexcept
        {
            if constexpr (skew == 1)
                return r.y1;
            else
                return masked ? r.before : r.y2;
        }

        template <bool masked>
        typename Wide::Vector wideInput (int j, Pair input) const noexcept
        {
            return j == 0 ? Wide::shiftIn (historyOf<masked> (wide[0]), input)
                          : Wide::shiftInFrom (historyOf<masked> (wide[j]), historyOf<masked> (wide[j - 1]));
        }

        template <bool masked>
        typename Tail::Vector tailInput() const noexcept
        {
            return Tail::shiftIn (historyOf<masked> (tail[0]), Wide::top (historyOf<masked> (wide[numWide - 1])));
        }

        Pair output() const noexcept
        {
            if constexpr (numTail > 0)
                return Tail::stage (tail[0].y1, numStages - 1 - firstTailStage);
            else
                return Wide::stage (wide[numWide - 1].y1, (numStages - 1) % Wide::stages);
        }

        Pair step (Pair input) noexcept
        {
            // The tail first: it reads the last wide register's history.
            if constexpr (numTail > 0)
                tail[0].step (tailInput<false>());

            #pragma GCC unroll 16
            for (int j = numWide - 1; j >= 0; --j)
                wide[j].step (wideInput<false> (j, input));

            return output();
        }

        /** Before the masked steps at the block's end, when the step before
            was a full one (every stage ran, so y2 is the history). */
        void afterFullSteps() noexcept
        {
            if constexpr (skew == 2)
            {
                #pragma GCC unroll 16
                for (int j = 0; j < numWide; ++j)
                    wide[j].before = wide[j].y2;

                if constexpr (numTail > 0)
                    tail[0].before = tail[0].y2;
            }
        }

        /** The stages of a register that run in step t: those whose sample
            t − skew·stage lies inside the block, a run of consecutive stages
            found without a loop (these steps are a large part of a short
            block). */
        static unsigned stagesRunning (int firstStage, int count, int t, int numSamples) noexcept
        {
            const int u = t - skew * firstStage;
            const auto floorBySkew = [] (int x) { return skew == 1 ? x : x >> 1; };   // arithmetic shift: floor
            const int last = floorBySkew (u);                    // the highest stage with sample ≥ 0
            const int first = floorBySkew (u - numSamples) + 1;  // the lowest with sample < numSamples
            const auto upTo = [count] (int stage)                // stages 0..stage
            {
                return stage < 0 ? 0u : stage >= count - 1 ? (1u << count) - 1u : (2u << stage) - 1u;
            };

            return upTo (last) & ~upTo (first - 1);
        }

        /** A step at the block's start or end, where not every stage runs. */
        Pair stepMasked (Pair input, int t, int numSamples) noexcept
        {
            if constexpr (numTail > 0)
                tail[0].stepStages (stagesRunning (firstTailStage, Tail::stages, t, numSamples), tailInput<true>());

            #pragma GCC unroll 16
            for (int j = numWide - 1; j >= 0; --j)
                wide[j].stepStages (stagesRunning (j * Wide::stages, Wide::stages, t, numSamples),
                                    wideInput<true> (j, input));

            return output();
        }
    };

    /** Bypass, or no section switched in: the colouring feeds the all-pass. */
    template <class Frame>
    struct NoSections
    {
        static constexpr int lag = 0;
        using Pair = typename Frame::Pair;

        void load (const SectionAccess&) noexcept {}
        void store (const SectionAccess&) const noexcept {}
        Pair step (Pair input) noexcept { return input; }
        Pair stepMasked (Pair input, int, int) noexcept { return input; }
        void afterFullSteps() noexcept {}
    };

    //==========================================================================
    /** The pipeline a path (see EqualiserKernel.cpp) runs for a number of
        switched-in sections: full registers of the path's Wide lanes; a
        one- or two-stage remainder after four-stage registers goes to a
        narrower tail register, which costs a quarter or half of a full one;
        a single section runs in the Frame lanes alone. */
    template <class Path, int numStages, bool glides>
    struct LayoutFor
    {
        using Frame = typename Path::Frame;
        using Wide = typename Path::Wide;

        static constexpr int perRegister = Wide::stages;
        static constexpr int remainder = numStages % perRegister;
        static constexpr int tailStages = numStages > perRegister && remainder != 0 && remainder < perRegister - 1
                                              ? remainder : 0;

        using Type = SectionPipeline<Frame, Wide, (numStages - tailStages + perRegister - 1) / perRegister,
                                     typename Path::template Tail<tailStages>, (tailStages > 0 ? 1 : 0), numStages,
                                     glides>;
    };

    template <class Path, bool glides>
    struct LayoutFor<Path, 1, glides>
    {
        using Frame = typename Path::Frame;
        using Type = SectionPipeline<Frame, Frame, 1, Frame, 0, 1, glides>;
    };

    template <class Path, bool glides>
    struct LayoutFor<Path, 0, glides>
    {
        using Type = NoSections<typename Path::Frame>;
    };
}
