#include "EqualiserKernel.h"

#include "RandomSequence.h"
#include "ReferenceChain.h"

#include <algorithm>
#include <immintrin.h>

// GCC 12's AVX-512 intrinsics start from an "undefined" register that its
// flow analysis then reports as uninitialised (GCC bug 105593).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// The per-sample path is inlined into one flattened function per
// instruction set, so that below the avx-targeted entry the shared driver is
// compiled with the wider instruction set too. (always_inline cannot be used
// for the avx members: the compiler checks it inside the generic driver.)
#define LUMARIN_INLINE  inline __attribute__ ((always_inline))
#define LUMARIN_AVX     inline __attribute__ ((target ("avx")))
#define LUMARIN_AVX512_TARGET __attribute__ ((target ("avx2,avx512f,avx512dq,avx512vl")))
#define LUMARIN_AVX512  inline LUMARIN_AVX512_TARGET
#define LUMARIN_FLATTEN __attribute__ ((flatten))

namespace
{
    // Frames per chunk of precomputed draws and coloured input; bounds the
    // stack scratch (about 16 KB) whatever the host's block size.
    constexpr int chunkFrames = 256;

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

    // Stands in for channel 1's records, coefficients and input where a
    // lane or a half register has nothing to work on; never written.
    const FilterSection silentSection {};
    const BiquadCoefficients silentCoefficients {};
    alignas (16) const float silentInput[chunkFrames] = {};

    /** The sections that run this block, in the order they run. */
    struct ActiveSections
    {
        int index[numSections];
        int count = 0;
    };

    ActiveSections findActiveSections (const ChainSettings& settings) noexcept
    {
        ActiveSections active;

        if (! settings.bypassed)
            for (int s = 0; s < numSections; ++s)
                if (settings.isSectionOn (s))
                    active.index[active.count++] = s;

        return active;
    }

    /** Everything a pipeline needs to find its records. */
    struct SectionAccess
    {
        const ChainSettings& settings;
        FilterSection (&sections)[2][numSections];
        const ActiveSections& active;
        bool stereo;

        const BiquadCoefficients& coefficients (int stage, int numStages) const noexcept
        {
            return stage < numStages ? settings.sections[active.index[stage]] : silentCoefficients;
        }

        const FilterSection& memory (int stage, int numStages, int channel) const noexcept
        {
            return stage < numStages && (channel == 0 || stereo)
                       ? sections[channel][active.index[stage]]
                       : silentSection;
        }

        void storeMemory (int stage, int channel, double x1, double x2, double y1, double y2) const noexcept
        {
            if (channel == 0 || stereo)
            {
                FilterSection& m = sections[channel][active.index[stage]];
                m.x1 = x1;
                m.x2 = x2;
                m.y1 = y1;
                m.y2 = y2;
            }
        }
    };

    //==========================================================================
    /** Bypass, or no section switched in: the colouring feeds the all-pass. */
    struct NoSections
    {
        static constexpr int lag = 0;

        LUMARIN_INLINE void load (const SectionAccess&) noexcept {}
        LUMARIN_INLINE void store (const SectionAccess&) const noexcept {}
        LUMARIN_INLINE __m128d step (__m128d input) noexcept { return input; }
        LUMARIN_INLINE __m128d stepMasked (__m128d input, int, int) noexcept { return input; }
        LUMARIN_INLINE void afterFullSteps() noexcept {}
    };

    //==========================================================================
    /** One section of both channels per 128-bit register (lane = channel).

        The stages are skewed: in step t, stage k takes stage k−1's output of
        step t−1, i.e. it works on sample t−k. All stages of a step are then
        independent of each other, and the output of step t is sample t−lag.
        Stages are updated from the last to the first so that each still sees
        its predecessor's previous output.
    */
    template <int numStages>
    struct SsePipeline
    {
        static constexpr int lag = numStages - 1;

        __m128d b0[numStages], b1[numStages], b2[numStages], a1[numStages], a2[numStages];
        __m128d x1[numStages], x2[numStages], y1[numStages], y2[numStages];

        LUMARIN_INLINE void load (const SectionAccess& access) noexcept
        {
            for (int k = 0; k < numStages; ++k)
            {
                const BiquadCoefficients& c = access.coefficients (k, numStages);
                b0[k] = _mm_set1_pd (c.b0);
                b1[k] = _mm_set1_pd (c.b1);
                b2[k] = _mm_set1_pd (c.b2);
                a1[k] = _mm_set1_pd (c.a1);
                a2[k] = _mm_set1_pd (c.a2);

                const FilterSection& m0 = access.memory (k, numStages, 0);
                const FilterSection& m1 = access.memory (k, numStages, 1);
                x1[k] = _mm_set_pd (m1.x1, m0.x1);
                x2[k] = _mm_set_pd (m1.x2, m0.x2);
                y1[k] = _mm_set_pd (m1.y1, m0.y1);
                y2[k] = _mm_set_pd (m1.y2, m0.y2);
            }
        }

        LUMARIN_INLINE void store (const SectionAccess& access) const noexcept
        {
            for (int k = 0; k < numStages; ++k)
            {
                alignas (16) double v[4][2];
                _mm_store_pd (v[0], x1[k]);
                _mm_store_pd (v[1], x2[k]);
                _mm_store_pd (v[2], y1[k]);
                _mm_store_pd (v[3], y2[k]);

                for (int ch = 0; ch < 2; ++ch)
                    access.storeMemory (k, ch, v[0][ch], v[1][ch], v[2][ch], v[3][ch]);
            }
        }

        LUMARIN_INLINE void runStage (int k, __m128d in) noexcept
        {
            const __m128d y = _mm_sub_pd (_mm_sub_pd (_mm_add_pd (_mm_add_pd (_mm_mul_pd (b0[k], in),
                                                                              _mm_mul_pd (b1[k], x1[k])),
                                                                  _mm_mul_pd (b2[k], x2[k])),
                                                      _mm_mul_pd (a1[k], y1[k])),
                                          _mm_mul_pd (a2[k], y2[k]));
            x2[k] = x1[k];
            x1[k] = in;
            y2[k] = y1[k];
            y1[k] = y;
        }

        LUMARIN_INLINE __m128d step (__m128d input) noexcept
        {
            #pragma GCC unroll 16
            for (int k = numStages - 1; k > 0; --k)
                runStage (k, y1[k - 1]);

            runStage (0, input);
            return y1[numStages - 1];
        }

        LUMARIN_INLINE void afterFullSteps() noexcept {}

        /** A step at the block's start or end, where stage k runs only while
            its sample t−k lies inside the block. */
        LUMARIN_INLINE __m128d stepMasked (__m128d input, int t, int numSamples) noexcept
        {
            for (int k = numStages - 1; k >= 0; --k)
                if (t - k >= 0 && t - k < numSamples)
                    runStage (k, k == 0 ? input : y1[k - 1]);

            return y1[numStages - 1];
        }
    };

    //==========================================================================
    /*  The wide pipelines below hold several stages in one register. A stage
        then cannot take its predecessor's output of the previous step: that
        value sits in the same register, so every step would wait for the
        whole section arithmetic of the step before (a permute, five products
        and four sums in a row). They are skewed by two instead: in step t,
        stage k works on sample t − 2k and takes its predecessor's output of
        two steps before (its second memory, y2), which leaves a full step for
        the register's arithmetic to complete.

        At the block's end a stage that has finished stops updating, so its
        y2 no longer lags by two steps; there the pipelines read a history
        register `before` instead, which every masked step sets to the
        output as it was before the step. */

    /** The lanes of a stage that runs in step t (sample t − 2·stage inside
        the block). */
    inline bool stageRuns (int stage, int t, int numSamples) noexcept
    {
        return t - 2 * stage >= 0 && t - 2 * stage < numSamples;
    }

    //==========================================================================
    /** Two consecutive stages of both channels per 256-bit register: lanes
        (stage 2j ch 0, stage 2j ch 1, stage 2j+1 ch 0, stage 2j+1 ch 1),
        skewed by two. With an odd stage count the last high half is a dummy
        stage with zero coefficients whose memories are never stored.
    */
    template <int numPairs, bool lastHalfEmpty>
    struct AvxPipeline
    {
        static constexpr int numStages = 2 * numPairs - (lastHalfEmpty ? 1 : 0);
        static constexpr int lag = 2 * (numStages - 1);

        __m256d b0[numPairs], b1[numPairs], b2[numPairs], a1[numPairs], a2[numPairs];
        __m256d x1[numPairs], x2[numPairs], y1[numPairs], y2[numPairs];
        __m256d before[numPairs];

        LUMARIN_AVX void load (const SectionAccess& access) noexcept
        {
            #pragma GCC unroll 8
            for (int j = 0; j < numPairs; ++j)
            {
                const BiquadCoefficients& lo = access.coefficients (2 * j, numStages);
                const BiquadCoefficients& hi = access.coefficients (2 * j + 1, numStages);
                b0[j] = _mm256_set_pd (hi.b0, hi.b0, lo.b0, lo.b0);
                b1[j] = _mm256_set_pd (hi.b1, hi.b1, lo.b1, lo.b1);
                b2[j] = _mm256_set_pd (hi.b2, hi.b2, lo.b2, lo.b2);
                a1[j] = _mm256_set_pd (hi.a1, hi.a1, lo.a1, lo.a1);
                a2[j] = _mm256_set_pd (hi.a2, hi.a2, lo.a2, lo.a2);

                const FilterSection& l0 = access.memory (2 * j, numStages, 0);
                const FilterSection& l1 = access.memory (2 * j, numStages, 1);
                const FilterSection& h0 = access.memory (2 * j + 1, numStages, 0);
                const FilterSection& h1 = access.memory (2 * j + 1, numStages, 1);
                x1[j] = _mm256_set_pd (h1.x1, h0.x1, l1.x1, l0.x1);
                x2[j] = _mm256_set_pd (h1.x2, h0.x2, l1.x2, l0.x2);
                y1[j] = _mm256_set_pd (h1.y1, h0.y1, l1.y1, l0.y1);
                y2[j] = _mm256_set_pd (h1.y2, h0.y2, l1.y2, l0.y2);
                before[j] = y2[j];
            }
        }

        LUMARIN_AVX void store (const SectionAccess& access) const noexcept
        {
            #pragma GCC unroll 8
            for (int j = 0; j < numPairs; ++j)
            {
                alignas (32) double v[4][4];
                _mm256_store_pd (v[0], x1[j]);
                _mm256_store_pd (v[1], x2[j]);
                _mm256_store_pd (v[2], y1[j]);
                _mm256_store_pd (v[3], y2[j]);

                for (int half = 0; half < 2; ++half)
                    if (2 * j + half < numStages)
                        for (int ch = 0; ch < 2; ++ch)
                        {
                            const int lane = 2 * half + ch;
                            access.storeMemory (2 * j + half, ch, v[0][lane], v[1][lane], v[2][lane], v[3][lane]);
                        }
            }
        }

        LUMARIN_AVX __m256d sectionOutput (int j, __m256d in) const noexcept
        {
            return _mm256_sub_pd (_mm256_sub_pd (_mm256_add_pd (_mm256_add_pd (_mm256_mul_pd (b0[j], in),
                                                                               _mm256_mul_pd (b1[j], x1[j])),
                                                                _mm256_mul_pd (b2[j], x2[j])),
                                                 _mm256_mul_pd (a1[j], y1[j])),
                                  _mm256_mul_pd (a2[j], y2[j]));
        }

        /** The inputs of pair j: the predecessor's output two steps back,
            taken from `history` (y2 or before). */
        LUMARIN_AVX __m256d pairInput (int j, __m128d input, const __m256d* history) const noexcept
        {
            return j == 0 ? _mm256_insertf128_pd (_mm256_castpd128_pd256 (input), _mm256_castpd256_pd128 (history[0]), 1)
                          : _mm256_permute2f128_pd (history[j - 1], history[j], 0x21);
        }

        LUMARIN_AVX __m128d lastOutput() const noexcept
        {
            return lastHalfEmpty ? _mm256_castpd256_pd128 (y1[numPairs - 1])
                                 : _mm256_extractf128_pd (y1[numPairs - 1], 1);
        }

        LUMARIN_AVX __m128d step (__m128d input) noexcept
        {
            #pragma GCC unroll 8
            for (int j = numPairs - 1; j >= 0; --j)
            {
                const __m256d in = pairInput (j, input, y2);
                const __m256d y = sectionOutput (j, in);
                x2[j] = x1[j];
                x1[j] = in;
                y2[j] = y1[j];
                y1[j] = y;
            }

            return lastOutput();
        }

        /** Called before the masked steps at the block's end when the step
            before was a full one (every stage ran, so y2 is the history). */
        LUMARIN_AVX void afterFullSteps() noexcept
        {
            #pragma GCC unroll 8
            for (int j = 0; j < numPairs; ++j)
                before[j] = y2[j];
        }

        LUMARIN_AVX __m128d stepMasked (__m128d input, int t, int numSamples) noexcept
        {
            #pragma GCC unroll 8
            for (int j = numPairs - 1; j >= 0; --j)
            {
                const long long loRuns = stageRuns (2 * j, t, numSamples) ? -1 : 0;
                const long long hiRuns = stageRuns (2 * j + 1, t, numSamples) ? -1 : 0;
                const __m256d runs = _mm256_castsi256_pd (_mm256_set_epi64x (hiRuns, hiRuns, loRuns, loRuns));

                // Neither stage runs (not started, or finished): only the
                // history moves on.
                if ((loRuns | hiRuns) == 0)
                {
                    before[j] = y1[j];
                    continue;
                }

                const __m256d in = pairInput (j, input, before);
                const __m256d y = sectionOutput (j, in);
                before[j] = y1[j];
                x2[j] = _mm256_blendv_pd (x2[j], x1[j], runs);
                x1[j] = _mm256_blendv_pd (x1[j], in, runs);
                y2[j] = _mm256_blendv_pd (y2[j], y1[j], runs);
                y1[j] = _mm256_blendv_pd (y1[j], y, runs);
            }

            return lastOutput();
        }
    };

    //==========================================================================
    /** The arithmetic of a 128- or 256-bit tail register, in the AVX-512
        path's encoding. */
    LUMARIN_AVX512 __m128d vectorMul (__m128d a, __m128d b) noexcept   { return _mm_mul_pd (a, b); }
    LUMARIN_AVX512 __m128d vectorAdd (__m128d a, __m128d b) noexcept   { return _mm_add_pd (a, b); }
    LUMARIN_AVX512 __m128d vectorSub (__m128d a, __m128d b) noexcept   { return _mm_sub_pd (a, b); }
    LUMARIN_AVX512 __m128d vectorKeep (__m128d old, __mmask8 runs, __m128d fresh) noexcept { return _mm_mask_mov_pd (old, runs, fresh); }
    LUMARIN_AVX512 __m256d vectorMul (__m256d a, __m256d b) noexcept   { return _mm256_mul_pd (a, b); }
    LUMARIN_AVX512 __m256d vectorAdd (__m256d a, __m256d b) noexcept   { return _mm256_add_pd (a, b); }
    LUMARIN_AVX512 __m256d vectorSub (__m256d a, __m256d b) noexcept   { return _mm256_sub_pd (a, b); }
    LUMARIN_AVX512 __m256d vectorKeep (__m256d old, __mmask8 runs, __m256d fresh) noexcept { return _mm256_mask_mov_pd (old, runs, fresh); }

    /** The register of an AVX-512 pipeline's one- or two-stage tail. */
    template <int tailStages> struct TailRegister     { using Type = __m128d; };
    template <>               struct TailRegister<2>  { using Type = __m256d; };

    /** Four consecutive stages of both channels per 512-bit register: lane
        2s + ch holds stage 4j + s of channel ch, skewed by two like
        AvxPipeline. One or two stages left over after the full registers
        (five, six, nine sections) go to a 128- or 256-bit tail register,
        which costs a quarter or half of a full one; three left over take a
        fourth full register. Slots past the last stage are dummies with zero
        coefficients whose memories are never stored.
    */
    template <int numStages>
    struct Avx512Pipeline
    {
        static constexpr int tailStages = numStages >= 4 && numStages % 4 != 3 ? numStages % 4 : 0;
        static constexpr int numRegisters = (numStages - tailStages + 3) / 4;
        static constexpr int firstTailStage = 4 * numRegisters;
        static constexpr int lag = 2 * (numStages - 1);
        using Tail = typename TailRegister<tailStages>::Type;

        __m512d b0[numRegisters], b1[numRegisters], b2[numRegisters], a1[numRegisters], a2[numRegisters];
        __m512d x1[numRegisters], x2[numRegisters], y1[numRegisters], y2[numRegisters];
        __m512d before[numRegisters];

        // The tail register (unused without tail stages).
        Tail tailB0, tailB1, tailB2, tailA1, tailA2;
        Tail tailX1, tailX2, tailY1, tailY2, tailBefore;

        LUMARIN_AVX512 static void storeTail (double* dest, Tail v) noexcept
        {
            if constexpr (tailStages == 2)
                _mm256_store_pd (dest, v);
            else
                _mm_store_pd (dest, v);
        }

        /** Lanes 2s and 2s + 1 of a register from four 128-bit pieces. */
        LUMARIN_AVX512 static __m512d fromPieces (__m128d p0, __m128d p1, __m128d p2, __m128d p3) noexcept
        {
            const __m256d low  = _mm256_insertf128_pd (_mm256_castpd128_pd256 (p0), p1, 1);
            const __m256d high = _mm256_insertf128_pd (_mm256_castpd128_pd256 (p2), p3, 1);
            return _mm512_insertf64x4 (_mm512_castpd256_pd512 (low), high, 1);
        }

        LUMARIN_AVX512 static Tail tailFromPieces (__m128d p0, [[maybe_unused]] __m128d p1) noexcept
        {
            if constexpr (tailStages == 2)
                return _mm256_insertf128_pd (_mm256_castpd128_pd256 (p0), p1, 1);
            else
                return p0;
        }

        /** The registers are assembled from 128-bit pieces (one stage of both
            channels), each read straight from its record: writing the lanes
            to memory one by one and reading them back as a vector would stall
            every load, which cost more than the rest of a short block. */
        LUMARIN_AVX512 void load (const SectionAccess& access) noexcept
        {
            const auto coefficient = [&access] (int stage, double BiquadCoefficients::* field)
            {
                return _mm_set1_pd (access.coefficients (stage, numStages).*field);
            };

            const auto memory = [&access] (int stage, double FilterSection::* field)
            {
                return _mm_set_pd (access.memory (stage, numStages, 1).*field, access.memory (stage, numStages, 0).*field);
            };

            #pragma GCC unroll 8
            for (int j = 0; j < numRegisters; ++j)
            {
                const int s = 4 * j;
                b0[j] = fromPieces (coefficient (s, &BiquadCoefficients::b0), coefficient (s + 1, &BiquadCoefficients::b0),
                                    coefficient (s + 2, &BiquadCoefficients::b0), coefficient (s + 3, &BiquadCoefficients::b0));
                b1[j] = fromPieces (coefficient (s, &BiquadCoefficients::b1), coefficient (s + 1, &BiquadCoefficients::b1),
                                    coefficient (s + 2, &BiquadCoefficients::b1), coefficient (s + 3, &BiquadCoefficients::b1));
                b2[j] = fromPieces (coefficient (s, &BiquadCoefficients::b2), coefficient (s + 1, &BiquadCoefficients::b2),
                                    coefficient (s + 2, &BiquadCoefficients::b2), coefficient (s + 3, &BiquadCoefficients::b2));
                a1[j] = fromPieces (coefficient (s, &BiquadCoefficients::a1), coefficient (s + 1, &BiquadCoefficients::a1),
                                    coefficient (s + 2, &BiquadCoefficients::a1), coefficient (s + 3, &BiquadCoefficients::a1));
                a2[j] = fromPieces (coefficient (s, &BiquadCoefficients::a2), coefficient (s + 1, &BiquadCoefficients::a2),
                                    coefficient (s + 2, &BiquadCoefficients::a2), coefficient (s + 3, &BiquadCoefficients::a2));
                x1[j] = fromPieces (memory (s, &FilterSection::x1), memory (s + 1, &FilterSection::x1),
                                    memory (s + 2, &FilterSection::x1), memory (s + 3, &FilterSection::x1));
                x2[j] = fromPieces (memory (s, &FilterSection::x2), memory (s + 1, &FilterSection::x2),
                                    memory (s + 2, &FilterSection::x2), memory (s + 3, &FilterSection::x2));
                y1[j] = fromPieces (memory (s, &FilterSection::y1), memory (s + 1, &FilterSection::y1),
                                    memory (s + 2, &FilterSection::y1), memory (s + 3, &FilterSection::y1));
                y2[j] = fromPieces (memory (s, &FilterSection::y2), memory (s + 1, &FilterSection::y2),
                                    memory (s + 2, &FilterSection::y2), memory (s + 3, &FilterSection::y2));
                before[j] = y2[j];
            }

            if constexpr (tailStages > 0)
            {
                const int s = firstTailStage;
                tailB0 = tailFromPieces (coefficient (s, &BiquadCoefficients::b0), coefficient (s + 1, &BiquadCoefficients::b0));
                tailB1 = tailFromPieces (coefficient (s, &BiquadCoefficients::b1), coefficient (s + 1, &BiquadCoefficients::b1));
                tailB2 = tailFromPieces (coefficient (s, &BiquadCoefficients::b2), coefficient (s + 1, &BiquadCoefficients::b2));
                tailA1 = tailFromPieces (coefficient (s, &BiquadCoefficients::a1), coefficient (s + 1, &BiquadCoefficients::a1));
                tailA2 = tailFromPieces (coefficient (s, &BiquadCoefficients::a2), coefficient (s + 1, &BiquadCoefficients::a2));
                tailX1 = tailFromPieces (memory (s, &FilterSection::x1), memory (s + 1, &FilterSection::x1));
                tailX2 = tailFromPieces (memory (s, &FilterSection::x2), memory (s + 1, &FilterSection::x2));
                tailY1 = tailFromPieces (memory (s, &FilterSection::y1), memory (s + 1, &FilterSection::y1));
                tailY2 = tailFromPieces (memory (s, &FilterSection::y2), memory (s + 1, &FilterSection::y2));
                tailBefore = tailY2;
            }
        }

        LUMARIN_AVX512 void store (const SectionAccess& access) const noexcept
        {
            #pragma GCC unroll 8
            for (int j = 0; j < numRegisters; ++j)
            {
                alignas (64) double v[4][8];
                _mm512_store_pd (v[0], x1[j]);
                _mm512_store_pd (v[1], x2[j]);
                _mm512_store_pd (v[2], y1[j]);
                _mm512_store_pd (v[3], y2[j]);

                for (int slot = 0; slot < 4 && 4 * j + slot < numStages; ++slot)
                    for (int ch = 0; ch < 2; ++ch)
                    {
                        const int lane = 2 * slot + ch;
                        access.storeMemory (4 * j + slot, ch, v[0][lane], v[1][lane], v[2][lane], v[3][lane]);
                    }
            }

            if constexpr (tailStages > 0)
            {
                alignas (32) double v[4][4];
                storeTail (v[0], tailX1);
                storeTail (v[1], tailX2);
                storeTail (v[2], tailY1);
                storeTail (v[3], tailY2);

                for (int slot = 0; slot < tailStages; ++slot)
                    for (int ch = 0; ch < 2; ++ch)
                    {
                        const int lane = 2 * slot + ch;
                        access.storeMemory (firstTailStage + slot, ch, v[0][lane], v[1][lane], v[2][lane], v[3][lane]);
                    }
            }
        }

        LUMARIN_AVX512 __m512d sectionOutput (int j, __m512d in) const noexcept
        {
            return _mm512_sub_pd (_mm512_sub_pd (_mm512_add_pd (_mm512_add_pd (_mm512_mul_pd (b0[j], in),
                                                                               _mm512_mul_pd (b1[j], x1[j])),
                                                                _mm512_mul_pd (b2[j], x2[j])),
                                                 _mm512_mul_pd (a1[j], y1[j])),
                                  _mm512_mul_pd (a2[j], y2[j]));
        }

        LUMARIN_AVX512 Tail tailOutput (Tail in) const noexcept
        {
            return vectorSub (vectorSub (vectorAdd (vectorAdd (vectorMul (tailB0, in),
                                                               vectorMul (tailB1, tailX1)),
                                                    vectorMul (tailB2, tailX2)),
                                         vectorMul (tailA1, tailY1)),
                              vectorMul (tailA2, tailY2));
        }

        /** Register j's inputs: its own lanes moved up one stage, the lowest
            stage fed from the register before (or the new sample). */
        LUMARIN_AVX512 __m512d registerInput (int j, __m128d input, const __m512d* history) const noexcept
        {
            if (j == 0)
                return _mm512_permutex2var_pd (history[0], _mm512_set_epi64 (5, 4, 3, 2, 1, 0, 9, 8),
                                               _mm512_castpd128_pd512 (input));

            return _mm512_permutex2var_pd (history[j], _mm512_set_epi64 (5, 4, 3, 2, 1, 0, 15, 14), history[j - 1]);
        }

        /** The tail's inputs: the last full register's last stage, and for
            a two-stage tail its own first stage. */
        LUMARIN_AVX512 Tail tailInput (const __m512d* history, Tail tailHistory) const noexcept
        {
            const __m128d fromLastRegister = _mm512_extractf64x2_pd (history[numRegisters - 1], 3);

            if constexpr (tailStages == 2)
                return _mm256_insertf128_pd (_mm256_castpd128_pd256 (fromLastRegister), _mm256_castpd256_pd128 (tailHistory), 1);
            else
                return fromLastRegister;
        }

        LUMARIN_AVX512 __m128d lastOutput() const noexcept
        {
            if constexpr (tailStages == 1)
                return tailY1;
            else if constexpr (tailStages == 2)
                return _mm256_extractf128_pd (tailY1, 1);
            else
                return _mm512_extractf64x2_pd (y1[numRegisters - 1], (numStages - 1) % 4);
        }

        LUMARIN_AVX512 __m128d step (__m128d input) noexcept
        {
            // The tail first: it reads the last full register's history.
            if constexpr (tailStages > 0)
            {
                const Tail in = tailInput (y2, tailY2);
                const Tail y = tailOutput (in);
                tailX2 = tailX1;
                tailX1 = in;
                tailY2 = tailY1;
                tailY1 = y;
            }

            #pragma GCC unroll 4
            for (int j = numRegisters - 1; j >= 0; --j)
            {
                const __m512d in = registerInput (j, input, y2);
                const __m512d y = sectionOutput (j, in);
                x2[j] = x1[j];
                x1[j] = in;
                y2[j] = y1[j];
                y1[j] = y;
            }

            return lastOutput();
        }

        LUMARIN_AVX512 void afterFullSteps() noexcept
        {
            #pragma GCC unroll 8
            for (int j = 0; j < numRegisters; ++j)
                before[j] = y2[j];

            tailBefore = tailY2;
        }

        LUMARIN_AVX512 __m128d stepMasked (__m128d input, int t, int numSamples) noexcept
        {
            if constexpr (tailStages > 0)
            {
                __mmask8 runs = 0;

                for (int slot = 0; slot < tailStages; ++slot)
                    if (stageRuns (firstTailStage + slot, t, numSamples))
                        runs = (__mmask8) (runs | (3u << (2 * slot)));

                if (runs != 0)
                {
                    const Tail in = tailInput (before, tailBefore);
                    const Tail y = tailOutput (in);
                    tailX2 = vectorKeep (tailX2, runs, tailX1);
                    tailX1 = vectorKeep (tailX1, runs, in);
                    tailY2 = vectorKeep (tailY2, runs, tailY1);
                    tailBefore = tailY1;
                    tailY1 = vectorKeep (tailY1, runs, y);
                }
                else
                {
                    tailBefore = tailY1;
                }
            }

            #pragma GCC unroll 8
            for (int j = numRegisters - 1; j >= 0; --j)
            {
                // Lane by lane: 0 <= t - 2·stage < numSamples.
                const long long s0 = 2 * (4 * j), s1 = s0 + 2, s2 = s0 + 4, s3 = s0 + 6;
                const __m512i sample = _mm512_sub_epi64 (_mm512_set1_epi64 (t), _mm512_set_epi64 (s3, s3, s2, s2, s1, s1, s0, s0));
                const __mmask8 runs = _mm512_mask_cmplt_epi64_mask (_mm512_cmpge_epi64_mask (sample, _mm512_setzero_si512()),
                                                                    sample, _mm512_set1_epi64 (numSamples));

                // A register none of whose stages runs (not started, or
                // finished) only passes its history on.
                if (runs == 0)
                {
                    before[j] = y1[j];
                    continue;
                }

                const __m512d in = registerInput (j, input, before);
                const __m512d y = sectionOutput (j, in);
                before[j] = y1[j];
                x2[j] = _mm512_mask_mov_pd (x2[j], runs, x1[j]);
                x1[j] = _mm512_mask_mov_pd (x1[j], runs, in);
                y2[j] = _mm512_mask_mov_pd (y2[j], runs, y1[j]);
                y1[j] = _mm512_mask_mov_pd (y1[j], runs, y);
            }

            return lastOutput();
        }
    };

    //==========================================================================
    /** Gain, draws and colouring for one chunk of frames, both channels in
        the lanes of `coloured` (frame i at coloured[2i], coloured[2i + 1]). */
    LUMARIN_INLINE void colourChunk (const float* input0, const float* input1, int count, float gain,
                                     int64_t& seed0, int64_t* seed1, double* draws, double* coloured) noexcept
    {
        // Draw 3i + d of a channel goes to draws[2 (3i + d) + channel].
        RandomSequence::fillDoubles (seed0, draws, 3 * count, 2);

        if (seed1 != nullptr)
            RandomSequence::fillDoubles (*seed1, draws + 1, 3 * count, 2);

        const __m128 g = _mm_set1_ps (gain);
        const __m128d c2 = _mm_set1_pd (Colouring::secondHarmonic);
        const __m128d c3 = _mm_set1_pd (Colouring::thirdHarmonic);
        const __m128d c5 = _mm_set1_pd (Colouring::fifthHarmonic);

        for (int i = 0; i < count; ++i)
        {
            const __m128 s = _mm_unpacklo_ps (_mm_load_ss (input0 + i), _mm_load_ss (input1 + i));
            const __m128d x = _mm_cvtps_pd (_mm_mul_ps (s, g));

            const __m128d r1 = _mm_load_pd (draws + 6 * i);
            const __m128d r2 = _mm_load_pd (draws + 6 * i + 2);
            const __m128d r3 = _mm_load_pd (draws + 6 * i + 4);

            const __m128d t2 = _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (r1, c2), x), x);
            const __m128d t3 = _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (_mm_mul_pd (r2, c3), x), x), x);
            const __m128d t5 = _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (_mm_mul_pd (_mm_mul_pd (_mm_mul_pd (r3, c5), x), x), x), x), x);

            _mm_store_pd (coloured + 2 * i, _mm_add_pd (_mm_add_pd (t5, _mm_add_pd (t3, t2)), x));
        }
    }

    /** The colouring of the sse2 and avx paths: the draws are filled by
        interleaved scalar generator streams, the polynomial runs on both
        channels' lanes of a 128-bit register, one frame at a time. */
    struct ScalarDrawColouring
    {
        alignas (32) double draws[2 * 3 * chunkFrames];

        void prepare (bool stereo) noexcept
        {
            if (! stereo)
                std::fill (draws, draws + 2 * 3 * chunkFrames, 0.0);   // idle lane stays finite
        }

        LUMARIN_INLINE void run (const float* input0, const float* input1, int count, float gain,
                                 int64_t& seed0, int64_t* seed1, double* coloured) noexcept
        {
            colourChunk (input0, input1, count, gain, seed0, seed1, draws, coloured);
        }
    };

    //==========================================================================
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

    alignas (64) constexpr DrawJumps drawJumps = makeDrawJumps();
    constexpr RandomSequence::Jump eightFramesOfDraws = RandomSequence::jumpOf (24);

    /** The draws of one channel, eight frames at a time: three vectors of
        generator states, lane i of vector d being the state whose bits are
        draw d of frame i. A 64-bit lane product keeps the generator exact
        (its bits depend only on the state modulo 2^48). */
    struct DrawStreams
    {
        __m512i state[3];

        LUMARIN_AVX512 explicit DrawStreams (int64_t seed) noexcept
        {
            const __m512i s = _mm512_set1_epi64 (seed);

            for (int d = 0; d < 3; ++d)
                state[d] = _mm512_add_epi64 (_mm512_mullo_epi64 (s, _mm512_load_si512 (drawJumps.multiplier[d])),
                                             _mm512_load_si512 (drawJumps.increment[d]));
        }

        /** Draws d of the next eight frames as doubles, exactly as nextDouble(). */
        LUMARIN_AVX512 __m512d draw (int d) const noexcept
        {
            const __m512i bits = _mm512_and_si512 (_mm512_srli_epi64 (state[d], 16), _mm512_set1_epi64 (0xffffffffLL));
            return _mm512_mul_pd (_mm512_cvtepu64_pd (bits), _mm512_set1_pd (RandomSequence::drawScale));
        }

        LUMARIN_AVX512 void advance() noexcept
        {
            const __m512i m = _mm512_set1_epi64 ((long long) eightFramesOfDraws.multiplier);
            const __m512i c = _mm512_set1_epi64 ((long long) eightFramesOfDraws.increment);

            for (auto& s : state)
                s = _mm512_add_epi64 (_mm512_mullo_epi64 (s, m), c);
        }
    };

    /** The colouring of the avx512 path: draws from vector generator streams
        and the polynomial on eight frames of a channel at once, written out
        interleaved (frame i at coloured[2i], coloured[2i + 1]). The same
        operations in the same order as the reference, lane by lane. */
    struct VectorDrawColouring
    {
        void prepare (bool) noexcept {}

        LUMARIN_AVX512 static __m512d colour (const float* input, __mmask8 valid, __m256 gain, DrawStreams& draws) noexcept
        {
            const __m512d x = _mm512_cvtps_pd (_mm256_mul_ps (_mm256_maskz_loadu_ps (valid, input), gain));
            const __m512d r1 = draws.draw (0), r2 = draws.draw (1), r3 = draws.draw (2);
            draws.advance();

            const __m512d c2 = _mm512_set1_pd (Colouring::secondHarmonic);
            const __m512d c3 = _mm512_set1_pd (Colouring::thirdHarmonic);
            const __m512d c5 = _mm512_set1_pd (Colouring::fifthHarmonic);

            const __m512d t2 = _mm512_mul_pd (_mm512_mul_pd (_mm512_mul_pd (r1, c2), x), x);
            const __m512d t3 = _mm512_mul_pd (_mm512_mul_pd (_mm512_mul_pd (_mm512_mul_pd (r2, c3), x), x), x);
            const __m512d t5 = _mm512_mul_pd (_mm512_mul_pd (_mm512_mul_pd (_mm512_mul_pd (_mm512_mul_pd (_mm512_mul_pd (r3, c5), x), x), x), x), x);

            return _mm512_add_pd (_mm512_add_pd (t5, _mm512_add_pd (t3, t2)), x);
        }

        LUMARIN_AVX512 void run (const float* input0, const float* input1, int count, float gain,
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
                const __m512d c0 = colour (input0 + i, valid, g, draws0);
                const __m512d c1 = seed1 != nullptr ? colour (input1 + i, valid, g, draws1) : _mm512_setzero_pd();

                _mm512_store_pd (coloured + 2 * i,     _mm512_permutex2var_pd (c0, firstHalf, c1));
                _mm512_store_pd (coloured + 2 * i + 8, _mm512_permutex2var_pd (c0, secondHalf, c1));
            }

            const int lastLane = (count - 1) % 8;
            seed0 = seedInLane (last0, lastLane);

            if (seed1 != nullptr)
                *seed1 = seedInLane (last1, lastLane);
        }

        LUMARIN_AVX512 static int64_t seedInLane (__m512i states, int lane) noexcept
        {
            alignas (64) uint64_t v[8];
            _mm512_store_si512 (v, states);
            return (int64_t) (v[lane] & RandomSequence::seedMask);
        }
    };

    //==========================================================================
    /** The two channels' all-passes side by side in single precision. */
    struct StereoAllpass
    {
        __m128 c, lastInput, lastOutput;

        LUMARIN_INLINE void run (__m128d y, float* channel0, float* channel1, int n) noexcept
        {
            const __m128 v = _mm_cvtpd_ps (y);
            const __m128 out = _mm_add_ps (_mm_mul_ps (c, lastOutput), _mm_sub_ps (lastInput, _mm_mul_ps (c, v)));
            lastInput = v;
            lastOutput = out;

            _mm_store_ss (channel0 + n, out);

            if (channel1 != nullptr)
                _mm_store_ss (channel1 + n, _mm_shuffle_ps (out, out, 1));
        }
    };

    /** The whole block through one pipeline: the sample read for step t is
        written back at step t + lag, so working in place is safe. */
    template <typename Pipeline, typename Colourer = ScalarDrawColouring>
    inline void runBlock (const SectionAccess& access, float* channel0, float* channel1, int numSamples,
                                  float (&allpassLastInput)[2], float (&allpassLastOutput)[2],
                                  int64_t& randomSeed) noexcept
    {
        constexpr int lag = Pipeline::lag;
        const bool stereo = channel1 != nullptr;

        Pipeline pipeline;
        pipeline.load (access);

        StereoAllpass allpass;
        allpass.c = _mm_set1_ps (access.settings.allpassCoefficient);
        allpass.lastInput = _mm_setr_ps (allpassLastInput[0], stereo ? allpassLastInput[1] : 0.0f, 0.0f, 0.0f);
        allpass.lastOutput = _mm_setr_ps (allpassLastOutput[0], stereo ? allpassLastOutput[1] : 0.0f, 0.0f, 0.0f);

        Colourer colourer;
        colourer.prepare (stereo);
        alignas (64) double coloured[2 * chunkFrames];

        // Channel 1's draws follow all of channel 0's.
        int64_t seed0 = randomSeed;
        int64_t seed1 = stereo ? RandomSequence::advance (randomSeed, 3 * (uint64_t) numSamples) : 0;

        for (int start = 0; start < numSamples; start += chunkFrames)
        {
            const int count = std::min (chunkFrames, numSamples - start);
            colourer.run (channel0 + start, stereo ? channel1 + start : silentInput, count,
                          access.settings.outputGain, seed0, stereo ? &seed1 : nullptr, coloured);

            int i = 0;

            for (; i < count && start + i < lag; ++i)
                pipeline.stepMasked (_mm_load_pd (coloured + 2 * i), start + i, numSamples);

            // Two steps per pass let the compiler rotate the memories through
            // registers instead of copying them.
            #pragma GCC unroll 2
            for (; i < count; ++i)
                allpass.run (pipeline.step (_mm_load_pd (coloured + 2 * i)), channel0, channel1, start + i - lag);
        }

        // The steps at the block's end, where the later stages finish.
        if (numSamples > lag)
            pipeline.afterFullSteps();

        for (int t = numSamples; t < numSamples + lag; ++t)
        {
            const __m128d y = pipeline.stepMasked (_mm_setzero_pd(), t, numSamples);

            if (t >= lag)
                allpass.run (y, channel0, channel1, t - lag);
        }

        pipeline.store (access);

        alignas (16) float in[4], out[4];
        _mm_store_ps (in, allpass.lastInput);
        _mm_store_ps (out, allpass.lastOutput);

        for (int ch = 0; ch < (stereo ? 2 : 1); ++ch)
        {
            allpassLastInput[ch] = in[ch];
            allpassLastOutput[ch] = out[ch];
        }

        randomSeed = stereo ? seed1 : seed0;
    }

    #define LUMARIN_KERNEL_ARGS  const SectionAccess& access, float* channel0, float* channel1, int numSamples, \
                                 float (&allpassLastInput)[2], float (&allpassLastOutput)[2], int64_t& randomSeed
    #define LUMARIN_RUN(...) runBlock<__VA_ARGS__> (access, channel0, channel1, numSamples, \
                                                      allpassLastInput, allpassLastOutput, randomSeed)

    LUMARIN_FLATTEN void runSse2 (LUMARIN_KERNEL_ARGS) noexcept
    {
        switch (access.active.count)
        {
            case 0:  LUMARIN_RUN (NoSections);      break;
            case 1:  LUMARIN_RUN (SsePipeline<1>);  break;
            case 2:  LUMARIN_RUN (SsePipeline<2>);  break;
            case 3:  LUMARIN_RUN (SsePipeline<3>);  break;
            case 4:  LUMARIN_RUN (SsePipeline<4>);  break;
            case 5:  LUMARIN_RUN (SsePipeline<5>);  break;
            case 6:  LUMARIN_RUN (SsePipeline<6>);  break;
            case 7:  LUMARIN_RUN (SsePipeline<7>);  break;
            case 8:  LUMARIN_RUN (SsePipeline<8>);  break;
            default: LUMARIN_RUN (SsePipeline<9>);  break;
        }
    }

    __attribute__ ((target ("avx"))) LUMARIN_FLATTEN void runAvx (LUMARIN_KERNEL_ARGS) noexcept
    {
        switch (access.active.count)
        {
            case 0:  LUMARIN_RUN (NoSections);                  break;
            case 1:  LUMARIN_RUN (SsePipeline<1>);              break;
            case 2:  LUMARIN_RUN (AvxPipeline<1, false>);       break;
            case 3:  LUMARIN_RUN (AvxPipeline<2, true>);        break;
            case 4:  LUMARIN_RUN (AvxPipeline<2, false>);       break;
            case 5:  LUMARIN_RUN (AvxPipeline<3, true>);        break;
            case 6:  LUMARIN_RUN (AvxPipeline<3, false>);       break;
            case 7:  LUMARIN_RUN (AvxPipeline<4, true>);        break;
            case 8:  LUMARIN_RUN (AvxPipeline<4, false>);       break;
            default: LUMARIN_RUN (AvxPipeline<5, true>);        break;
        }
    }

    LUMARIN_AVX512_TARGET LUMARIN_FLATTEN void runAvx512 (LUMARIN_KERNEL_ARGS) noexcept
    {
        switch (access.active.count)
        {
            case 0:  LUMARIN_RUN (NoSections, VectorDrawColouring);         break;
            case 1:  LUMARIN_RUN (SsePipeline<1>, VectorDrawColouring);     break;
            case 2:  LUMARIN_RUN (Avx512Pipeline<2>, VectorDrawColouring);  break;
            case 3:  LUMARIN_RUN (Avx512Pipeline<3>, VectorDrawColouring);  break;
            case 4:  LUMARIN_RUN (Avx512Pipeline<4>, VectorDrawColouring);  break;
            case 5:  LUMARIN_RUN (Avx512Pipeline<5>, VectorDrawColouring);  break;
            case 6:  LUMARIN_RUN (Avx512Pipeline<6>, VectorDrawColouring);  break;
            case 7:  LUMARIN_RUN (Avx512Pipeline<7>, VectorDrawColouring);  break;
            case 8:  LUMARIN_RUN (Avx512Pipeline<8>, VectorDrawColouring);  break;
            default: LUMARIN_RUN (Avx512Pipeline<9>, VectorDrawColouring);  break;
        }
    }

    #undef LUMARIN_RUN
    #undef LUMARIN_KERNEL_ARGS
}

bool isAvxKernelAvailable() noexcept
{
    return cpuHasAvx;
}

bool isAvx512KernelAvailable() noexcept
{
    return cpuHasAvx512;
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

    if ((path == KernelPath::automatic || path == KernelPath::avx512) && cpuHasAvx512)
        runAvx512 (access, channel0, channel1, numSamples, allpassLastInput, allpassLastOutput, randomSeed);
    else if ((path == KernelPath::automatic || path == KernelPath::avx) && cpuHasAvx)
        runAvx (access, channel0, channel1, numSamples, allpassLastInput, allpassLastOutput, randomSeed);
    else
        runSse2 (access, channel0, channel1, numSamples, allpassLastInput, allpassLastOutput, randomSeed);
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
