// Included by EqualiserKernel.cpp inside each path's namespace, compiled for
// that path's instruction set: no include guard, and the headers it needs are
// included there first.

// Compiled for AVX whatever the build's target, like everything of the AVX
// path (EqualiserKernel.cpp); the kernel chooses the path at run time.
#define LUMARIN_AVX_LANE inline __attribute__ ((target ("avx")))

/** AVX lanes: two consecutive sections of both channels per 256-bit
    register, lanes (stage 0 ch 0, stage 0 ch 1, stage 1 ch 0, stage 1 ch 1).
    Pairs and frames are those of Sse2Lanes.
*/
struct AvxLanes
{
    using Vector = __m256d;
    using Pair = __m128d;
    using Mask = __m256d;

    using PairLanes = Sse2Lanes;

    static constexpr int stages = 2;

    LUMARIN_AVX_LANE static Vector add (Vector a, Vector b) noexcept { return _mm256_add_pd (a, b); }
    LUMARIN_AVX_LANE static Vector sub (Vector a, Vector b) noexcept { return _mm256_sub_pd (a, b); }
    LUMARIN_AVX_LANE static Vector mul (Vector a, Vector b) noexcept { return _mm256_mul_pd (a, b); }
    LUMARIN_AVX_LANE static Vector broadcast (double v) noexcept     { return _mm256_set1_pd (v); }

    LUMARIN_AVX_LANE static Vector fromPairs (const Pair (&p)[stages]) noexcept
    {
        return _mm256_insertf128_pd (_mm256_castpd128_pd256 (p[0]), p[1], 1);
    }

    LUMARIN_AVX_LANE static void store (double* aligned, Vector v) noexcept { _mm256_store_pd (aligned, v); }

    LUMARIN_AVX_LANE static Vector shiftIn (Vector history, Pair below) noexcept
    {
        return _mm256_insertf128_pd (_mm256_castpd128_pd256 (below), _mm256_castpd256_pd128 (history), 1);
    }

    LUMARIN_AVX_LANE static Vector shiftInFrom (Vector history, Vector previous) noexcept
    {
        return _mm256_permute2f128_pd (previous, history, 0x21);
    }

    LUMARIN_AVX_LANE static Pair stage (Vector v, int s) noexcept
    {
        return s == 0 ? _mm256_castpd256_pd128 (v) : _mm256_extractf128_pd (v, 1);
    }

    LUMARIN_AVX_LANE static Pair top (Vector v) noexcept { return _mm256_extractf128_pd (v, 1); }

    LUMARIN_AVX_LANE static Mask maskOf (unsigned stageBits) noexcept
    {
        const long long lo = (stageBits & 1u) != 0 ? -1 : 0;
        const long long hi = (stageBits & 2u) != 0 ? -1 : 0;
        return _mm256_castsi256_pd (_mm256_set_epi64x (hi, hi, lo, lo));
    }

    LUMARIN_AVX_LANE static Vector select (Mask m, Vector fresh, Vector old) noexcept
    {
        return _mm256_blendv_pd (old, fresh, m);
    }
};

#undef LUMARIN_AVX_LANE
