// Included by EqualiserKernel.cpp inside each path's namespace, compiled for
// that path's instruction set: no include guard, and the headers it needs are
// included there first.

// As LanesAvx.h, for the AVX-512 subsets the path needs.
#define LUMARIN_AVX512_TARGET __attribute__ ((target ("avx2,avx512f,avx512dq,avx512vl")))
#define LUMARIN_AVX512_LANE inline LUMARIN_AVX512_TARGET

/** AVX-512 lanes: four consecutive sections of both channels per 512-bit
    register, lane 2s + ch holding stage s of channel ch; also the eight
    frames of one channel that the vector colouring works on.
*/
struct Avx512Lanes
{
    using Vector = __m512d;
    using Pair = __m128d;
    using Mask = __mmask8;

    using PairLanes = Sse2Lanes;

    static constexpr int stages = 4;

    LUMARIN_AVX512_LANE static Vector add (Vector a, Vector b) noexcept { return _mm512_add_pd (a, b); }
    LUMARIN_AVX512_LANE static Vector sub (Vector a, Vector b) noexcept { return _mm512_sub_pd (a, b); }
    LUMARIN_AVX512_LANE static Vector mul (Vector a, Vector b) noexcept { return _mm512_mul_pd (a, b); }
    LUMARIN_AVX512_LANE static Vector broadcast (double v) noexcept     { return _mm512_set1_pd (v); }

    /** Assembled from 128-bit pieces, each read straight from its record:
        writing the lanes to memory one by one and reading them back as a
        vector would stall every load, which costs more than the rest of a
        short block. */
    LUMARIN_AVX512_LANE static Vector fromPairs (const Pair (&p)[stages]) noexcept
    {
        const __m256d low  = _mm256_insertf128_pd (_mm256_castpd128_pd256 (p[0]), p[1], 1);
        const __m256d high = _mm256_insertf128_pd (_mm256_castpd128_pd256 (p[2]), p[3], 1);
        return _mm512_insertf64x4 (_mm512_castpd256_pd512 (low), high, 1);
    }

    LUMARIN_AVX512_LANE static void store (double* aligned, Vector v) noexcept { _mm512_store_pd (aligned, v); }

    LUMARIN_AVX512_LANE static Vector shiftIn (Vector history, Pair below) noexcept
    {
        return _mm512_permutex2var_pd (history, _mm512_set_epi64 (5, 4, 3, 2, 1, 0, 9, 8), _mm512_castpd128_pd512 (below));
    }

    LUMARIN_AVX512_LANE static Vector shiftInFrom (Vector history, Vector previous) noexcept
    {
        return _mm512_permutex2var_pd (history, _mm512_set_epi64 (5, 4, 3, 2, 1, 0, 15, 14), previous);
    }

    LUMARIN_AVX512_LANE static Pair stage (Vector v, int s) noexcept
    {
        switch (s)
        {
            case 0:  return _mm512_castpd512_pd128 (v);
            case 1:  return _mm512_extractf64x2_pd (v, 1);
            case 2:  return _mm512_extractf64x2_pd (v, 2);
            default: return _mm512_extractf64x2_pd (v, 3);
        }
    }

    LUMARIN_AVX512_LANE static Pair top (Vector v) noexcept { return _mm512_extractf64x2_pd (v, 3); }

    /** Each stage bit doubled, for the two channels' lanes. */
    LUMARIN_AVX512_LANE static Mask maskOf (unsigned stageBits) noexcept
    {
        static constexpr unsigned char lanes[16] = { 0x00, 0x03, 0x0c, 0x0f, 0x30, 0x33, 0x3c, 0x3f,
                                                     0xc0, 0xc3, 0xcc, 0xcf, 0xf0, 0xf3, 0xfc, 0xff };
        return (Mask) lanes[stageBits & 15u];
    }

    LUMARIN_AVX512_LANE static Vector select (Mask m, Vector fresh, Vector old) noexcept
    {
        return _mm512_mask_mov_pd (old, m, fresh);
    }
};

#undef LUMARIN_AVX512_LANE
