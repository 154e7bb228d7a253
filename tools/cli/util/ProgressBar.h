#pragma once

#include <juce_core/juce_core.h>

/** A one-line progress bar on stderr, drawn only when stderr is a terminal
    (a log or a pipe gets nothing). */
class ProgressBar
{
public:
    explicit ProgressBar (juce::int64 total);

    /** Redraws the bar for `done` of the total. */
    void show (juce::int64 done);

    /** Clears the line, so the report starts on a clean one. */
    void finish();

private:
    juce::int64 total;
    bool enabled;
    int lastDrawn = -1;
};
