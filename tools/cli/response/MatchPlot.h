#pragma once

#include "match/MatchFitter.h"

#include <juce_graphics/juce_graphics.h>

/** The picture of a match: above, the reference and the source before and
    after on one level; below, the target curve and the response fitted to
    it. The title gives the errors before and after. */
namespace MatchPlot
{
    juce::Image draw (const MatchResult& result, const juce::String& title, int width = 960, int height = 640);
}
