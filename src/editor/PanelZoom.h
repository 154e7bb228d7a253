#pragma once

#include "PanelLayout.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

/** How large the panel is shown: the user's zoom, 50 % to 200 % of the
    panel's own 1024 × 209 pixels. The host's own scale (VST3 content scale,
    LV2 ui:scaleFactor, the desktop's scale) multiplies it. */
namespace PanelZoom
{
    constexpr float minimum  = 0.5f;
    constexpr float maximum  = 2.0f;
    constexpr float standard = 1.0f;

    /** The choices of the panel's right-click menu, in percent. */
    constexpr std::array<int, 7> menuPercentages { 50, 75, 100, 125, 150, 175, 200 };

    /** A zoom brought into range; anything that is not a number reads as 100 %. */
    inline float limited (float zoom) noexcept
    {
        if (! std::isfinite (zoom))
            return standard;

        return juce::jlimit (minimum, maximum, zoom);
    }

    /** The editor's size at a zoom, keeping the panel's proportions. The
        height is rounded up, so the width sets the scale and the panel
        fills the window across, with under a pixel to spare in height. */
    inline juce::Point<int> sizeFor (float zoom) noexcept
    {
        return { juce::roundToInt ((float) PanelLayout::width * zoom),
                 (int) std::ceil ((float) PanelLayout::height * zoom - 0.001f) };
    }

    /** The proportions a resizing window keeps: a hair wider than 1024 : 209,
        because the framework's VST3 wrapper works the height out in 32-bit
        float and rounds it up, and 1024 / (1024 / 209.0f) comes out just
        above 209. */
    constexpr double aspectRatio = (double) PanelLayout::width / ((double) PanelLayout::height - 0.001);

    /** The scale at which the panel fits an editor of this size. A window
        at most a pixel short of the panel's proportions (window sizes are
        whole pixels, the panel's height at a zoom seldom is) is filled
        across, the panel's last fraction of a row left out, rather than
        leaving margins at the sides. */
    inline float fittingScale (int width, int height) noexcept
    {
        const auto across = (double) width * 0.0009765625;
        const auto down = (double) height / (double) PanelLayout::height;

        if (across * (double) PanelLayout::height <= (double) height + 1.0)
            return (float) across;

        return (float) juce::jmin (down, across);
    }

    /** The zoom the panel opens at: the user's, unless the panel at that
        zoom times the host's scale would be larger than the screen area it
        is on (both in the desktop's units); then the largest zoom at which
        the window, rounded as sizeFor rounds it, fits the area. The user's
        zoom itself is left as it is. */
    inline float fittingZoom (float zoom, float hostScale, juce::Rectangle<int> area) noexcept
    {
        if (area.isEmpty() || ! (hostScale > 0.0f))
            return zoom;

        const auto fits = [&] (float z)
        {
            const auto size = sizeFor (z);
            return (float) size.x * hostScale <= (float) area.getWidth() + 0.01f
                    && (float) size.y * hostScale <= (float) area.getHeight() + 0.01f;
        };

        if (fits (zoom))
            return zoom;

        auto z = juce::jmin (zoom, (float) area.getWidth() / ((float) PanelLayout::width * hostScale),
                                   (float) area.getHeight() / ((float) PanelLayout::height * hostScale));

        // The sizes round to whole pixels, and rounded up the window may not
        // fit: then the widest window a whole pixel narrower that does (a
        // step or two). A step in the zoom instead would give away pixels
        // the screen has (at 150 % on a screen 2560 wide, 1705 for 1706).
        for (auto width = sizeFor (z).x - 1; width > 0 && ! fits (z); --width)
            z = (float) width / (float) PanelLayout::width;

        return z;
    }
}
