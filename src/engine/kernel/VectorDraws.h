// Included by EqualiserKernel.cpp inside each path's namespace, compiled for
// that path's instruction set: no include guard, and the headers it needs are
// included there first.

/*  The colouring of the AVX-512 path: the draws come from vector generator
    streams and the polynomial (colour, written once in BlockRunner.h) runs
    on eight frames of a channel at once.
*/
namespace KernelPipeline
{
    /** Generator steps from a seed to each draw of eight frames: draw d
        (0..2) of frame i is 3i + d + 1 steps on. */
    struct DrawJumps
    {
        uint64_t multiplier[3][8];
        uint64_t increment[3][8];
    };

    constexpr DrawJumps makeDrawJumps() noexcept
    {
        DrawJumps jumps {};

        for (int d = 0; d < 3; ++d)
            for (int i = 0; i < 8; ++i)
            {
                const auto jump = RandomSequence::jumpOf ((uint64_t) (3 * i + d + 1));
                jumps.multiplier[d][i] = jump.multiplier;
                jumps.increment[d][i] = jump.increment;
            }

        return jumps;
    }

    alignas (64) inline constexpr DrawJumps drawJumps = makeDrawJumps();
    inline constexpr RandomSequence::Jump eightFramesOfDraws = RandomSequence::jumpOf (24);

    /** The draws of one channel, eight frames at a time: three vectors of
        generator states, lane i of vector d being the state whose bits are
        draw d of frame i. A 64-bit lane product keeps the generator exact
        (its bits depend only on the state modulo 2^48). */
    struct DrawStreams
    {
        __m512i state[3];

        LUMARIN_AVX512_TARGET explicit DrawStreams (int64_t seed) noexcept
        {
            const __m512i s = _mm512_set1_epi64 (seed);

            for (int d = 0; d < 3; ++d)
                state[d] = _mm512_add_epi64 (_mm512_mullo_epi64 (s, _mm512_load_si512 (drawJumps.multiplier[d])),
                                             _mm512_load_si512 (drawJumps.increment[d]));
        }

        /** Draws d of the next eight frames as doubles, exactly as nextDouble(). */
        LUMARIN_AVX512_TARGET __m512d draw (int d) const noexcept
        {
            const __m512i bits = _mm512_and_si512 (_mm512_srli_epi64 (state[d], 16), _mm512_set1_epi64 (0xffffffffLL));
            return _mm512_mul_pd (_mm512_cvtepu64_pd (bits), _mm512_set1_pd (RandomSequence::drawScale));
        }

        LUMARIN_AVX512_TARGET void advance() noexcept
        {
            const __m512i m = _mm512_set1_epi64 ((long long) eightFramesOfDraws.multiplier);
            const __m512i c = _mm512_set1_epi64 ((long long) eightFramesOfDraws.increment);

            for (auto& s : state)
                s = _mm512_add_epi64 (_mm512_mullo_epi64 (s, m), c);
        }
    };

    /** Gain, draws and colouring of a chunk, eight frames of a channel per
        register, written out interleaved (frame i at coloured[2i],
        coloured[2i + 1]). */
    struct VectorDrawColouring
    {
        void prepare (bool) noexcept {}

        LUMARIN_AVX512_TARGET static __m512d colourFrames (const float* input, __mmask8 valid, __m256 gain,
                                                           DrawStreams& draws) noexcept
        {
            const __m512d x = _mm512_cvtps_pd (_mm256_mul_ps (_mm256_maskz_loadu_ps (valid, input), gain));
            const __m512d r1 = draws.draw (0), r2 = draws.draw (1), r3 = draws.draw (2);
            draws.advance();
            return colour<Avx512Lanes> (x, r1, r2, r3);
        }

        LUMARIN_AVX512_TARGET void run (const float* input0, const float* input1, int count, float gain,
                                        int64_t& seed0, int64_t* seed1, double* coloured) noexcept
        {
            const __m256 g = _mm256_set1_ps (gain);
            DrawStreams draws0 (seed0), draws1 (seed1 != nullptr ? *seed1 : 0);
            const __m512i firstHalf  = _mm512_set_epi64 (11, 3, 10, 2, 9, 1, 8, 0);
            const __m512i secondHalf = _mm512_set_epi64 (15, 7, 14, 6, 13, 5, 12, 4);

            // The states of the last group's third draws: the one of the
            // chunk's last frame is the seed after the chunk.
            __m512i last0 = _mm512_setzero_si512(), last1 = _mm512_setzero_si512();

            // A partial last group reads no input past `count` (masked load);
            // the scratch has room for the whole group.
            for (int i = 0; i < count; i += 8)
            {
                const int n = std::min (8, count - i);
                const auto valid = (__mmask8) ((1u << n) - 1u);
                last0 = draws0.state[2];
                last1 = draws1.state[2];
                const __m512d c0 = colourFrames (input0 + i, valid, g, draws0);
                const __m512d c1 = seed1 != nullptr ? colourFrames (input1 + i, valid, g, draws1) : _mm512_setzero_pd();

                _mm512_store_pd (coloured + 2 * i,     _mm512_permutex2var_pd (c0, firstHalf, c1));
                _mm512_store_pd (coloured + 2 * i + 8, _mm512_permutex2var_pd (c0, secondHalf, c1));
            }

            const int lastLane = (count - 1) % 8;
            seed0 = seedInLane (last0, lastLane);

            if (seed1 != nullptr)
                *seed1 = seedInLane (last1, lastLane);
        }

        LUMARIN_AVX512_TARGET static int64_t seedInLane (__m512i states, int lane) noexcept
        {
            alignas (64) uint64_t v[8];
            _mm512_store_si512 (v, states);
            return (int64_t) (v[lane] & RandomSequence::seedMask);
        }
    };
}
