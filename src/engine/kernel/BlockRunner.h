// Included by EqualiserKernel.cpp inside each path's namespace, compiled for
// that path's instruction set: no include guard, and the headers it needs are
// included there first.

/*  One block through the chain, written once for every path (see
    EqualiserKernel.cpp): gain, draws and colouring ahead in chunks, the
    section pipeline, narrowing and the all-pass per frame. Every addition and
    multiplication is the reference chain's, in the same order and width.
*/
namespace KernelPipeline
{
    // Frames per chunk of precomputed draws and coloured input; bounds the
    // stack scratch (about 16 KB) whatever the host's block size.
    constexpr int chunkFrames = 256;

    alignas (64) inline const float silentInput[chunkFrames] = {};

    /** The colouring, in double on every lane of L:
        x + ((r3·c5·x⁵) + ((r2·c3·x³) + (r1·c2·x²))), each product formed
        left to right. */
    template <class L>
    typename L::Vector colour (typename L::Vector x, typename L::Vector r1,
                               typename L::Vector r2, typename L::Vector r3) noexcept
    {
        const auto c2 = L::broadcast (Colouring::secondHarmonic);
        const auto c3 = L::broadcast (Colouring::thirdHarmonic);
        const auto c5 = L::broadcast (Colouring::fifthHarmonic);

        const auto t2 = L::mul (L::mul (L::mul (r1, c2), x), x);
        const auto t3 = L::mul (L::mul (L::mul (L::mul (r2, c3), x), x), x);
        const auto t5 = L::mul (L::mul (L::mul (L::mul (L::mul (L::mul (r3, c5), x), x), x), x), x);
        return L::add (L::add (t5, L::add (t3, t2)), x);
    }

    /** Gain and colouring of a chunk, both channels in the lanes of a Frame
        pair (frame i at coloured[2i], coloured[2i + 1]); the draws come from
        interleaved scalar generator streams. */
    template <class Frame>
    struct DrawnColouring
    {
        alignas (64) double draws[2 * 3 * chunkFrames];

        void prepare (bool stereo) noexcept
        {
            if (! stereo)
                std::fill (draws, draws + 2 * 3 * chunkFrames, 0.0);   // idle lane stays finite
        }

        void run (const float* input0, const float* input1, int count, float gain,
                  int64_t& seed0, int64_t* seed1, double* coloured) noexcept
        {
            // Draw 3i + d of a channel goes to draws[2 (3i + d) + channel].
            RandomSequence::fillDoubles (seed0, draws, 3 * count, 2);

            if (seed1 != nullptr)
                RandomSequence::fillDoubles (*seed1, draws + 1, 3 * count, 2);

            const auto g = Frame::floats (gain, gain);

            for (int i = 0; i < count; ++i)
                Frame::storePair (coloured + 2 * i,
                                  colour<Frame> (Frame::gained (input0[i], input1[i], g),
                                                 Frame::loadPair (draws + 6 * i),
                                                 Frame::loadPair (draws + 6 * i + 2),
                                                 Frame::loadPair (draws + 6 * i + 4)));
        }
    };

    /** The two channels' all-passes side by side, in single:
        out = c·lastOutput + (lastInput − c·v). */
    template <class Frame>
    struct StereoAllpass
    {
        using Floats = typename Frame::Floats;

        Floats c, lastInput, lastOutput;

        void run (typename Frame::Pair y, float* channel0, float* channel1, int n) noexcept
        {
            const Floats v = Frame::narrow (y);
            const Floats out = Frame::addFloats (Frame::mulFloats (c, lastOutput),
                                                 Frame::subFloats (lastInput, Frame::mulFloats (c, v)));
            lastInput = v;
            lastOutput = out;

            channel0[n] = Frame::channel0Of (out);

            if (channel1 != nullptr)
                channel1[n] = Frame::channel1Of (out);
        }
    };

    /** The whole block through one pipeline: the sample read for step t is
        written back at step t + lag, so working in place is safe.

        The pipeline is all runBlock knows of the sections (load, step,
        stepMasked, afterFullSteps, store, lag). A fade between an old and a
        new chain (switches, bypass, coefficients) is one more type with
        those members: it steps both pipelines and mixes their outputs frame
        by frame, and runBlock takes it in place of one. */
    template <class Path, class Pipeline>
    void runBlock (const SectionAccess& access, float* channel0, float* channel1, int numSamples,
                   float (&allpassLastInput)[2], float (&allpassLastOutput)[2], int64_t& randomSeed) noexcept
    {
        using Frame = typename Path::Frame;
        constexpr int lag = Pipeline::lag;
        const bool stereo = channel1 != nullptr;

        Pipeline pipeline;
        pipeline.load (access);

        StereoAllpass<Frame> allpass;
        allpass.c = Frame::floats (access.settings.allpassCoefficient, access.settings.allpassCoefficient);
        allpass.lastInput = Frame::floats (allpassLastInput[0], stereo ? allpassLastInput[1] : 0.0f);
        allpass.lastOutput = Frame::floats (allpassLastOutput[0], stereo ? allpassLastOutput[1] : 0.0f);

        typename Path::Colouring colourer;
        colourer.prepare (stereo);
        alignas (64) double coloured[2 * chunkFrames];

        // Channel 1's draws follow all of channel 0's.
        int64_t seed0 = randomSeed;
        int64_t seed1 = stereo ? RandomSequence::advance (randomSeed, 3 * (uint64_t) numSamples) : 0;

        for (int start = 0; start < numSamples; start += chunkFrames)
        {
            const int count = std::min (chunkFrames, numSamples - start);
            colourer.run (channel0 + start, stereo ? channel1 + start : silentInput, count,
                          access.settings.inputGain, seed0, stereo ? &seed1 : nullptr, coloured);

            int i = 0;

            for (; i < count && start + i < lag; ++i)
                pipeline.stepMasked (Frame::loadPair (coloured + 2 * i), start + i, numSamples);

            // Two steps per pass let the compiler rotate the memories through
            // registers instead of copying them.
            #pragma GCC unroll 2
            for (; i < count; ++i)
                allpass.run (pipeline.step (Frame::loadPair (coloured + 2 * i)), channel0, channel1, start + i - lag);
        }

        // The steps at the block's end, where the later stages finish.
        if (numSamples > lag)
            pipeline.afterFullSteps();

        for (int t = numSamples; t < numSamples + lag; ++t)
        {
            const auto y = pipeline.stepMasked (Frame::zeroPair(), t, numSamples);

            if (t >= lag)
                allpass.run (y, channel0, channel1, t - lag);
        }

        pipeline.store (access);

        allpassLastInput[0] = Frame::channel0Of (allpass.lastInput);
        allpassLastOutput[0] = Frame::channel0Of (allpass.lastOutput);

        if (stereo)
        {
            allpassLastInput[1] = Frame::channel1Of (allpass.lastInput);
            allpassLastOutput[1] = Frame::channel1Of (allpass.lastOutput);
        }

        randomSeed = stereo ? seed1 : seed0;
    }

    /** runBlock with the pipeline for the block's number of switched-in
        sections, one direct call per count (so that the path's entry point
        can flatten them all into its own instruction set). */
    template <class Path, bool glides, int... counts>
    void runForCount (std::integer_sequence<int, counts...>, const SectionAccess& access,
                      float* channel0, float* channel1, int numSamples,
                      float (&allpassLastInput)[2], float (&allpassLastOutput)[2], int64_t& randomSeed) noexcept
    {
        const int count = access.active.count;
        ((count == counts ? runBlock<Path, typename LayoutFor<Path, counts, glides>::Type> (
                                access, channel0, channel1, numSamples, allpassLastInput, allpassLastOutput, randomSeed)
                          : void()), ...);
    }

    /** The block with fixed coefficients, or with coefficients that move
        every sample when the access carries a ramp (a separate pipeline, so
        the steady block pays nothing for gliding). */
    template <class Path>
    void runPath (const SectionAccess& access, float* channel0, float* channel1, int numSamples,
                  float (&allpassLastInput)[2], float (&allpassLastOutput)[2], int64_t& randomSeed) noexcept
    {
        if (access.ramp != nullptr)
            runForCount<Path, true> (std::make_integer_sequence<int, numSections + 1>(), access, channel0, channel1,
                                     numSamples, allpassLastInput, allpassLastOutput, randomSeed);
        else
            runForCount<Path, false> (std::make_integer_sequence<int, numSections + 1>(), access, channel0, channel1,
                                      numSamples, allpassLastInput, allpassLastOutput, randomSeed);
    }
}
