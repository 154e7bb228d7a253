#pragma once

/** The panel's images, compiled into the plug-in: each one the complete bytes
    of a PNG file and its length. Decode them with juce::ImageCache::getFromMemory
    at the moment of drawing; the cache keeps the decoded image.

    Every image exists twice: drawn for the panel's own pixels (density 1),
    and the same design drawn with twice the pixels in each direction
    (density 2), which is what screens and zooms above 100 % are drawn from. */
struct ImageData
{
    const void* data;
    int size;
};

namespace Images
{
    extern const ImageData EditorBackground;   ///< 1024 × 209 front panel
    extern const ImageData SwitchStrip;        ///< 27 × 62: off state above, on state below

    /** The knob filmstrip with the given number (1 to 16, 99 frames stacked
        vertically); nullptr for any other number. */
    const ImageData* knobStrip (int number);

    //==============================================================================
    /** The densities the images are drawn at. */
    constexpr int maxDensity = 2;

    /** The density to draw from when one panel pixel covers this many screen
        pixels in each direction: 2 above 1, otherwise 1. */
    int densityFor (float screenPixelsPerPanelPixel) noexcept;

    /** The same images at a density of 1 or 2 (any other density reads as 1):
        sizes are the density times those above. */
    const ImageData& editorBackground (int density) noexcept;
    const ImageData& switchStrip (int density) noexcept;

    /** The strip knob `number` (1 to 16) is drawn from at a density; nullptr
        for any other number. At density 2 the knobs of one cap colour share
        one strip (maroon, blue or grey, 99 frames) drawn at twice the largest
        knob's frame size: a knob's frame is the middle of each frame, as wide
        as twice the knob, from its top down. */
    const ImageData* knobStrip (int number, int density) noexcept;
}
