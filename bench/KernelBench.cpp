// Speed of the audio kernel on chains designed by designChain from real knob
// settings (KnobSettings), every section switched in: the plain reference
// against the fast kernel on each of its instruction-set paths, at both
// rates and four block sizes, in stereo and mono; and silence after a loud
// passage, whose decaying tails sink into subnormal numbers.

#include "BenchSignals.h"
#include "KnobSettings.h"
#include "engine/ChainState.h"
#include "engine/CoefficientDesign.h"
#include "engine/EqualiserKernel.h"
#include "engine/ReferenceChain.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <xmmintrin.h>

namespace
{
    using namespace BenchSignals;

    using Kernel = void (*) (float*, float*, int, const ChainSettings&, ChainState&);

    template <KernelPath path>
    void fastOn (float* left, float* right, int n, const ChainSettings& s, ChainState& chain)
    {
        processBlockFastOn (path, left, right, n, s, chain);
    }

    void reference (float* left, float* right, int n, const ChainSettings& s, ChainState& chain)
    {
        processBlockReference (left, right, n, s, chain);
    }

    struct KernelCase
    {
        const char* name;
        Kernel run;
    };

    /** The kernel while the coefficients glide: every section moving by a
        small step each sample (each block starts again from the design, so
        the chain stays the benchmarked one). */
    void gliding (float* left, float* right, int n, const ChainSettings& s, ChainState& chain)
    {
        CoefficientRamp ramp;

        for (int k = 0; k < numSections; ++k)
        {
            ramp.position[k] = s.sections[k];
            ramp.step[k] = { 1.0e-12, -1.0e-12, 1.0e-12, -1.0e-12, 1.0e-12 };
        }

        processBlockGliding (left, right, n, s, ramp, chain);
    }

    const KernelCase kernels[] = {
        { "Reference", reference },
        { "Fast", fastOn<KernelPath::automatic> },
        { "FastSse2", fastOn<KernelPath::sse2> },
        { "FastAvx", fastOn<KernelPath::avx> },
        { "FastAvx512", fastOn<KernelPath::avx512> },
        { "FastPortable", fastOn<KernelPath::portable> },
        { "Gliding", gliding },
    };

    ChainSettings design (bool extreme, double rate)
    {
        return designChain (extreme ? KnobSettings::extreme() : KnobSettings::typical(), (float) rate);
    }

    /** Blocks of the same input through a running chain: the memories carry
        on from block to block as in a host; the input copy is timed too, the
        same for every kernel. */
    void runBlocks (benchmark::State& state, Kernel kernel, const ChainSettings& settings, ChainState chain,
                    const Stereo& input, bool stereo)
    {
        const int n = (int) input.left.size();
        Stereo buffer = input;

        for (auto _ : state)
        {
            std::memcpy (buffer.left.data(), input.left.data(), sizeof (float) * (size_t) n);
            std::memcpy (buffer.right.data(), input.right.data(), sizeof (float) * (size_t) n);
            kernel (buffer.left.data(), stereo ? buffer.right.data() : nullptr, n, settings, chain);
            benchmark::DoNotOptimize (buffer.left.data());
            benchmark::ClobberMemory();
        }

        countFrames (state, n);
    }

    ChainState freshChain()
    {
        ChainState chain;
        chain.seed = 0x2545f4914f6cdd1dLL;
        return chain;
    }

    void BM_Kernel (benchmark::State& state, Kernel kernel, bool extreme, double rate, int block, bool stereo)
    {
        runBlocks (state, kernel, design (extreme, rate), freshChain(), noise (block, 0.5f, 7u), stereo);
    }

    //==========================================================================
    /** The memories after loud input, and the first silent block after
        which the section memories hold subnormal doubles. */
    struct Tails
    {
        ChainState loud, doubleTail;
        int doubleTailBlock = -1;
    };

    const Tails& tails()
    {
        static const Tails t = []
        {
            const ChainSettings settings = design (false, 44100.0);
            ChainState chain = freshChain();
            Tails result;

            for (int b = 0; b < 20; ++b)
            {
                Stereo loud = noise (512, 1.0f, 100u + (unsigned) b);
                processBlockFast (loud.left.data(), loud.right.data(), 512, settings, chain);
            }

            result.loud = chain;

            for (int b = 0; b < 40000 && result.doubleTailBlock < 0; ++b)
            {
                const ChainState before = chain;
                Stereo quiet = silence (512);
                processBlockFast (quiet.left.data(), quiet.right.data(), 512, settings, chain);

                for (const auto& channel : chain.sections)
                    for (const auto& r : channel)
                        for (double m : { r.x1, r.x2, r.y1, r.y2 })
                            if (result.doubleTailBlock < 0 && std::fpclassify (m) == FP_SUBNORMAL)
                            {
                                result.doubleTail = before;
                                result.doubleTailBlock = b;
                            }
            }

            return result;
        }();

        return t;
    }

    /** One block from a fixed state per iteration (so the tail does not
        decay further as the benchmark runs); flushing as the audio callback
        does, or not. */
    void BM_Tail (benchmark::State& state, Kernel kernel, bool silent, bool subnormalTail, bool flush)
    {
        const Tails& t = tails();

        if (subnormalTail && t.doubleTailBlock < 0)
        {
            state.SkipWithError ("tail not reached");
            return;
        }

        const ChainSettings settings = design (false, 44100.0);
        const ChainState& start = subnormalTail ? t.doubleTail : t.loud;
        const Stereo input = silent ? silence (512) : noise (512, 1.0f, 9u);
        Stereo buffer = input;
        ChainState chain;

        const unsigned int savedControl = _mm_getcsr();

        if (flush)
            _mm_setcsr (savedControl | 0x8040);   // flush-to-zero and denormals-are-zero

        for (auto _ : state)
        {
            chain = start;
            std::memcpy (buffer.left.data(), input.left.data(), sizeof (float) * 512);
            std::memcpy (buffer.right.data(), input.right.data(), sizeof (float) * 512);
            kernel (buffer.left.data(), buffer.right.data(), 512, settings, chain);
            benchmark::DoNotOptimize (buffer.left.data());
            benchmark::ClobberMemory();
        }

        _mm_setcsr (savedControl);
        countFrames (state, 512);

        if (subnormalTail)
            state.counters["after_blocks"] = t.doubleTailBlock;
    }
}

/** Registers the kernel benchmarks; called from the benchmarks' main. */
void registerKernelBenchmarks()
{
    // Every path at the common case; the reference and the automatic path
    // at every setting, rate and block size.
    for (const auto& k : kernels)
        for (bool extreme : { false, true })
            for (double rate : rates)
                for (int block : blockSizes)
                {
                    const bool commonCase = ! extreme && rate == 44100.0 && block == 512;
                    const bool everyCase = std::string (k.name) == "Reference" || std::string (k.name) == "Fast";

                    if (commonCase || everyCase)
                        benchmark::RegisterBenchmark (("BM_Kernel/" + std::string (k.name) + "/" + caseName (extreme, rate, block)).c_str(),
                                                      BM_Kernel, k.run, extreme, rate, block, true);
                }

    for (const auto& k : { kernels[0], kernels[1] })
        benchmark::RegisterBenchmark (("BM_KernelMono/" + std::string (k.name) + "/" + caseName (false, 44100.0, 512)).c_str(),
                                      BM_Kernel, k.run, false, 44100.0, 512, false);

    for (const auto& k : { kernels[0], kernels[1] })
    {
        const std::string n = "BM_Tail/" + std::string (k.name);
        benchmark::RegisterBenchmark ((n + "/Signal").c_str(), BM_Tail, k.run, false, false, false);
        benchmark::RegisterBenchmark ((n + "/SilenceAfterLoud").c_str(), BM_Tail, k.run, true, false, false);
        benchmark::RegisterBenchmark ((n + "/SilenceSubnormalTail").c_str(), BM_Tail, k.run, true, true, false);
        benchmark::RegisterBenchmark ((n + "/SignalFlushed").c_str(), BM_Tail, k.run, false, false, true);
        benchmark::RegisterBenchmark ((n + "/SilenceSubnormalTailFlushed").c_str(), BM_Tail, k.run, true, true, true);
    }
}
