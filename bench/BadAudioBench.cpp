// CPU per block of hostile input through the processor's audio callback
// (stereo, 512 frames, 44.1 kHz, every section in): NaN, infinities, the
// largest floats, subnormals and full-scale squares, against ordinary noise
// measured in the same run. The ratios are printed after the table; the
// target is at most 1.5 for every kind.
//
// And stretches: a second of audio (48 kHz, 512-frame blocks, the state
// carried from block to block as in a session) of subnormal input, and of
// silence after loud noise (the filters' memories decaying through the
// subnormal range), against a second of ordinary noise. Target: at most
// 1.2.

#include <processor/OstrelEqAudioProcessor.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
    constexpr int blockSize = 512;

    using Fill = std::function<float (int channel, int index, std::mt19937& random)>;

    float noise (std::mt19937& r)  { return std::uniform_real_distribution<float> (-0.5f, 0.5f) (r); }

    void runBlocks (benchmark::State& state, const Fill& fill)
    {
        OstrelEqAudioProcessor processor;
        processor.prepareToPlay (44100.0, blockSize);
        processor.setParameterByName ("LPHP_In", 1.0f);
        for (const char* name : { "LowGain", "LowMidGain", "MidGain", "HighMidGain", "HighGain" })
            processor.setParameterByName (name, 0.8f);

        // The same input every block: made once, copied in per block as a
        // host's buffer would arrive.
        std::mt19937 random (1);
        juce::AudioBuffer<float> input (2, blockSize), buffer (2, blockSize);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                input.setSample (c, i, fill (c, i, random));

        juce::MidiBuffer midi;

        for (auto _ : state)
        {
            buffer.makeCopyOf (input, true);
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    void BM_Block (benchmark::State& state, Fill fill)  { runBlocks (state, fill); }

    BENCHMARK_CAPTURE (BM_Block, Normal,      [] (int, int, std::mt19937& r) { return noise (r); });
    BENCHMARK_CAPTURE (BM_Block, OneNaN,      [] (int, int i, std::mt19937& r) { return i == 100 ? nan : noise (r); });
    BENCHMARK_CAPTURE (BM_Block, AllNaN,      [] (int, int, std::mt19937&) { return nan; });
    BENCHMARK_CAPTURE (BM_Block, AllInfinity, [] (int c, int, std::mt19937&) { return c == 0 ? inf : -inf; });
    BENCHMARK_CAPTURE (BM_Block, Largest,     [] (int, int i, std::mt19937&)
                                              { return (i % 2 ? 1.0f : -1.0f) * std::numeric_limits<float>::max(); });
    BENCHMARK_CAPTURE (BM_Block, Subnormal,   [] (int, int i, std::mt19937&)
                                              { return (i % 2 ? 1.0f : -1.0f) * std::numeric_limits<float>::denorm_min() * 100.0f; });
    BENCHMARK_CAPTURE (BM_Block, SquareFullScale, [] (int, int i, std::mt19937&) { return (i / 50) % 2 ? 1.0f : -1.0f; });

    /** A second of audio per iteration; `prime`, untimed, runs before each. */
    void runStretch (benchmark::State& state, const Fill& fill, bool primeWithLoudNoise)
    {
        constexpr double stretchRate = 48000.0;
        constexpr int blocks = 94;   // 94 × 512 frames: a second at 48 kHz

        OstrelEqAudioProcessor processor;
        processor.prepareToPlay (stretchRate, blockSize);
        processor.setParameterByName ("LPHP_In", 1.0f);
        for (const char* name : { "LowGain", "LowMidGain", "MidGain", "HighMidGain", "HighGain" })
            processor.setParameterByName (name, 0.8f);

        std::mt19937 random (1);
        std::vector<juce::AudioBuffer<float>> input (blocks, juce::AudioBuffer<float> (2, blockSize));
        for (auto& block : input)
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (c, i, fill (c, i, random));

        juce::AudioBuffer<float> loud (2, blockSize), buffer (2, blockSize);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                loud.setSample (c, i, 2.0f * noise (random));

        juce::MidiBuffer midi;

        for (auto _ : state)
        {
            if (primeWithLoudNoise)
            {
                state.PauseTiming();
                buffer.makeCopyOf (loud, true);
                processor.processBlock (buffer, midi);
                state.ResumeTiming();
            }

            for (const auto& block : input)
            {
                buffer.makeCopyOf (block, true);
                processor.processBlock (buffer, midi);
                benchmark::DoNotOptimize (buffer.getReadPointer (0));
            }
        }

        state.SetItemsProcessed (state.iterations() * blocks * blockSize);
    }

    void BM_Stretch (benchmark::State& state, Fill fill, bool primeWithLoudNoise)  { runStretch (state, fill, primeWithLoudNoise); }

    BENCHMARK_CAPTURE (BM_Stretch, Normal,          [] (int, int, std::mt19937& r) { return noise (r); }, false)->Unit (benchmark::kMillisecond);
    BENCHMARK_CAPTURE (BM_Stretch, Subnormal,       [] (int, int, std::mt19937& r)
                                                    { return (float) ((int) (r() % 200) - 100) * std::numeric_limits<float>::denorm_min(); }, false)
        ->Unit (benchmark::kMillisecond);
    BENCHMARK_CAPTURE (BM_Stretch, SilenceAfterLoud, [] (int, int, std::mt19937&) { return 0.0f; }, true)->Unit (benchmark::kMillisecond);

    /** The console table, then each kind's time per block over Normal's. */
    class RatioReporter  : public benchmark::ConsoleReporter
    {
    public:
        void ReportRuns (const std::vector<Run>& runs) override
        {
            for (const auto& run : runs)
                if (run.run_type == Run::RT_Iteration && ! run.error_occurred)
                    timePerBlock[run.benchmark_name()] = run.GetAdjustedCPUTime();

            ConsoleReporter::ReportRuns (runs);
        }

        void Finalize() override
        {
            ConsoleReporter::Finalize();
            printRatios ("BM_Block/", "CPU per block over ordinary noise (same run, target <= 1.5)");
            printRatios ("BM_Stretch/", "CPU per second of audio over a second of ordinary noise (same run, target <= 1.2)");
        }

    private:
        /** Each run of a family over the family's Normal run. */
        void printRatios (const std::string& family, const char* heading)
        {
            const auto normal = timePerBlock.find (family + "Normal");

            if (normal == timePerBlock.end() || normal->second <= 0.0)
                return;

            std::printf ("\n%s:\n", heading);

            for (const auto& [name, time] : timePerBlock)
                if (name.rfind (family, 0) == 0 && name != normal->first)
                    std::printf ("  %-28s %6.2f\n", name.c_str(), time / normal->second);
        }


        std::map<std::string, double> timePerBlock;
    };
}

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
