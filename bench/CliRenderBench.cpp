// Render throughput of `lumarin render`: a 10-minute stereo file at 48 kHz
// through the real bundle, with one job, and with one such file per core
// rendered by all jobs at once. Reported as realtime factors (seconds of
// audio per second of wall time, reading and writing included); the all-jobs
// run also as its speed-up over the one-job run measured here.
//
//   build/lumarin_cli_bench [--benchmark_filter=...]

#include <audio/AudioFileWriter.h>
#include <audio/BatchRenderer.h>
#include <plugin/Framework.h>
#include <plugin/PluginLocator.h>

#include <benchmark/benchmark.h>

#include <thread>
#include <unistd.h>

namespace
{
    // 48000 × 60 × 10 = 28,800,000 frames per file; the realtime factor also uses minutes.
    constexpr double rate = 48000.0, minutes = 10.0;

    // The function-local static creates the folder once, on first use; main removes it and
    // everything in it at exit.
    juce::File workFolder()
    {
        static const auto folder = []
        {
            auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("lumarin-cli-bench");
            f.createDirectory();
            return f;
        }();
        return folder;
    }

    /** The 10-minute input: a few partials and noise, written in blocks. */
    juce::File source()
    {
        // Generated only once per process; later calls return the same file.
        static const auto file = []
        {
            const auto f = workFolder().getChildFile ("ten-minutes.wav");
            const int total = (int) (rate * 60.0 * minutes), block = 65536;
            AudioFileWriter writer (f, f, 2, rate);
            juce::AudioBuffer<float> buffer (2, block);
            // The fixed seed makes the input identical from run to run.
            juce::Random random (7);

            for (int done = 0; done < total; done += block)
            {
                for (int i = 0; i < block; ++i)
                {
                    // Time is taken from the absolute frame index, so both sines continue across
                    // block boundaries.
                    const double t = (done + i) / rate;
                    // Partials of 0.3 and 0.2 plus noise of ±0.05 keep every sample within ±0.55.
                    const float v = (float) (0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t)
                                             + 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 3100.0 * t));
                    buffer.setSample (0, i, v + 0.1f * (random.nextFloat() - 0.5f));
                    buffer.setSample (1, i, v + 0.1f * (random.nextFloat() - 0.5f));
                }

                // 28,800,000 frames take 440 blocks, and the last one writes only 28,800,000 − 439
                // × 65536 = 29,696 frames.
                writer.write (buffer, std::min (block, total - done));
            }

            writer.close();
            return f;
        }();
        return file;
    }

    FileRenderer renderer()
    {
        FileRenderer r;
        r.bundle = PluginLocator::locate ({});
        r.setting = Setting::fromText ("MidGain=0.7n LowMidGain=0.3n HighGain=0.65n LPHP_In=1n HighpassFreq=0.1n");
        r.force = true;
        return r;
    }

    // Written by the one-job run and read by the all-jobs run, so the speed-up counter appears
    // only when the one-job run has already finished in this process.
    double oneJobSeconds = 0.0;

    void render (benchmark::State& state, int files, int jobs)
    {
        const auto input = source();
        std::vector<BatchRenderer::Job> list;

        for (int i = 0; i < files; ++i)
        {
            // Each job its own input name (a hard link: no extra data).
            const auto in = workFolder().getChildFile ("input-" + juce::String (i) + ".wav");
            // A link that is already present from an earlier render in this folder is reused.
            if (! in.exists())
                ::link (input.getFullPathName().toRawUTF8(), in.getFullPathName().toRawUTF8());
            list.push_back ({ in, workFolder().getChildFile ("output-" + juce::String (i) + ".wav") });
        }

        const auto r = renderer();
        double seconds = 0.0;

        for (auto _ : state)
        {
            // Wall time measured around the whole batch, reading and writing included, is reported
            // through SetIterationTime because both benchmarks use UseManualTime.
            const auto start = juce::Time::getMillisecondCounterHiRes();
            const auto outcomes = BatchRenderer::run (r, list, jobs);
            seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
            state.SetIterationTime (seconds);

            // A failed job marks the run as an error but does not stop the remaining outcomes from
            // being checked.
            for (const auto& o : outcomes)
                if (! o.result.has_value())
                    state.SkipWithError (o.error.c_str());
        }

        // Only the outputs are removed here; the input links stay until main deletes the folder.
        for (const auto& j : list)
            j.output.deleteFile();

        // Seconds of audio: 8 files make 4800 s, and rendering them in 40 s gives a factor of 120.
        const double audio = files * minutes * 60.0;
        state.counters["realtime_factor"] = audio / seconds;
        state.counters["jobs"] = jobs;

        // Divides the all-jobs factor by the one-job factor: one file in 20 s gives 30, and 8
        // files in 40 s give 120, a speed-up of 4.
        if (files == 1)
            oneJobSeconds = seconds;
        else if (oneJobSeconds > 0.0)
            state.counters["speedup_vs_one_job"] = (audio / seconds) / (minutes * 60.0 / oneJobSeconds);
    }

    void BM_RenderTenMinutesOneJob (benchmark::State& state)
    {
        render (state, 1, 1);
    }

    void BM_RenderTenMinutesPerCoreAllJobs (benchmark::State& state)
    {
        // hardware_concurrency may return 0, so jmax keeps at least one; on a single core files is
        // 1, and this run sets oneJobSeconds instead of reporting a speed-up.
        const int cores = juce::jmax (1, (int) std::thread::hardware_concurrency());
        render (state, cores, cores);
    }
}

// A single iteration: one render of the whole batch, timed by hand and reported in seconds.
BENCHMARK (BM_RenderTenMinutesOneJob)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
BENCHMARK (BM_RenderTenMinutesPerCoreAllJobs)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);

int main (int argc, char** argv)
{
    Framework::start();
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Framework::stop();
    // If no benchmark ran, this call creates the folder first and then deletes it.
    workFolder().deleteRecursively();
    return 0;
}
