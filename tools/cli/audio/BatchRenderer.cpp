#include "audio/BatchRenderer.h"

#include "plugin/MessageThread.h"

#include <thread>

// Each worker thread claims the next job index from a shared atomic counter until none are left.
// Meanwhile the calling thread pumps the message loop until every worker has finished, then joins
// them.
std::vector<BatchRenderer::Outcome> BatchRenderer::run (const FileRenderer& renderer, const std::vector<Job>& jobs,
                                                        int numWorkers, const std::function<void (juce::int64)>& onProgress)
{
    std::vector<Outcome> outcomes (jobs.size());
    std::atomic<size_t> next { 0 };
    std::atomic<juce::int64> progress { 0 };
    // For example 3 jobs and 8 requested workers give 3 threads; no jobs still give one, which
    // finds nothing to do.
    const int workers = juce::jlimit (1, juce::jmax (1, (int) jobs.size()), numWorkers);
    std::atomic<int> running { workers };

    std::vector<std::thread> threads;

    for (int w = 0; w < workers; ++w)
        threads.emplace_back ([&]
        {
            for (size_t i; (i = next++) < jobs.size();)
            {
                // Each index reaches one thread only, so outcomes[i] needs no lock, and an
                // exception ends just that job.
                try { outcomes[i].result = renderer.render (jobs[i].input, jobs[i].output, progress); }
                catch (const std::exception& e) { outcomes[i].error = e.what(); }
            }

            --running;
        });

    // The workers create and release instances on the message thread, so it must keep pumping here
    // rather than block in join.
    runMessageLoopUntil ([&] { return running.load() == 0; },
                         [&] { if (onProgress) onProgress (progress.load()); }, 20);

    for (auto& t : threads)
        t.join();

    return outcomes;
}
