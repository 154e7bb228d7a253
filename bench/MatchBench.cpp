// The cost of `lumarin match` without the files: the analysis of four
// minutes of stereo audio at 44.1 kHz, and the fit of one source spectrum
// to one reference; then the two files' analysis and the fit together, the
// whole command's work short of decoding, against the target of 3 s on one
// core. The baseline measured in the same run is one design of the whole
// chain: the fit is also shown as so many chain designs, and a fit told to
// stop midway (a panel closed mid-fit) as its share of a whole fit.
//
//   build/lumarin_match_bench [--benchmark_filter=...] [--benchmark_repetitions=N]

#include "SummaryFigure.h"

#include "engine/CoefficientDesign.h"
#include "match/MatchFitter.h"
#include "match/SpectrumAnalyser.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
    constexpr double rate = 44100.0;
    constexpr int fourMinutes = (int) (4 * 60 * rate);

    /** Four minutes of stereo noise with a falling, rippled spectrum (one-pole colouring). */
    const std::vector<std::vector<float>>& fourMinutesStereo()
    {
        static const auto audio = []
        {
            std::vector<std::vector<float>> channels (2, std::vector<float> ((size_t) fourMinutes));
            std::mt19937 random (7);
            std::normal_distribution<float> normal (0.0f, 0.05f);
            float state[2] {};

            for (int i = 0; i < fourMinutes; ++i)
                for (int c = 0; c < 2; ++c)
                {
                    const float white = normal (random);
                    state[c] += 0.05f * (white - state[c]);
                    channels[(size_t) c][(size_t) i] = 0.5f * white + 4.0f * state[c];
                }

            return channels;
        }();
        return audio;
    }

    LongTermSpectrum analyse (const std::vector<std::vector<float>>& audio)
    {
        SpectrumAnalyser analyser (rate);
        const int block = 65536;

        for (int start = 0; start < fourMinutes; start += block)
        {
            const float* pointers[] = { audio[0].data() + start, audio[1].data() + start };
            analyser.addBlock (pointers, 2, std::min (block, fourMinutes - start));
        }

        return analyser.result();
    }

    /** A reference that no setting reaches exactly: the source's spectrum
        tilted, with bumps and dips at several scales, as another record's is. */
    LongTermSpectrum reshaped (const LongTermSpectrum& s)
    {
        auto out = s;

        for (int k = 0; k < SpectrumGrid::size; ++k)
        {
            const double octave = (double) k / SpectrumGrid::pointsPerOctave;
            const double db = -1.2 * (octave - 6.0) + 4.0 * std::sin (0.9 * octave) + 1.5 * std::sin (3.1 * octave + 1.0)
                            + 0.7 * std::sin (11.0 * octave);
            out.weightedPower[(size_t) k] *= std::pow (10.0, db / 10.0);
        }

        return out;
    }

    void BM_AnalyseFourMinutesStereo (benchmark::State& state)
    {
        const auto& audio = fourMinutesStereo();

        for (auto _ : state)
            benchmark::DoNotOptimize (analyse (audio));
    }

    void BM_Fit (benchmark::State& state)
    {
        const auto source = analyse (fourMinutesStereo());
        const auto reference = reshaped (source);
        MatchOptions options;
        options.sampleRate = rate;
        double error = 0.0;

        for (auto _ : state)
            error = MatchFitter::fit (source, reference, options).errorAfterDb;

        state.counters["error_after_db"] = error;
        state.counters["error_before_db"] = MatchFitter::measureError (source, reference, options).errorDb;
    }

    /** From telling a fit under way on another thread to stop until that
        thread has joined: what closing the panel mid-fit waits for. The
        fit is told once it has tried some thousands of settings, well into
        its search. Timed by hand (wall clock of the stop alone). */
    void BM_StopFitMidway (benchmark::State& state)
    {
        const auto source = analyse (fourMinutesStereo());
        const auto reference = reshaped (source);
        MatchOptions options;
        options.sampleRate = rate;

        for (auto _ : state)
        {
            std::atomic<bool> stop { false };
            std::atomic<int> tried { 0 };
            bool stopped = false;
            std::thread fitting ([&]
            {
                try { MatchFitter::fit (source, reference, options, [&] { ++tried; return stop.load(); }); }
                catch (const MatchFitter::Cancelled&) { stopped = true; }
            });

            while (tried.load() < 5000)
                std::this_thread::yield();

            const auto told = std::chrono::steady_clock::now();
            stop = true;
            fitting.join();
            state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - told).count());

            if (! stopped)
                state.SkipWithError ("the fit ran to its end");
        }
    }

    void BM_DesignChain (benchmark::State& state)
    {
        ParameterValues v;
        for (int i = 0; i < ParameterTable::numParameters; ++i)
            v[i] = ParameterTable::entries[i].defaultValue;

        for (auto _ : state)
        {
            v[ParameterTable::midGain] = v[ParameterTable::midGain] == 0.6 ? 0.7 : 0.6;
            benchmark::DoNotOptimize (designChain (v, (float) rate));
        }
    }

    BENCHMARK (BM_AnalyseFourMinutesStereo)->Unit (benchmark::kMillisecond);
    BENCHMARK (BM_Fit)->Unit (benchmark::kMillisecond);
    BENCHMARK (BM_StopFitMidway)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (5);
    BENCHMARK (BM_DesignChain)->Unit (benchmark::kMicrosecond);

    class Summary : public benchmark::ConsoleReporter
    {
    public:
        void ReportRuns (const std::vector<Run>& runs) override
        {
            for (const auto& run : runs)
                if (isSummaryFigure (run))
                {
                    seconds[run.run_name.str()] = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier (run.time_unit);
                    wallSeconds[run.run_name.str()] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier (run.time_unit);
                }

            ConsoleReporter::ReportRuns (runs);
        }

        void Finalize() override
        {
            ConsoleReporter::Finalize();
            const double analysis = at ("BM_AnalyseFourMinutesStereo"), fit = at ("BM_Fit"), design = at ("BM_DesignChain");
            std::printf ("\nTwo 4-minute stereo files analysed and one fit (decoding aside): %.2f s of the 3 s target\n", 2.0 * analysis + fit);
            std::printf ("The fit alone: %.3f s, as many as %.0f designs of the whole chain (same run)\n", fit, fit / design);
            // On the clock: a stop is a wait for another thread, not work of this one.
            const double stopping = at (wallSeconds, "BM_StopFitMidway/iterations:5/manual_time"), wholeFit = at (wallSeconds, "BM_Fit");
            std::printf ("A fit told to stop midway returns in %.3f ms, 1/%.0f of a whole fit on the clock (same run)\n",
                         1000.0 * stopping, wholeFit / stopping);
        }

    private:
        std::map<std::string, double> seconds, wallSeconds;

        double at (const std::string& name) const   { return at (seconds, name); }

        static double at (const std::map<std::string, double>& figures, const std::string& name)
        {
            const auto found = figures.find (name);
            return found == figures.end() ? std::nan ("") : found->second;
        }
    };
}

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    Summary reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
