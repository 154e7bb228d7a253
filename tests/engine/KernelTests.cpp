// The fast audio kernel against the plain reference chain, and the chain's
// behaviour checked on both.

#include "engine/ChainState.h"
#include "engine/EqualiserKernel.h"
#include "engine/RandomSequence.h"
#include "engine/ReferenceChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>
#if defined (__SSE__)
 #include <xmmintrin.h>
#endif

namespace
{
    using KernelFunction = void (*) (float*, float*, int, const ChainSettings&, ChainState&);

    // One entry of a parameterised suite: the name becomes the test's suffix and its printed form,
    // `run` has the kernel's own signature so every path is called the same way, and `available`
    // is asked in SetUp so a path this CPU cannot run is skipped instead of failing.
    struct Implementation
    {
        const char* name;
        KernelFunction run;
        bool (*available)() noexcept;   // whether this CPU runs the path
    };

    // Availability for the entries that run on any CPU: the reference chain and the build's
    // automatic choice.
    bool everywhere() noexcept { return true; }

    // Wraps the reference chain in the KernelFunction signature so it can stand in
    // allImplementations beside the fast paths and face the same behaviour checks.
    void runReference (float* left, float* right, int n, const ChainSettings& s, ChainState& state)
    {
        processBlockReference (left, right, n, s, state);
    }

    // The path is a template argument, so each instantiation is a plain function with no captured
    // state and fits the KernelFunction pointer type.
    template <KernelPath path>
    void runOn (float* left, float* right, int n, const ChainSettings& s, ChainState& state) noexcept
    {
        processBlockFastOn (path, left, right, n, s, state);
    }

    // Passed to SetUp through the table, so whether a path is skipped is decided on the machine
    // running the tests.
    template <KernelPath path>
    bool available() noexcept { return isKernelPathAvailable (path); }

    // The path the build picks by itself; it is in the fast list only, because it is always one of
    // the explicit paths already listed.
    void runAutomatic (float* left, float* right, int n, const ChainSettings& s, ChainState& state) noexcept
    {
        processBlockFast (left, right, n, s, state);
    }

    // Every path of the kernel, whatever this build's automatic choice: the
    // portable one is always built, so the ordinary test run checks it too.
    const Implementation fastImplementations[] = {
        { "Portable", runOn<KernelPath::portable>, available<KernelPath::portable> },
        { "Sse2", runOn<KernelPath::sse2>, available<KernelPath::sse2> },
        { "Avx", runOn<KernelPath::avx>, available<KernelPath::avx> },
        { "Avx512", runOn<KernelPath::avx512>, available<KernelPath::avx512> },
        { "Automatic", runAutomatic, everywhere },
    };

    // The reference leads this list and is absent from fastImplementations: FastKernelIdentity
    // compares each entry against the reference, which would prove nothing for the reference
    // itself.
    const Implementation allImplementations[] = {
        { "Reference", runReference, everywhere },
        { "Portable", runOn<KernelPath::portable>, available<KernelPath::portable> },
        { "Sse2", runOn<KernelPath::sse2>, available<KernelPath::sse2> },
        { "Avx", runOn<KernelPath::avx>, available<KernelPath::avx> },
        { "Avx512", runOn<KernelPath::avx512>, available<KernelPath::avx512> },
    };

    // Found by argument-dependent lookup in this namespace, so gtest prints a failing parameter by
    // its name instead of its raw bytes.
    void PrintTo (const Implementation& implementation, std::ostream* os)
    {
        *os << implementation.name;
    }

    // Gives each instantiated test its suffix, e.g.
    // Kernel/FastKernelIdentity.SwitchesAndCoefficientsChangingBetweenBlocks/Sse2; the names are
    // unique within each list, as gtest requires.
    std::string implementationName (const ::testing::TestParamInfo<Implementation>& info)
    {
        return info.param.name;
    }

    // A switch mask: bit 0 is bypass, bit s + 1 lets section s in. Every
    // subset of sections, not only those the switches can reach, so the
    // pipelines are checked at every length and position.
    constexpr int numSwitchMasks = 1 << (numSections + 1);
    // Subtracting 2 sets every bit from 1 up to numSections and clears bit 0; if numSections were
    // 3, numSwitchMasks would be 16 and this 14, binary 1110.
    constexpr int allSectionsOn = numSwitchMasks - 2;   // every section, no bypass

    // Bit 0 goes to bypassed and the rest shifts down, so bit s of switchedIn is section s: a mask
    // of 0b101 is bypassed with section 1 in.
    void setSwitches (ChainSettings& settings, int mask)
    {
        settings.bypassed = (mask & 1) != 0;
        settings.switchedIn = (SectionMask) (mask >> 1);
    }

    /** A stable section from a random pole pair (radius ≤ 0.995) and a random
        zero pair (inside or outside the unit circle), with a random gain. */
    BiquadCoefficients randomStableSection (std::mt19937_64& rng)
    {
        // Radius in [0.3, 0.995) keeps a2 = r² below 1, and 1 + r² − 2r|cos θ| ≥ (1 − r)² > 0
        // keeps |a1| below 1 + a2, so every section lands inside the stability triangle.
        std::uniform_real_distribution<double> unit (0.0, 1.0);
        const double poleRadius = 0.3 + 0.695 * unit (rng);
        // The angle stays strictly inside (0, π), so the poles are a complex-conjugate pair off
        // the real axis.
        const double poleAngle = 0.001 + 3.14 * unit (rng);
        // Zero radii up to 1.3 give zeros outside the unit circle too, which a stable section
        // allows.
        const double zeroRadius = 1.3 * unit (rng);
        const double zeroAngle = 3.14159 * unit (rng);
        const double k = 0.5 + 1.5 * unit (rng);

        // Expanding (1 − r e^{jθ} z⁻¹)(1 − r e^{−jθ} z⁻¹) gives 1 − 2r cos θ z⁻¹ + r² z⁻²; the
        // numerator is the same product for the zeros, scaled by k.
        BiquadCoefficients c;
        c.b0 = k;
        c.b1 = -2.0 * k * zeroRadius * std::cos (zeroAngle);
        c.b2 = k * zeroRadius * zeroRadius;
        c.a1 = -2.0 * poleRadius * std::cos (poleAngle);
        c.a2 = poleRadius * poleRadius;
        return c;
    }

    // Every section gets random coefficients even where the mask switches it off, so a later block
    // that switches it in runs real coefficients. The all-pass coefficient is one fixed value for
    // every test.
    ChainSettings randomSettings (std::mt19937_64& rng, int switchMask, float gain = 1.9f)
    {
        ChainSettings settings;

        for (auto& section : settings.sections)
            section = randomStableSection (rng);

        settings.inputGain = gain;
        settings.allpassCoefficient = -0.7995827f;
        setSwitches (settings, switchMask);
        return settings;
    }

    // Memories in [−0.5, 0.5] on both channels and the all-pass, so each check starts from a
    // non-trivial history and a path that drops or mixes up memories produces different samples.
    ChainState randomState (std::mt19937_64& rng)
    {
        std::uniform_real_distribution<double> memory (-0.5, 0.5);
        ChainState state;

        for (auto& channel : state.sections)
            for (auto& r : channel)
            {
                r.x1 = memory (rng);
                r.x2 = memory (rng);
                r.y1 = memory (rng);
                r.y2 = memory (rng);
            }

        for (int ch = 0; ch < 2; ++ch)
        {
            state.allpassLastInput[ch] = (float) memory (rng);
            state.allpassLastOutput[ch] = (float) memory (rng);
        }

        // The mt19937_64 output reinterpreted as int64_t covers negative seeds as well.
        state.seed = (int64_t) rng();   // any 64-bit seed, as the framework's clock seeding gives
        return state;
    }

    // Uniform in [−amplitude, amplitude]; the subnormal test shrinks the amplitude to push samples
    // below the normal range.
    std::vector<float> randomSignal (std::mt19937_64& rng, int numSamples, float amplitude = 1.0f)
    {
        std::uniform_real_distribution<float> sample (-amplitude, amplitude);
        std::vector<float> signal ((size_t) numSamples);

        for (auto& s : signal)
            s = sample (rng);

        return signal;
    }

    // Bitwise rather than ==, so a NaN matches only the same NaN and +0 and −0 count as different:
    // the paths must be identical, not just equal in value.
    bool sameBits (const void* a, const void* b, size_t numBytes)
    {
        return std::memcmp (a, b, numBytes) == 0;
    }

    ::testing::AssertionResult sameState (const ChainState& expected, const ChainState& actual)
    {
        // Walks the memories channel by channel, section by section, so a failure names the first
        // memory that diverged.
        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < numSections; ++s)
                if (! sameBits (&expected.sections[ch][s], &actual.sections[ch][s], sizeof (FilterSection)))
                    return ::testing::AssertionFailure() << "memories of channel " << ch << " section " << s << " differ";

        if (! sameBits (expected.allpassLastInput, actual.allpassLastInput, sizeof (actual.allpassLastInput))
            || ! sameBits (expected.allpassLastOutput, actual.allpassLastOutput, sizeof (actual.allpassLastOutput)))
            return ::testing::AssertionFailure() << "all-pass memories differ";

        // The generator state must advance by exactly the same number of draws on both sides.
        if (expected.seed != actual.seed)
            return ::testing::AssertionFailure() << "seed " << actual.seed << " instead of " << expected.seed;

        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult sameSamples (const std::vector<float>& expected, const std::vector<float>& actual)
    {
        // Loops over expected's length; every caller passes two buffers of one size, and the first
        // differing sample is reported.
        for (size_t i = 0; i < expected.size(); ++i)
            if (! sameBits (&expected[i], &actual[i], sizeof (float)))
                return ::testing::AssertionFailure() << "sample " << i << ": " << actual[i] << " instead of " << expected[i];

        return ::testing::AssertionSuccess();
    }

    /** Runs one block through the reference and the kernel from the two given
        states (expected equal) and checks samples and state bit for bit. */
    ::testing::AssertionResult sameBlock (KernelFunction kernel, ChainState& referenceState, ChainState& kernelState,
                                          const ChainSettings& settings, std::vector<float> input0,
                                          std::vector<float> input1, bool stereo)
    {
        // Inputs come by value: input0 and input1 become the reference's buffers, and their copies
        // go to the kernel.
        const int n = (int) input0.size();
        std::vector<float> kernel0 = input0, kernel1 = input1;

        // In mono the right buffers are passed as nullptr to both sides, so they stay the
        // untouched input and still compare equal; a path that wrote to the right channel anyway
        // would be caught below.
        processBlockReference (input0.data(), stereo ? input1.data() : nullptr, n, settings, referenceState);
        kernel (kernel0.data(), stereo ? kernel1.data() : nullptr, n, settings, kernelState);

        // Each failure is returned with its channel appended; the state is checked only after both
        // channels' samples agree.
        if (auto r = sameSamples (input0, kernel0); ! r)
            return r << " (channel 0)";

        if (auto r = sameSamples (input1, kernel1); ! r)
            return r << " (channel 1)";

        return sameState (referenceState, kernelState);
    }

    //==========================================================================
    class FastKernelIdentity : public ::testing::TestWithParam<Implementation>
    {
    protected:
        // Skipping in SetUp stops the test body from running at all on a CPU without the path.
        void SetUp() override
        {
            if (! GetParam().available())
                GTEST_SKIP() << "the CPU cannot run the " << GetParam().name << " path";
        }

        // A fixed seed makes every failure reproducible; each test gets a fresh fixture, so each
        // starts from the same sequence.
        std::mt19937_64 rng { 20240611 };
    };

    // Lengths around the pipeline depths (up to 8 steps with one section
    // per register, 16 with several), around the internal chunk of 256, and
    // much longer than it.
    const int blockSizes[] = { 0, 1, 2, 3, 5, 8, 9, 10, 15, 16, 17, 64, 255, 256, 257, 511, 512, 513, 4099 };

    // Every mask, including the bypass bit with any subset of sections, times both channel counts,
    // times every listed size including the empty block.
    TEST_P (FastKernelIdentity, EverySwitchCombinationBlockSizeAndChannelCount)
    {
        for (int mask = 0; mask < numSwitchMasks; ++mask)
        {
            const ChainSettings settings = randomSettings (rng, mask);

            for (bool stereo : { false, true })
            {
                // A fresh random history per channel count, copied so the two sides start
                // bit-identical.
                ChainState referenceState = randomState (rng);
                ChainState kernelState = referenceState;

                // Consecutive blocks, so each one starts from memories the
                // previous one left.
                for (int size : blockSizes)
                    ASSERT_TRUE (sameBlock (GetParam().run, referenceState, kernelState, settings,
                                            randomSignal (rng, size), randomSignal (rng, size), stereo))
                        << "switch mask " << mask << (stereo ? ", stereo" : ", mono") << ", block of " << size;
            }
        }
    }

    // One state carried through all 400 blocks, so a section switched back in resumes from
    // whatever memories it kept while out.
    TEST_P (FastKernelIdentity, SwitchesAndCoefficientsChangingBetweenBlocks)
    {
        ChainState referenceState = randomState (rng);
        ChainState kernelState = referenceState;
        std::uniform_int_distribution<int> anyMask (0, numSwitchMasks - 1), anySize (0, 700);
        // Mask 0 here only seeds the coefficients; setSwitches overrides the switches on every
        // block.
        ChainSettings settings = randomSettings (rng, 0);

        for (int block = 0; block < 400; ++block)
        {
            // New coefficients every seventh block, with the input gain drawn from [0.25, 3.98].
            if (block % 7 == 0)
                settings = randomSettings (rng, 0, std::uniform_real_distribution<float> (0.25f, 3.98f) (rng));

            const int mask = anyMask (rng);
            setSwitches (settings, mask);
            // Sizes from 0 to 700 cross the internal chunk of 256 and 512 at changing offsets;
            // every fifth block is mono.
            const int size = anySize (rng);
            const bool stereo = block % 5 != 0;

            ASSERT_TRUE (sameBlock (GetParam().run, referenceState, kernelState, settings,
                                    randomSignal (rng, size), randomSignal (rng, size), stereo))
                << "block " << block << ", switch mask " << mask << ", size " << size;
        }
    }

   #if defined (__SSE__)   // the x86 control register
    TEST_P (FastKernelIdentity, SubnormalsAgreeWithAndWithoutFlushing)
    {
        // The bits are the flush-to-zero and denormals-are-zero flags; the rest of the saved
        // register is kept in both modes.
        const unsigned int savedControl = _mm_getcsr();
        constexpr unsigned int flushToZero = 0x8000, denormalsAreZero = 0x0040;

        for (unsigned int mode : { 0u, flushToZero | denormalsAreZero })
        {
            _mm_setcsr ((savedControl & ~(flushToZero | denormalsAreZero)) | mode);

            const ChainSettings settings = randomSettings (rng, allSectionsOn, 1.0f);
            ChainState referenceState;
            // 1.0e-310 and −3.0e-309 lie below the smallest normal double and 1.0e-39f below the
            // smallest normal float, so the run starts from subnormal memories.
            referenceState.sections[0][lowMidBellSection].y1 = 1.0e-310;
            referenceState.sections[1][highPassSection].x1 = -3.0e-309;
            referenceState.allpassLastOutput[1] = 1.0e-39f;
            ChainState kernelState = referenceState;

            // Tiny input: subnormal floats, and doubles that sink below the
            // normal range in the sections.
            std::vector<float> input0 = randomSignal (rng, 600, 1.0e-37f);
            std::vector<float> input1 = randomSignal (rng, 600, 1.0e-38f);

            // The register is restored before asserting: a failing ASSERT returns at once and
            // would otherwise leave flushing switched on for later tests.
            const auto result = sameBlock (GetParam().run, referenceState, kernelState, settings, input0, input1, true);
            _mm_setcsr (savedControl);
            ASSERT_TRUE (result) << "control mode " << mode;
        }
    }

   #endif

    // While the input gain glides, the processor multiplies the input by each
    // sample's gain and runs the kernel with a input gain of exactly 1: that
    // must be the reference chain with a input gain per sample, bit for bit.
    TEST_P (FastKernelIdentity, PrescaledInputAtUnityGainIsThePerSampleInputGain)
    {
        // Sizes from a single sample to well past the 256-sample chunk.
        for (const int n : { 1, 17, 512, 4099 })
            for (bool stereo : { false, true })
            {
                ChainSettings settings = randomSettings (rng, allSectionsOn, 1.0f);
                // Gains in [−4, 4], so negative and near-zero gains are covered too.
                const auto gains = randomSignal (rng, n, 4.0f);
                auto referenceState = randomState (rng);
                auto kernelState = referenceState;
                auto reference0 = randomSignal (rng, n), reference1 = randomSignal (rng, n);
                auto kernel0 = reference0, kernel1 = reference1;

                for (int i = 0; i < n; ++i)
                {
                    // The kernel's input is scaled in float, sample by sample, before the kernel
                    // sees it; the reference must match this exactly.
                    kernel0[(size_t) i] *= gains[(size_t) i];
                    kernel1[(size_t) i] *= gains[(size_t) i];
                }

                // A value other than 1 shows the gains pointer wins: if the reference applied
                // inputGain as well, its samples would differ.
                settings.inputGain = 0.3f;   // ignored where gains are given
                processBlockReference (reference0.data(), stereo ? reference1.data() : nullptr, n, settings, gains.data(),
                                       referenceState);
                settings.inputGain = 1.0f;
                GetParam().run (kernel0.data(), stereo ? kernel1.data() : nullptr, n, settings, kernelState);

                ASSERT_TRUE (sameSamples (reference0, kernel0)) << n << (stereo ? " stereo" : " mono");

                if (stereo)
                    ASSERT_TRUE (sameSamples (reference1, kernel1)) << n;

                ASSERT_TRUE (sameState (referenceState, kernelState)) << n;
            }
    }

    // While a knob glides the sections' coefficients move every sample
    // (CoefficientRamp): each path must be the reference's ramp bit for bit,
    // samples, memories and where the coefficients end, at every switch
    // combination and across the pipelines' start and end.
    TEST_P (FastKernelIdentity, GlidingCoefficientsAreTheReferencesRamp)
    {
        // Maps the parameter's name back to its path; any other name, here "Automatic", falls
        // through to KernelPath::automatic.
        const std::string name = GetParam().name;
        const KernelPath path = name == "Portable" ? KernelPath::portable
                              : name == "Sse2"     ? KernelPath::sse2
                              : name == "Avx"      ? KernelPath::avx
                              : name == "Avx512"   ? KernelPath::avx512
                                                   : KernelPath::automatic;
        // Per-sample steps of at most 1.0e-5: over the 866 samples of all blocks together, each
        // coefficient drifts by at most about 0.0087.
        std::uniform_real_distribution<double> tiny (-1.0e-5, 1.0e-5);

        // A third of the masks, stepping by 3; even masks run stereo and odd ones mono, so both
        // channel counts appear.
        for (int mask = 0; mask < numSwitchMasks; mask += 3)
        {
            const ChainSettings settings = randomSettings (rng, mask);
            const bool stereo = mask % 2 == 0;
            ChainState referenceState = randomState (rng), kernelState = referenceState;
            CoefficientRamp ramp;

            for (int s = 0; s < numSections; ++s)
            {
                ramp.position[s] = randomStableSection (rng);
                ramp.step[s] = { tiny (rng), tiny (rng), tiny (rng), tiny (rng), tiny (rng) };
            }

            // `start` is kept for the final movement check, and the reference gets its own copy,
            // so each side advances its own ramp.
            const CoefficientRamp start = ramp;
            CoefficientRamp referenceRamp = ramp;

            for (const int n : { 1, 2, 3, 9, 17, 64, 257, 513 })
            {
                auto reference0 = randomSignal (rng, n), reference1 = randomSignal (rng, n);
                auto kernel0 = reference0, kernel1 = reference1;

                // Both ramps carry over from block to block, so each block continues the glide
                // where the last one stopped.
                processBlockReference (reference0.data(), stereo ? reference1.data() : nullptr, n, settings, referenceRamp, referenceState);
                processBlockGlidingOn (path, kernel0.data(), stereo ? kernel1.data() : nullptr, n, settings, ramp, kernelState);

                ASSERT_TRUE (sameSamples (reference0, kernel0)) << "mask " << mask << ", block of " << n;
                ASSERT_TRUE (sameSamples (reference1, kernel1)) << "mask " << mask << ", block of " << n;
                ASSERT_TRUE (sameState (referenceState, kernelState)) << "mask " << mask << ", block of " << n;
                // Positions are compared bitwise: both sides must accumulate the steps in the same
                // order to land on the same bits.
                ASSERT_TRUE (sameBits (referenceRamp.position, ramp.position, sizeof (ramp.position)))
                    << "the coefficients end elsewhere: mask " << mask << ", block of " << n;
            }

            // The ramp moved the sections that ran, and only those.
            for (int s = 0; s < numSections; ++s)
                EXPECT_EQ ((settings.activeSections() & (1u << s)) != 0, ! (ramp.position[s] == start.position[s]))
                    << "mask " << mask << ", section " << s;
        }
    }

    // Runs the identity tests on the fast paths and the automatic choice.
    INSTANTIATE_TEST_SUITE_P (Kernel, FastKernelIdentity, ::testing::ValuesIn (fastImplementations), implementationName);

    //==========================================================================
    /** The chain's behaviour, checked on the reference and on each fast path. */
    class ChainBehaviour : public FastKernelIdentity
    {
    protected:
        // Inherits the skip in SetUp and the seeded generator; kernel() just shortens the call to
        // the parameter's function.
        KernelFunction kernel() const { return GetParam().run; }
    };

    TEST_P (ChainBehaviour, ZeroSampleBlockChangesNothing)
    {
        ChainState state = randomState (rng);
        state.seed = -0x123456789abcdefLL;   // outside the 48-bit range: even masking would show
        const ChainState before = state;
        float samples[2] = { 0.5f, -0.25f };

        // No switches, bypass alone, and every section in: an empty block must change nothing in
        // any of them.
        for (int mask : { 0, 1, allSectionsOn })
        {
            // Valid pointers with a length of 0: neither sample may be read into the chain nor
            // written.
            kernel() (samples, samples + 1, 0, randomSettings (rng, mask), state);

            EXPECT_TRUE (sameState (before, state)) << "switch mask " << mask;
            EXPECT_EQ (samples[0], 0.5f);
            EXPECT_EQ (samples[1], -0.25f);
        }
    }

    TEST_P (ChainBehaviour, ChannelOneContinuesChannelZerosDraws)
    {
        // A high input gain, so the channels' different draws show up in the output.
        const ChainSettings settings = randomSettings (rng, allSectionsOn, 3.9f);

        for (int n : { 1, 7, 300, 1000 })
        {
            // Both channels start identical, so only their draws tell them apart.
            ChainState initial = randomState (rng);
            // Channel 1 gets channel 0's memories, so the only difference between the channels is
            // where they take their draws from the generator.
            std::memcpy (initial.sections[1], initial.sections[0], sizeof (initial.sections[0]));
            initial.allpassLastInput[1] = initial.allpassLastInput[0];
            initial.allpassLastOutput[1] = initial.allpassLastOutput[0];
            const std::vector<float> input = randomSignal (rng, n);

            ChainState stereo = initial;
            std::vector<float> left = input, right = input;
            kernel() (left.data(), right.data(), n, settings, stereo);

            // The same block as two mono blocks: channel 0 from the seed, then
            // channel 1 from where channel 0 left the generator.
            ChainState firstMono = initial;
            std::vector<float> expectedLeft = input;
            kernel() (expectedLeft.data(), nullptr, n, settings, firstMono);

            ChainState secondMono = initial;
            // The second mono run starts its generator where the first one left it, as channel 1
            // does within a stereo block.
            secondMono.seed = firstMono.seed;
            std::vector<float> expectedRight = input;
            kernel() (expectedRight.data(), nullptr, n, settings, secondMono);

            SCOPED_TRACE ("block of " + std::to_string (n));
            // Each channel moves the generator by three draws per sample: 3n for one channel, 6n
            // for a stereo block.
            EXPECT_EQ (firstMono.seed, RandomSequence::advance (initial.seed, 3 * (uint64_t) n));
            EXPECT_EQ (stereo.seed, RandomSequence::advance (initial.seed, 6 * (uint64_t) n));
            EXPECT_TRUE (sameSamples (expectedLeft, left));
            EXPECT_TRUE (sameSamples (expectedRight, right));
            // The stereo run's channel 1 must match the second mono run in memories as well as in
            // samples.
            EXPECT_TRUE (sameBits (stereo.sections[0], firstMono.sections[0], sizeof (stereo.sections[0])));
            EXPECT_TRUE (sameBits (stereo.sections[1], secondMono.sections[0], sizeof (stereo.sections[1])));

            // Only from 7 samples on must the two channels' outputs differ somewhere.
            if (n >= 7)
            {
                EXPECT_FALSE (sameBits (left.data(), right.data(), sizeof (float) * (size_t) n))
                    << "both channels got the same draws";
            }
        }
    }

    TEST_P (ChainBehaviour, BypassSkipsSectionsButKeepsGainColouringAndAllpass)
    {
        const ChainState initial = randomState (rng);
        // Bypass set with every section in, compared against no sections at all with everything
        // else equal.
        ChainSettings bypassed = randomSettings (rng, allSectionsOn | 1);
        ChainSettings nothingOn = bypassed;
        setSwitches (nothingOn, 0);

        const int n = 2000;
        const std::vector<float> input = randomSignal (rng, n, 0.25f);
        double deviationFromLinear[2] = {};
        // Input is at most 0.25, so at gain 4 the scaled signal stays within ±1.
        const float gains[2] = { 1.0f, 4.0f };   // |gain · input| stays ≤ 1

        for (int g = 0; g < 2; ++g)
        {
            bypassed.inputGain = nothingOn.inputGain = gains[g];

            ChainState withBypass = initial, withoutSections = initial;
            std::vector<float> bypassOut = input, plainOut = input;
            kernel() (bypassOut.data(), nullptr, n, bypassed, withBypass);
            kernel() (plainOut.data(), nullptr, n, nothingOn, withoutSections);

            EXPECT_TRUE (sameSamples (plainOut, bypassOut)) << "bypass must act as all sections off";
            EXPECT_TRUE (sameBits (withBypass.sections, initial.sections, sizeof (initial.sections)))
                << "bypassed sections must keep their memories";

            // Gain and all-pass alone, in double; what is left is the colouring.
            const double c = bypassed.allpassCoefficient;
            // A double model of the first-order all-pass, out = c·lastOut + lastIn − c·v, starting
            // from channel 0's memories, the channel a mono run uses.
            double lastIn = initial.allpassLastInput[0], lastOut = initial.allpassLastOutput[0];

            for (int i = 0; i < n; ++i)
            {
                // The product is formed in float and then widened, the same value the chain
                // receives after its input gain.
                const double v = (double) (input[(size_t) i] * gains[g]);
                const double out = c * lastOut + (lastIn - c * v);
                lastIn = v;
                lastOut = out;
                // The largest gap over the block is what remains beyond gain and all-pass.
                deviationFromLinear[g] = std::max (deviationFromLinear[g], std::abs (bypassOut[(size_t) i] - out));
            }
        }

        // The harmonics stay below 5.1e-5 at full scale; the all-pass's
        // impulse response sums to less than 3 in magnitude.
        EXPECT_LT (deviationFromLinear[1], 3.0 * 5.1e-5);
        // At gain 1 the gap must still exceed 2.0e-7; a bypass that ran only the linear parts
        // would fail here.
        EXPECT_GT (deviationFromLinear[0], 2.0e-7) << "no colouring seen";
        // Mostly second harmonic: four times the gain gives about sixteen
        // times the deviation, because the gain acts before the colouring.
        EXPECT_GT (deviationFromLinear[1], 8.0 * deviationFromLinear[0]);
    }

    TEST_P (ChainBehaviour, SilenceFromZeroMemoriesStaysExactlyZero)
    {
        // Memories start at zero but the seed is random: the draws must add nothing to silence.
        ChainState state;
        state.seed = (int64_t) rng();
        const ChainSettings settings = randomSettings (rng, allSectionsOn, 3.98f);
        std::vector<float> left (1000, 0.0f), right (1000, 0.0f);

        // Even at a gain of 3.98, silence in gives exact zeros out on both channels.
        kernel() (left.data(), right.data(), 1000, settings, state);

        for (size_t i = 0; i < left.size(); ++i)
            ASSERT_TRUE (left[i] == 0.0f && right[i] == 0.0f) << "sample " << i;

        // Every section memory and both all-pass memories must stay exactly 0.0, not merely small.
        for (const auto& channel : state.sections)
            for (const auto& r : channel)
                EXPECT_TRUE (r.x1 == 0.0 && r.x2 == 0.0 && r.y1 == 0.0 && r.y2 == 0.0);

        for (int ch = 0; ch < 2; ++ch)
            EXPECT_TRUE (state.allpassLastInput[ch] == 0.0f && state.allpassLastOutput[ch] == 0.0f);
    }

    TEST_P (ChainBehaviour, SilenceDecaysFromNonZeroMemories)
    {
        // Random non-zero memories make the first block audibly non-silent.
        ChainState state = randomState (rng);
        const ChainSettings settings = randomSettings (rng, allSectionsOn);
        constexpr int blockSize = 512, numBlocks = 32;   // poles ≤ 0.995: 0.995^16384 ≈ 1e-36
        float loudest[numBlocks] = {};

        for (int b = 0; b < numBlocks; ++b)
        {
            std::vector<float> left (blockSize, 0.0f), right (blockSize, 0.0f);
            kernel() (left.data(), right.data(), blockSize, settings, state);

            for (int i = 0; i < blockSize; ++i)
                loudest[b] = std::max ({ loudest[b], std::abs (left[(size_t) i]), std::abs (right[(size_t) i]) });
        }

        // The first block must carry the memories' ring-out above 1.0e-3; after 32 blocks of
        // silence it must have fallen below 1.0e-9.
        EXPECT_GT (loudest[0], 1.0e-3f);
        EXPECT_LT (loudest[numBlocks - 1], 1.0e-9f);
    }

    // Runs the behaviour checks on the reference chain and on each explicit path.
    INSTANTIATE_TEST_SUITE_P (Kernel, ChainBehaviour, ::testing::ValuesIn (allImplementations), implementationName);
}
