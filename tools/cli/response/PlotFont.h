#pragma once

#include <juce_graphics/juce_graphics.h>

/** The font of the tool's pictures: DejaVu Sans from the system's
    fonts-dejavu package, loaded from its file so the pictures look the same
    wherever they are made (the framework's default face is whatever the
    system's font matching picks). Falls back to that default when the file
    is missing. */
namespace PlotFont
{
    juce::Font regular (float height);
    juce::Font bold (float height);
}
