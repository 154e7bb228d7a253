#include "EqualiserKernel.h"

#if defined (__GNUC__) && ! defined (__clang__)
 // GCC 12's AVX-512 intrinsics start from an "undefined" register that its
 // flow analysis then reports as uninitialised (GCC bug 105593).
 #pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

 // The generic templates pass wide vectors by value; they are only ever
 // inlined into the entry point of their path (below), never called across
 // an ABI boundary.
 #pragma GCC diagnostic ignored "-Wpsabi"
#endif

#include "kernel/BlockRunner.h"
#include "kernel/LanesPortable.h"

#if defined (__x86_64__) && ! LUMARIN_PORTABLE_KERNEL
 #define LUMARIN_X86_KERNELS 1
 #include "kernel/LanesSse2.h"
#else
 #define LUMARIN_X86_KERNELS 0
#endif

// The AVX and AVX-512 paths rely on GCC inlining the generic templates into
// each path's entry point (flatten) before it checks the wide vectors' ABI;
// clang checks first and rejects the templates, so its builds (the sanitizer
// and fuzzing ones) have the portable and SSE2 paths only.
#if LUMARIN_X86_KERNELS && ! defined (__clang__)
 #define LUMARIN_WIDE_KERNELS 1
 #include "kernel/LanesAvx512.h"
 #include "kernel/VectorDraws.h"
#else
 #define LUMARIN_WIDE_KERNELS 0
#endif

#include <type_traits>

// Each path's entry point inlines the whole chain (pipelines for every
// section count, colouring, all-pass) into one function compiled for its
// instruction set.
#define LUMARIN_FLATTEN __attribute__ ((flatten))

using namespace KernelPipeline;

namespace
{
    /*  A path: the lanes of one frame (gain, colouring, all-pass, a single
        section), the wide lanes the sections share registers in, the lanes
        of a narrower tail register for Tail<stages> left over after the wide
        ones, and the colouring's draws. */

    struct PortablePath
    {
        using Frame = PortableLanes;
        using Wide = PortableLanes;
        template <int> using Tail = PortableLanes;
        using Colouring = DrawnColouring<PortableLanes>;
    };

   #if LUMARIN_X86_KERNELS
    struct Sse2Path
    {
        using Frame = Sse2Lanes;
        using Wide = Sse2Lanes;
        template <int> using Tail = Sse2Lanes;
        using Colouring = DrawnColouring<Sse2Lanes>;
    };
   #endif

   #if LUMARIN_WIDE_KERNELS
    struct AvxPath
    {
        using Frame = Sse2Lanes;
        using Wide = AvxLanes;
        template <int> using Tail = AvxLanes;
        using Colouring = DrawnColouring<Sse2Lanes>;
    };

    struct Avx512Path
    {
        using Frame = Sse2Lanes;
        using Wide = Avx512Lanes;
        template <int stages> using Tail = std::conditional_t<stages == 2, AvxLanes, Sse2Lanes>;
        using Colouring = VectorDrawColouring;
    };

    const bool cpuHasAvx = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx") != 0;
    }();

    // The checks include the operating system's support for the registers.
    const bool cpuHasAvx512 = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") != 0 && __builtin_cpu_supports ("avx512f") != 0
            && __builtin_cpu_supports ("avx512dq") != 0 && __builtin_cpu_supports ("avx512vl") != 0;
    }();
   #endif

    ActiveSections findActiveSections (const ChainSettings& settings) noexcept
    {
        ActiveSections active;

        for (SectionMask bits = settings.activeSections(); bits != 0; bits &= bits - 1)
            active.index[active.count++] = __builtin_ctz (bits);

        return active;
    }

    #define LUMARIN_KERNEL_ARGS  const SectionAccess& access, float* channel0, float* channel1, int numSamples, \
                                 float (&allpassLastInput)[2], float (&allpassLastOutput)[2], int64_t& randomSeed
    #define LUMARIN_RUN(path) runPath<path> (access, channel0, channel1, numSamples, \
                                             allpassLastInput, allpassLastOutput, randomSeed)

    LUMARIN_FLATTEN void runPortable (LUMARIN_KERNEL_ARGS) noexcept { LUMARIN_RUN (PortablePath); }

   #if LUMARIN_X86_KERNELS
    LUMARIN_FLATTEN void runSse2 (LUMARIN_KERNEL_ARGS) noexcept { LUMARIN_RUN (Sse2Path); }
   #endif

   #if LUMARIN_WIDE_KERNELS
    __attribute__ ((target ("avx"))) LUMARIN_FLATTEN void runAvx (LUMARIN_KERNEL_ARGS) noexcept { LUMARIN_RUN (AvxPath); }
    LUMARIN_AVX512_TARGET LUMARIN_FLATTEN void runAvx512 (LUMARIN_KERNEL_ARGS) noexcept { LUMARIN_RUN (Avx512Path); }
   #endif

    #undef LUMARIN_RUN
    #undef LUMARIN_KERNEL_ARGS
}

bool isKernelPathAvailable (KernelPath path) noexcept
{
    switch (path)
    {
        case KernelPath::automatic:
        case KernelPath::portable:  return true;
       #if LUMARIN_X86_KERNELS
        case KernelPath::sse2:      return true;
       #endif
       #if LUMARIN_WIDE_KERNELS
        case KernelPath::avx:       return cpuHasAvx;
        case KernelPath::avx512:    return cpuHasAvx512;
       #endif
        default:                    return false;
    }
}

KernelPath automaticKernelPath() noexcept
{
   #if LUMARIN_WIDE_KERNELS
    return cpuHasAvx512 ? KernelPath::avx512 : cpuHasAvx ? KernelPath::avx : KernelPath::sse2;
   #elif LUMARIN_X86_KERNELS
    return KernelPath::sse2;
   #else
    return KernelPath::portable;
   #endif
}

void processBlockFastOn (KernelPath path,
                         float* channel0, float* channel1, int numSamples,
                         const ChainSettings& settings,
                         FilterSection (&sections)[2][numSections],
                         float (&allpassLastInput)[2], float (&allpassLastOutput)[2],
                         int64_t& randomSeed) noexcept
{
    if (numSamples <= 0)
        return;

    const ActiveSections active = findActiveSections (settings);
    const SectionAccess access { settings, sections, active, channel1 != nullptr };

    if (path == KernelPath::automatic || ! isKernelPathAvailable (path))
        path = automaticKernelPath();

    switch (path)
    {
       #if LUMARIN_WIDE_KERNELS
        case KernelPath::avx512:
            runAvx512 (access, channel0, channel1, numSamples, allpassLastInput, allpassLastOutput, randomSeed);
            break;
        case KernelPath::avx:
            runAvx (access, channel0, channel1, numSamples, allpassLastInput, allpassLastOutput, randomSeed);
            break;
       #endif
       #if LUMARIN_X86_KERNELS
        case KernelPath::sse2:
            runSse2 (access, channel0, channel1, numSamples, allpassLastInput, allpassLastOutput, randomSeed);
            break;
       #endif
        default:
            runPortable (access, channel0, channel1, numSamples, allpassLastInput, allpassLastOutput, randomSeed);
            break;
    }
}

void processBlockFast (float* channel0, float* channel1, int numSamples,
                       const ChainSettings& settings,
                       FilterSection (&sections)[2][numSections],
                       float (&allpassLastInput)[2], float (&allpassLastOutput)[2],
                       int64_t& randomSeed) noexcept
{
    processBlockFastOn (KernelPath::automatic, channel0, channel1, numSamples, settings, sections,
                        allpassLastInput, allpassLastOutput, randomSeed);
}
