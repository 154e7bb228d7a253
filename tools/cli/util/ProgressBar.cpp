/*
 * Draws a 40-cell bar on stderr for a terminal only, rewriting one line after a carriage return
 * whenever the shown tenth of a percent changes; finish() blanks it.
 */
#include "util/ProgressBar.h"

#include <cstdio>
#include <unistd.h>

// At least 1, so show() never divides by zero.
ProgressBar::ProgressBar (juce::int64 totalUnits)
    : total (juce::jmax<juce::int64> (1, totalUnits)), enabled (isatty (STDERR_FILENO) != 0)
{
}

void ProgressBar::show (juce::int64 done)
{
    if (! enabled)
        return;

    constexpr int width = 40;
    // For example, 250 done of 1000 gives 250 permille: 10 cells filled, "25.0%".
    const auto permille = (int) juce::jlimit<juce::int64> (0, 1000, done * 1000 / total);

    if (permille == lastDrawn)
        return;

    lastDrawn = permille;
    const int filled = permille * width / 1000;
    std::fprintf (stderr, "\r[%s%s] %5.1f%%", std::string ((size_t) filled, '#').c_str(),
                  std::string ((size_t) (width - filled), '.').c_str(), permille / 10.0);
    std::fflush (stderr);
}

void ProgressBar::finish()
{
    // Nothing is cleared unless something was drawn; 60 spaces cover the 49-character bar line.
    if (enabled && lastDrawn >= 0)
        std::fprintf (stderr, "\r%*s\r", 60, "");
}
