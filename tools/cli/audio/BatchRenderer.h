#pragma once

#include "audio/FileRenderer.h"

#include <functional>
#include <optional>
#include <vector>

/** Renders several files at once: `jobs` worker threads, each with a plug-in
    instance of its own, take the next file as they finish one. Call on the
    message thread: it keeps the message loop running while the workers need
    it (instances are created there). */
struct BatchRenderer
{
    struct Job
    {
        juce::File input, output;
    };

    struct Outcome
    {
        std::optional<RenderResult> result;   ///< set when the file was rendered
        std::string error;                    ///< else why not
    };

    /** Renders every job; the outcomes are in the jobs' order. `onProgress`
        (when set) is called on the message thread every few tens of
        milliseconds with the frames done so far. */
    static std::vector<Outcome> run (const FileRenderer& renderer, const std::vector<Job>& jobs, int numWorkers,
                                     const std::function<void (juce::int64)>& onProgress = {});
};
