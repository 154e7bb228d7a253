#pragma once

#include <benchmark/benchmark.h>

/** Whether a reported run gives a summary its figure: a single run or, when
    the benchmarks ran with --benchmark_repetitions, the median of the
    repetitions. The median is reported after the single runs, so a summary
    that keeps the last figure per name ends up with it. */
inline bool isSummaryFigure (const benchmark::BenchmarkReporter::Run& run)
{
    using Run = benchmark::BenchmarkReporter::Run;

    if (run.error_occurred)
        return false;

    return run.run_type == Run::RT_Iteration
        || (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median");
}
