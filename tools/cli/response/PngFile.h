#pragma once

#include <juce_graphics/juce_graphics.h>

/** An image as the bytes of a PNG file (the framework's encoder). */
inline juce::MemoryBlock encodePng (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}
