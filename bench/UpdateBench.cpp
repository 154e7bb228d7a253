// The design work a coefficient update can do: one bell, the low section
// (shelf and bell), and the whole chain, designed from real knob settings.

#include "KnobSettings.h"

#include <dsp/BellDesign.h>
#include <engine/CoefficientDesign.h>

#include <benchmark/benchmark.h>

namespace
{
    void BM_DesignBell (benchmark::State& state)
    {
        const auto v = KnobSettings::typical();
        int n = 0;

        for (auto _ : state)
        {
            auto c = designSection (midBellSection, v, (n++ & 1) ? 44100.0f : 48000.0f);
            benchmark::DoNotOptimize (c);
        }
    }

    void BM_DesignLowSection (benchmark::State& state)
    {
        const auto v = KnobSettings::typical();
        int n = 0;

        for (auto _ : state)
        {
            const float rate = (n++ & 1) ? 44100.0f : 48000.0f;
            auto shelf = designSection (lowShelfSection, v, rate);
            auto bell = designSection (lowBellSection, v, rate);
            benchmark::DoNotOptimize (shelf);
            benchmark::DoNotOptimize (bell);
        }
    }

    void BM_DesignChain (benchmark::State& state)
    {
        auto v = KnobSettings::typical();
        int n = 0;

        for (auto _ : state)
        {
            v[ParameterTable::midFreq] = (n++ & 1) ? 0.3 : 0.7;   // a knob moving
            auto s = designChain (v, 48000.0f);
            benchmark::DoNotOptimize (s);
        }
    }
}

/** Registers the design benchmarks; called from the benchmarks' main. */
void registerUpdateBenchmarks()
{
    benchmark::RegisterBenchmark ("BM_Design/Bell", BM_DesignBell);
    benchmark::RegisterBenchmark ("BM_Design/LowSection", BM_DesignLowSection);
    benchmark::RegisterBenchmark ("BM_Design/Chain", BM_DesignChain);
}
