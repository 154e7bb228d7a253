#pragma once

#include <juce_graphics/juce_graphics.h>

/** Reads pixels back from the X display, as a person would see them. */
namespace ScreenCapture
{
    /** The given area of the screen (in screen pixels), or an invalid image
        when the display cannot be read. */
    juce::Image grab (juce::Rectangle<int> area);
}
