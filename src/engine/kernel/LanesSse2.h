// Included by EqualiserKernel.cpp inside each path's namespace, compiled for
// that path's instruction set: no include guard, and the headers it needs are
// included there first.

#define LUMARIN_LANE inline __attribute__ ((always_inline))

/** SSE2 lanes: one section of both channels per 128-bit register (lane =
    channel), and the frame-level work of every x86 path: gain, colouring
    input, narrowing and the all-pass on the two channels side by side.

    The members are the only instruction-set specific part of the kernel's
    arithmetic; what they compute is written once in the pipeline templates.
    The wider paths include them too, compiled with their own instruction
    set.
*/
struct Sse2Lanes
{
    using Vector = __m128d;          ///< the sections' register
    using Pair = __m128d;            ///< one value of both channels, in double
    using Floats = __m128;           ///< one value of both channels (lanes 0, 1), in single
    using Mask = __m128d;            ///< all bits set in the lanes that take a new value

    using PairLanes = Sse2Lanes;     ///< the lanes of one stage (pairs and frames)

    static constexpr int stages = 1;

    LUMARIN_LANE static Vector add (Vector a, Vector b) noexcept { return _mm_add_pd (a, b); }
    LUMARIN_LANE static Vector sub (Vector a, Vector b) noexcept { return _mm_sub_pd (a, b); }
    LUMARIN_LANE static Vector mul (Vector a, Vector b) noexcept { return _mm_mul_pd (a, b); }
    LUMARIN_LANE static Vector broadcast (double v) noexcept     { return _mm_set1_pd (v); }

    //==========================================================================
    // Moving stages in and out of a register.

    LUMARIN_LANE static Pair pair (double channel0, double channel1) noexcept { return _mm_set_pd (channel1, channel0); }
    LUMARIN_LANE static Vector fromPairs (const Pair (&p)[stages]) noexcept  { return p[0]; }
    LUMARIN_LANE static void store (double* aligned, Vector v) noexcept      { _mm_store_pd (aligned, v); }

    /** Every stage of `history` moved up by one, the lowest taking `below`
        (or the highest stage of the register before). */
    LUMARIN_LANE static Vector shiftIn (Vector, Pair below) noexcept             { return below; }
    LUMARIN_LANE static Vector shiftInFrom (Vector, Vector previous) noexcept    { return previous; }

    /** The pair of stage s of a register, and of its highest stage. */
    LUMARIN_LANE static Pair stage (Vector v, int) noexcept { return v; }
    LUMARIN_LANE static Pair top (Vector v) noexcept        { return v; }

    LUMARIN_LANE static Mask maskOf (unsigned stageBits) noexcept
    {
        return _mm_castsi128_pd (_mm_set1_epi64x ((stageBits & 1u) != 0 ? -1 : 0));
    }

    LUMARIN_LANE static Vector select (Mask m, Vector fresh, Vector old) noexcept
    {
        return _mm_or_pd (_mm_and_pd (m, fresh), _mm_andnot_pd (m, old));
    }

    //==========================================================================
    // Frames: both channels of one sample.

    LUMARIN_LANE static Pair loadPair (const double* aligned) noexcept  { return _mm_load_pd (aligned); }
    LUMARIN_LANE static void storePair (double* aligned, Pair p) noexcept { _mm_store_pd (aligned, p); }
    LUMARIN_LANE static Pair zeroPair() noexcept                          { return _mm_setzero_pd(); }

    /** The two channels' samples times the gain in single, widened. */
    LUMARIN_LANE static Pair gained (float channel0, float channel1, Floats gain) noexcept
    {
        return _mm_cvtps_pd (_mm_mul_ps (floats (channel0, channel1), gain));
    }

    LUMARIN_LANE static Floats floats (float channel0, float channel1) noexcept { return _mm_setr_ps (channel0, channel1, 0.0f, 0.0f); }
    LUMARIN_LANE static Floats narrow (Pair p) noexcept                         { return _mm_cvtpd_ps (p); }
    LUMARIN_LANE static Floats addFloats (Floats a, Floats b) noexcept          { return _mm_add_ps (a, b); }
    LUMARIN_LANE static Floats subFloats (Floats a, Floats b) noexcept          { return _mm_sub_ps (a, b); }
    LUMARIN_LANE static Floats mulFloats (Floats a, Floats b) noexcept          { return _mm_mul_ps (a, b); }
    LUMARIN_LANE static float channel0Of (Floats f) noexcept                    { return _mm_cvtss_f32 (f); }
    LUMARIN_LANE static float channel1Of (Floats f) noexcept                    { return _mm_cvtss_f32 (_mm_shuffle_ps (f, f, 1)); }

};
