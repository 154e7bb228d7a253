// Included by EqualiserKernel.cpp inside each path's namespace, compiled for
// that path's instruction set: no include guard, and the headers it needs are
// included there first.

/** Portable lanes: one section of both channels per register, in the
    compiler's generic vectors of two doubles (two floats for the all-pass).
    The compiler maps them onto whatever the target has (NEON on ARM, SSE2 on
    x86, or scalar code), with the same IEEE operations lane by lane as every
    other path, so the results are bit-identical.
*/
struct PortableLanes
{
    #define LUMARIN_LANE inline __attribute__ ((always_inline))

    typedef double Vector __attribute__ ((vector_size (16)));
    typedef float Floats __attribute__ ((vector_size (8)));
    using Pair = Vector;
    using Mask = bool;   // one stage per register: a stage runs in both lanes or in neither

    using PairLanes = PortableLanes;

    static constexpr int stages = 1;

    LUMARIN_LANE static Vector add (Vector a, Vector b) noexcept { return a + b; }
    LUMARIN_LANE static Vector sub (Vector a, Vector b) noexcept { return a - b; }
    LUMARIN_LANE static Vector mul (Vector a, Vector b) noexcept { return a * b; }
    LUMARIN_LANE static Vector broadcast (double v) noexcept     { return Vector { v, v }; }

    LUMARIN_LANE static Pair pair (double channel0, double channel1) noexcept { return Pair { channel0, channel1 }; }
    LUMARIN_LANE static Vector fromPairs (const Pair (&p)[stages]) noexcept  { return p[0]; }
    LUMARIN_LANE static void store (double* aligned, Vector v) noexcept      { aligned[0] = v[0]; aligned[1] = v[1]; }

    LUMARIN_LANE static Vector shiftIn (Vector, Pair below) noexcept          { return below; }
    LUMARIN_LANE static Vector shiftInFrom (Vector, Vector previous) noexcept { return previous; }
    LUMARIN_LANE static Pair stage (Vector v, int) noexcept                   { return v; }
    LUMARIN_LANE static Pair top (Vector v) noexcept                          { return v; }

    LUMARIN_LANE static Mask maskOf (unsigned stageBits) noexcept             { return (stageBits & 1u) != 0; }
    LUMARIN_LANE static Vector select (Mask m, Vector fresh, Vector old) noexcept { return m ? fresh : old; }

    LUMARIN_LANE static Pair loadPair (const double* aligned) noexcept   { return Pair { aligned[0], aligned[1] }; }
    LUMARIN_LANE static void storePair (double* aligned, Pair p) noexcept { aligned[0] = p[0]; aligned[1] = p[1]; }
    LUMARIN_LANE static Pair zeroPair() noexcept                          { return Pair { 0.0, 0.0 }; }

    LUMARIN_LANE static Floats floats (float channel0, float channel1) noexcept { return Floats { channel0, channel1 }; }

    LUMARIN_LANE static Pair gained (float channel0, float channel1, Floats gain) noexcept
    {
        return __builtin_convertvector (floats (channel0, channel1) * gain, Pair);
    }

    LUMARIN_LANE static Floats narrow (Pair p) noexcept                { return __builtin_convertvector (p, Floats); }
    LUMARIN_LANE static Floats addFloats (Floats a, Floats b) noexcept { return a + b; }
    LUMARIN_LANE static Floats subFloats (Floats a, Floats b) noexcept { return a - b; }
    LUMARIN_LANE static Floats mulFloats (Floats a, Floats b) noexcept { return a * b; }
    LUMARIN_LANE static float channel0Of (Floats f) noexcept           { return f[0]; }
    LUMARIN_LANE static float channel1Of (Floats f) noexcept           { return f[1]; }

    #undef LUMARIN_LANE
};
