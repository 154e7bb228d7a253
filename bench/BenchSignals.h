#pragma once

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

/** Inputs and naming shared by the benchmarks of one run. */
namespace BenchSignals
{
    const double rates[] = { 44100.0, 96000.0 };
    const int blockSizes[] = { 32, 128, 512, 2048 };

    /** Two channels of uniform noise at the given peak. */
    struct Stereo
    {
        std::vector<float> left, right;
    };

    inline Stereo noise (int numFrames, float peak, unsigned seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> sample (-peak, peak);
        Stereo s { std::vector<float> ((size_t) numFrames), std::vector<float> ((size_t) numFrames) };

        for (size_t i = 0; i < s.left.size(); ++i)
        {
            s.left[i] = sample (rng);
            s.right[i] = sample (rng);
        }

        return s;
    }

    inline Stereo silence (int numFrames)
    {
        return { std::vector<float> ((size_t) numFrames, 0.0f), std::vector<float> ((size_t) numFrames, 0.0f) };
    }

    /** Reports the run's CPU time per iteration divided by the frames of an
        iteration (as seconds; the console shows it in ns). */
    inline void countFrames (benchmark::State& state, int framesPerIteration)
    {
        state.counters["ns_per_frame"] = benchmark::Counter (framesPerIteration,
                                                             benchmark::Counter::kIsIterationInvariantRate
                                                                 | benchmark::Counter::kInvert);
    }

    inline std::string settingName (bool extreme) { return extreme ? "extreme" : "typical"; }

    /** "<setting>/<rate>/<block>", the common tail of the block benchmarks' names. */
    inline std::string caseName (bool extreme, double rate, int block)
    {
        return settingName (extreme) + "/" + std::to_string ((int) rate) + "/" + std::to_string (block);
    }
}
