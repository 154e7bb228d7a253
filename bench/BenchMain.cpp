// The benchmarks' entry point: runs the kernel, processor and design
// benchmarks, then prints, from the figures of this same run, the kernel and
// processBlock cost per stereo frame beside the plain reference and the
// automation and update costs beside the design work they stand for.
//
//   build/lumarin_bench [--benchmark_filter=...] [--benchmark_min_time=...]
//                       [--benchmark_repetitions=N]   (the summary then uses the medians)

#include "BenchSignals.h"
#include "SummaryFigure.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

// Called from main before benchmark::Initialize, so every family the summary below names is
// already registered when filtering and running begin.
void registerKernelBenchmarks();
void registerProcessorBenchmarks();
void registerUpdateBenchmarks();

namespace
{
    using namespace BenchSignals;

    /** The console table, then the summary computed from its rows. */
    class SummaryReporter : public benchmark::ConsoleReporter
    {
    public:
        // Copies the figures of each run that isSummaryFigure accepts into the two maps, keyed by
        // run name, then hands every run to the console table unchanged; a later accepted run with
        // the same name overwrites the earlier figure.
        void ReportRuns (const std::vector<Run>& runs) override
        {
            for (const auto& run : runs)
            {
                if (! isSummaryFigure (run))
                    continue;

                // CPU time per iteration in ns.
                const auto name = run.run_name.str();
                // GetAdjustedCPUTime is in the run's own time unit, so dividing by that unit's
                // multiplier gives seconds: 2.5 in microseconds (multiplier 1e6) becomes 2.5e-6 s,
                // that is 2500 ns.
                nsPerIteration[name] = run.GetAdjustedCPUTime() * 1.0e9 / benchmark::GetTimeUnitMultiplier (run.time_unit);

                // Only runs that called countFrames carry this counter, inverted into seconds per
                // frame; for any other run frame() finds no entry and its cells print "-".
                if (auto c = run.counters.find ("ns_per_frame"); c != run.counters.end())
                    nsPerFrame[name] = c->second.value * 1.0e9;   // the counter is in seconds
            }

            // Calling the base after collecting keeps the console table exactly as the default
            // reporter prints it.
            ConsoleReporter::ReportRuns (runs);
        }

        void Finalize() override
        {
            // The base finishes the table first, so the summary always follows it.
            ConsoleReporter::Finalize();

            std::printf ("\nns per stereo frame, all nine sections in; speed-up = reference / fast (same run)\n");
            std::printf ("%-8s %6s %6s %10s %8s %13s %8s %12s\n",
                         "setting", "rate", "block", "reference", "kernel", "processBlock", "kernel x", "processBlock x");

            // Two settings × two rates × four block sizes: sixteen rows, typical before extreme.
            for (bool extreme : { false, true })
                for (double rate : rates)
                    for (int block : blockSizes)
                    {
                        const auto c = caseName (extreme, rate, block);
                        // A missing run yields NaN, which carries through every ratio built from
                        // it; for example, a reference of 8.0 ns over a fast 2.0 ns prints "4.00",
                        // and a missing fast run prints "-".
                        const double ref = frame ("BM_Kernel/Reference/" + c);
                        const double fast = frame ("BM_Kernel/Fast/" + c);
                        const double proc = frame ("BM_ProcessBlock/" + c);
                        std::printf ("%-8s %6d %6d %10s %8s %13s %8s %12s\n", settingName (extreme).c_str(),
                                     (int) rate, block, cell (ref).c_str(), cell (fast).c_str(), cell (proc).c_str(),
                                     cell (ref / fast).c_str(), cell (ref / proc).c_str());
                    }

            // Evaluates to "typical/44100/512", the single case the remaining sections compare.
            const std::string common = caseName (false, 44100.0, 512);
            std::printf ("\nKernel paths at typical/44100/512 (speed-up over the reference):\n");
            // Any path that has no run among this run's results prints "-" rather than stopping
            // the summary.
            for (const char* path : { "FastPortable", "FastSse2", "FastAvx", "FastAvx512", "Fast" })
                line (path, frame ("BM_Kernel/Reference/" + common) / frame ("BM_Kernel/" + std::string (path) + "/" + common), "x");

            std::printf ("\nMono (typical/44100/512), ns per frame:\n");
            line ("reference kernel", frame ("BM_KernelMono/Reference/" + common), "ns");
            line ("fast kernel", frame ("BM_KernelMono/Fast/" + common), "ns");
            line ("processBlock", frame ("BM_ProcessBlockMono/" + common), "ns");

            std::printf ("\nSilence after loud input / signal (512 frames):\n");
            // Each ratio divides by a signal run taken with the same kernel and the same flushing
            // choice, so only the effect of the silent input is left.
            line ("fast kernel, just after loud", frame ("BM_Tail/Fast/SilenceAfterLoud") / frame ("BM_Tail/Fast/Signal"), "");
            line ("fast kernel, subnormal tail, no flushing", frame ("BM_Tail/Fast/SilenceSubnormalTail") / frame ("BM_Tail/Fast/Signal"), "");
            line ("fast kernel, subnormal tail, flushed", frame ("BM_Tail/Fast/SilenceSubnormalTailFlushed") / frame ("BM_Tail/Fast/SignalFlushed"), "");
            line ("reference, subnormal tail, no flushing", frame ("BM_Tail/Reference/SilenceSubnormalTail") / frame ("BM_Tail/Reference/Signal"), "");
            line ("processBlock (flushes), just after loud", frame ("BM_ProcessBlockAfterLoud/Silence") / frame ("BM_ProcessBlockAfterLoud/Signal"), "");

            std::printf ("\nAutomation: a 512-frame block with N host changes before it / the same block without:\n");
            // Every N is divided by the N = 0 block; 1.10 means the changes cost 10% more than the
            // plain block.
            for (int n : { 1, 5, 25 })
                line (("N = " + std::to_string (n)).c_str(), iteration ("BM_Automation/" + std::to_string (n)) / iteration ("BM_Automation/0"), "");

            std::printf ("\nA 512-frame block while a change is smoothed / the same block steady (at most 2):\n");
            for (const char* change : { "SwitchFade", "HostBypassFade", "GainGlide", "KnobGlide" })
                line (change, iteration (std::string ("BM_Changing/") + change) / iteration ("BM_Changing/Steady"), "");

            line ("KnobGlide, 64-frame blocks", iteration ("BM_Changing64/KnobGlide") / iteration ("BM_Changing64/Steady"), "");
            line ("gliding kernel alone (typical/44100/512)",
                  frame ("BM_Kernel/Gliding/" + common) / frame ("BM_Kernel/Fast/" + common), "");

            // These are absolute ns per iteration, not ratios; each indented design line is meant
            // to be read against the host change just above it.
            std::printf ("\nOne host change (setParameter) against the design work it needs, ns:\n");
            line ("Outgain change (no section)", iteration ("BM_HostChange/Outgain"), "ns");
            line ("MidGain change", iteration ("BM_HostChange/MidGain"), "ns");
            line ("  design of one bell", iteration ("BM_Design/Bell"), "ns");
            line ("LowGain change", iteration ("BM_HostChange/LowGain"), "ns");
            line ("  design of the low shelf and bell", iteration ("BM_Design/LowSection"), "ns");
            line ("updateFilters at a new rate (all sections)", iteration ("BM_UpdateFilters/NewRate"), "ns");
            line ("  design of the whole chain", iteration ("BM_Design/Chain"), "ns");
        }

    private:
        // Both maps are keyed by run_name.str(); nsPerFrame holds entries only for runs that
        // report ns_per_frame.
        std::map<std::string, double> nsPerFrame, nsPerIteration;

        // A missing name becomes NaN instead of an error, so a --benchmark_filter that skips some
        // families still leaves the rest of the summary intact.
        static double find (const std::map<std::string, double>& m, const std::string& name)
        {
            const auto found = m.find (name);
            return found == m.end() ? std::nan ("") : found->second;
        }

        double frame (const std::string& name) const     { return find (nsPerFrame, name); }
        double iteration (const std::string& name) const { return find (nsPerIteration, name); }

        // Non-finite values cover both NaN from missing runs and infinities from dividing by a
        // zero time; both print as "-".
        static std::string cell (double x)
        {
            if (! std::isfinite (x))
                return "-";

            char text[32];
            std::snprintf (text, sizeof (text), "%.2f", x);
            return text;
        }

        // The label is padded to 48 columns and the value right-aligned in 10, so all figures line
        // up in one column.
        static void line (const char* label, double value, const char* unit)
        {
            std::printf ("  %-48s %10s %s\n", label, cell (value).c_str(), unit);
        }
    };
}

int main (int argc, char** argv)
{
    // The processor is a framework object; give it the framework's runtime.
    juce::ScopedJuceInitialiser_GUI framework;

    registerKernelBenchmarks();
    registerProcessorBenchmarks();
    registerUpdateBenchmarks();

    benchmark::Initialize (&argc, argv);

    // Anything left over after Initialize has removed the --benchmark_ flags exits with status 1
    // before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
