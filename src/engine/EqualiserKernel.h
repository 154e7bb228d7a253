#pragma once

#include "ChainSettings.h"
#include "ChainState.h"
#include "CoefficientRamp.h"

#include <cstdint>

/** The instruction-set variants of the fast kernel: one pipeline template
    (src/engine/kernel) over the lanes of each. */
enum class KernelPath
{
    automatic,  ///< the best the running CPU supports
    portable,   ///< the compiler's generic vectors, one section of both channels per register
    sse2,       ///< one section of both channels per 128-bit register
    avx,        ///< two sections of both channels per 256-bit register
    avx512      ///< four sections of both channels per 512-bit register, vector draws
};

/** Runs the audio callback's chain over one block, in place, with results
    bit-identical to processBlockReference (same arguments, same meaning):
    the same output samples and the same state after (section memories,
    all-pass memories and seed), for every switch combination, bypass, mono
    or stereo and any block length.

    How: the block's random draws are produced ahead in chunks by interleaved
    generator streams (channel 1's stream starts 3·N draws on); the two
    channels run side by side in the two lanes of each vector; the switched-in
    sections form a skewed pipeline in which section k works on sample t − k
    (t − 2k where several sections share a register), so consecutive sections
    no longer wait on each other within a sample. The avx512 path also draws
    and colours eight frames per register.
    Every addition and multiplication is the reference's, in the same order
    and width; nothing is fused or reassociated.

    Guarantees for the audio thread: no allocation (fixed-size stack scratch,
    long blocks are processed in chunks), no lock, no system call, no
    exception; time is linear in numSamples with a bound independent of the
    data (apart from the CPU's own cost for subnormal operands, which this
    function does not flush).
*/
void processBlockFast (float* left, float* right, int numSamples,
                       const ChainSettings& settings, ChainState& state) noexcept;

/** processBlockFast on a chosen path, so tests and benchmarks can cover each
    one. A path this build or CPU cannot run falls back to the automatic one. */
void processBlockFastOn (KernelPath path, float* left, float* right, int numSamples,
                         const ChainSettings& settings, ChainState& state) noexcept;

/** processBlockFast with the running sections' coefficients moving every
    sample as `ramp` says (CoefficientRamp), for a knob that glides: the
    coefficients come from the ramp's positions, not from settings.sections,
    and the positions are left where the block's last sample had them.
    Bit-identical to the reference chain run with the same ramp, with the
    same guarantees for the audio thread. */
void processBlockGliding (float* left, float* right, int numSamples,
                          const ChainSettings& settings, CoefficientRamp& ramp, ChainState& state) noexcept;

/** processBlockGliding on a chosen path, for tests and benchmarks. */
void processBlockGlidingOn (KernelPath path, float* left, float* right, int numSamples,
                            const ChainSettings& settings, CoefficientRamp& ramp, ChainState& state) noexcept;

/** True when this build and the running CPU (and operating system) run the
    path. The portable path is always built; the x86 paths only on x86-64 and
    without LUMARIN_PORTABLE_KERNEL. */
bool isKernelPathAvailable (KernelPath path) noexcept;

/** The path `automatic` takes: AVX-512, else AVX, else SSE2 on x86-64; the
    portable path elsewhere or when the build asks for it. */
KernelPath automaticKernelPath() noexcept;
