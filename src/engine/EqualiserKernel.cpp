/*
 * Compiles the same kernel templates once per instruction set, each copy included into its own
 * namespace and built for its own target, and picks one at run time. Every public entry point goes
 * through runOn. runOn collects the switched-in section indices and packs the settings, the
 * section memories, mono or stereo and the optional coefficient ramp into a SectionAccess. It then
 * resolves the requested path and calls that namespace's flattened run. The CPU feature flags are
 * read once, at static initialisation, and both the availability check and the automatic choice
 * read them.
 */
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

#include "FilterSection.h"
#include "RandomSequence.h"
#include "ReferenceChain.h"
#include "kernel/SectionAccess.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>

#if defined (__x86_64__) && ! LUMARIN_PORTABLE_KERNEL
 // This one flag gates both the x86 namespaces and their cases in the dispatch switch, so those
 // paths exist only on x86-64 when the portable kernel is not forced.
 #define LUMARIN_X86_KERNELS 1
 #include <immintrin.h>
#else
 #define LUMARIN_X86_KERNELS 0
#endif

/*  Each path is the kernel's templates (src/engine/kernel) over its lanes,
    included into a namespace of its own and compiled for its instruction set
    as a whole, so that nothing of one path is shared with, or inlined into,
    another. Its entry point inlines the whole chain (pipelines for every
    section count, colouring, all-pass) into one function.

    A path: the lanes of one frame (gain, colouring, all-pass, a single
    section), the wide lanes the sections share registers in, the lanes of a
    narrower tail register for Tail<stages> left over after the wide ones, and
    the colouring's draws.
*/
#define LUMARIN_PRAGMA(text) _Pragma (#text)

#if defined (__clang__)
 // The pushed target attribute applies to every function defined until the pop, including the
 // included headers' templates, so each namespace's instantiations are compiled for that
 // instruction set only.
 #define LUMARIN_BEGIN_TARGET(isa) LUMARIN_PRAGMA (clang attribute push (__attribute__ ((target (isa))), apply_to = function))
 #define LUMARIN_END_TARGET        LUMARIN_PRAGMA (clang attribute pop)
#else
 // The pop restores the baseline options, so nothing after END_TARGET may use the wider
 // instructions, including the dispatch code that runs on any CPU.
 #define LUMARIN_BEGIN_TARGET(isa) LUMARIN_PRAGMA (GCC push_options) LUMARIN_PRAGMA (GCC target (isa))
 #define LUMARIN_END_TARGET        LUMARIN_PRAGMA (GCC pop_options)
#endif

// flatten asks for every call inside the function to be inlined into it, which turns each path's
// run into one function.
#define LUMARIN_FLATTEN __attribute__ ((flatten))

// The argument list every path's run shares; LUMARIN_RUN forwards it unchanged, which keeps the
// entry points identical.
#define LUMARIN_KERNEL_ARGS  const KernelSections::SectionAccess& access, float* channel0, float* channel1, int numSamples, \
                             float (&allpassLastInput)[2], float (&allpassLastOutput)[2], int64_t& randomSeed
#define LUMARIN_RUN(path) runPath<path> (access, channel0, channel1, numSamples, \
                                         allpassLastInput, allpassLastOutput, randomSeed)

namespace PortableKernel
{
    #include "kernel/LanesPortable.h"
    #include "kernel/SectionPipeline.h"
    #include "kernel/BlockRunner.h"

    using namespace KernelPipeline;

    // The lane types runPath is instantiated with. The portable path uses one lane type
    // throughout, with one section of both channels per register.
    struct Path
    {
        using Frame = PortableLanes;
        using Wide = PortableLanes;
        // The stage count is ignored here: the wide lanes already hold a single section, so any
        // leftover fits the same lanes.
        template <int> using Tail = PortableLanes;
        using Colouring = DrawnColouring<PortableLanes>;
    };

    LUMARIN_FLATTEN void run (LUMARIN_KERNEL_ARGS) noexcept { LUMARIN_RUN (Path); }
}

#if LUMARIN_X86_KERNELS
namespace Sse2Kernel
{
    #include "kernel/LanesSse2.h"
    #include "kernel/SectionPipeline.h"
    #include "kernel/BlockRunner.h"

    using namespace KernelPipeline;

    struct Path
    {
        using Frame = Sse2Lanes;
        using Wide = Sse2Lanes;
        template <int> using Tail = Sse2Lanes;
        using Colouring = DrawnColouring<Sse2Lanes>;
    };

    LUMARIN_FLATTEN void run (LUMARIN_KERNEL_ARGS) noexcept { LUMARIN_RUN (Path); }
}

LUMARIN_BEGIN_TARGET ("avx")
namespace AvxKernel
{
    #include "kernel/LanesSse2.h"
    #include "kernel/LanesAvx.h"
    #include "kernel/SectionPipeline.h"
    #include "kernel/BlockRunner.h"

    using namespace KernelPipeline;

    // Per-frame work (gain, colouring, all-pass) stays in 128-bit lanes, while the sections use
    // 256-bit lanes, two per register.
    struct Path
    {
        using Frame = Sse2Lanes;
        using Wide = AvxLanes;
        template <int> using Tail = AvxLanes;
        using Colouring = DrawnColouring<Sse2Lanes>;
    };

    LUMARIN_FLATTEN void run (LUMARIN_KERNEL_ARGS) noexcept { LUMARIN_RUN (Path); }
}
LUMARIN_END_TARGET

LUMARIN_BEGIN_TARGET ("avx2,avx512f,avx512dq,avx512vl")
namespace Avx512Kernel
{
    #include "kernel/LanesSse2.h"
    #include "kernel/LanesAvx.h"
    #include "kernel/LanesAvx512.h"
    #include "kernel/SectionPipeline.h"
    #include "kernel/BlockRunner.h"
    #include "kernel/VectorDraws.h"

    using namespace KernelPipeline;

    struct Path
    {
        using Frame = Sse2Lanes;
        using Wide = Avx512Lanes;
        // With four sections per 512-bit register, a leftover of exactly two stages uses 256-bit
        // AVX lanes, and any other stage count uses 128-bit lanes.
        template <int stages> using Tail = std::conditional_t<stages == 2, AvxLanes, Sse2Lanes>;
        using Colouring = VectorDrawColouring;
    };

    LUMARIN_FLATTEN void run (LUMARIN_KERNEL_ARGS) noexcept { LUMARIN_RUN (Path); }
}
LUMARIN_END_TARGET
#endif

#undef LUMARIN_RUN
#undef LUMARIN_KERNEL_ARGS

namespace
{
   #if LUMARIN_X86_KERNELS
    // The initialiser runs before main, so the feature table is initialised explicitly before it
    // is queried.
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

    using KernelSections::ActiveSections;
    using KernelSections::SectionAccess;

    ActiveSections findActiveSections (const ChainSettings& settings) noexcept
    {
        ActiveSections active;

        // bits &= bits - 1 clears the lowest set bit and ctz gives its index, so indices come out
        // in ascending order. For example, a mask of 0b10110 yields 1, 2, 4 with a count of 3. The
        // loop guard keeps ctz away from zero, and an empty mask gives a count of 0.
        for (SectionMask bits = settings.activeSections(); bits != 0; bits &= bits - 1)
            active.index[active.count++] = __builtin_ctz (bits);

        return active;
    }

}

bool isKernelPathAvailable (KernelPath path) noexcept
{
    switch (path)
    {
        case KernelPath::automatic:
        // The generic paths are always compiled. In a portable build the x86 values reach the
        // default case and report false.
        case KernelPath::portable:  return true;
       #if LUMARIN_X86_KERNELS
        case KernelPath::sse2:      return true;
        case KernelPath::avx:       return cpuHasAvx;
        case KernelPath::avx512:    return cpuHasAvx512;
       #endif
        default:                    return false;
    }
}

KernelPath automaticKernelPath() noexcept
{
   #if LUMARIN_X86_KERNELS
    // The order of preference is AVX-512 (which needs all four feature checks), then AVX, then
    // SSE2, which is the x86-64 baseline and needs no check.
    return cpuHasAvx512 ? KernelPath::avx512 : cpuHasAvx ? KernelPath::avx : KernelPath::sse2;
   #else
    return KernelPath::portable;
   #endif
}

namespace
{
    void runOn (KernelPath path, float* left, float* right, int numSamples,
                const ChainSettings& settings, CoefficientRamp* ramp, ChainState& state) noexcept
    {
        // An empty or negative block returns before touching anything, so the seed and all
        // memories stay as they were.
        if (numSamples <= 0)
            return;

        const ActiveSections active = findActiveSections (settings);
        // right being nullptr marks a mono block. A null ramp means the coefficients come from
        // settings instead of moving per sample.
        const SectionAccess access { settings, state.sections, active, right != nullptr, ramp };
        auto& allpassLastInput = state.allpassLastInput;
        auto& allpassLastOutput = state.allpassLastOutput;
        auto& randomSeed = state.seed;

        // A path this build or CPU cannot run silently becomes the automatic one, so the switch
        // below never reaches an unsupported instruction set.
        if (path == KernelPath::automatic || ! isKernelPathAvailable (path))
            path = automaticKernelPath();

        switch (path)
        {
           #if LUMARIN_X86_KERNELS
            case KernelPath::avx512:
                Avx512Kernel::run (access, left, right, numSamples, allpassLastInput, allpassLastOutput, randomSeed);
                break;
            case KernelPath::avx:
                AvxKernel::run (access, left, right, numSamples, allpassLastInput, allpassLastOutput, randomSeed);
                break;
            case KernelPath::sse2:
                Sse2Kernel::run (access, left, right, numSamples, allpassLastInput, allpassLastOutput, randomSeed);
                break;
           #endif
            // This case covers the portable path, and in non-x86 builds it is the only path the
            // switch can reach.
            default:
                PortableKernel::run (access, left, right, numSamples, allpassLastInput, allpassLastOutput, randomSeed);
                break;
        }
    }
}

void processBlockFastOn (KernelPath path, float* left, float* right, int numSamples,
                         const ChainSettings& settings, ChainState& state) noexcept
{
    // The null ramp is the only thing that separates this fixed-coefficient variant from the
    // gliding one.
    runOn (path, left, right, numSamples, settings, nullptr, state);
}

void processBlockGlidingOn (KernelPath path, float* left, float* right, int numSamples,
                            const ChainSettings& settings, CoefficientRamp& ramp, ChainState& state) noexcept
{
    runOn (path, left, right, numSamples, settings, &ramp, state);
}

void processBlockGliding (float* left, float* right, int numSamples,
                          const ChainSettings& settings, CoefficientRamp& ramp, ChainState& state) noexcept
{
    // This calls runOn directly rather than processBlockGlidingOn; both end in the same call.
    runOn (KernelPath::automatic, left, right, numSamples, settings, &ramp, state);
}

void processBlockFast (float* left, float* right, int numSamples,
                       const ChainSettings& settings, ChainState& state) noexcept
{
    processBlockFastOn (KernelPath::automatic, left, right, numSamples, settings, state);
}
