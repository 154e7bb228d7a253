#pragma once

#include "PanelControls.h"

#include <juce_graphics/juce_graphics.h>

/** How much fine detail a picture of the panel holds: enlarging a picture
    smooths it, drawing it at the larger size from denser artwork does not. */
namespace PanelDetail
{
    /** The mean squared Laplacian of the brightness over an area. */
    inline double fineDetail (const juce::Image& image, juce::Rectangle<int> area)
    {
        auto at = [&image] (int x, int y) { return (double) image.getPixelAt (x, y).getPerceivedBrightness() * 255.0; };
        double sum = 0.0;
        int count = 0;

        for (int y = area.getY() + 1; y < area.getBottom() - 1; ++y)
            for (int x = area.getX() + 1; x < area.getRight() - 1; ++x)
            {
                const auto laplacian = 4.0 * at (x, y) - at (x - 1, y) - at (x + 1, y) - at (x, y - 1) - at (x, y + 1);
                sum += laplacian * laplacian;
                ++count;
            }

        return count > 0 ? sum / count : 0.0;
    }

    /** Fine detail in the knobs' bodies (above their value boxes) of a
        picture of the whole panel, at whatever size it has. */
    inline double ofKnobs (const juce::Image& panel)
    {
        const auto scale = (float) panel.getWidth() / 1024.0f;
        double sum = 0.0;

        for (const auto& k : PanelControls::knobs())
            sum += fineDetail (panel, (juce::Rectangle<float> ((float) k.x + 4.0f, (float) k.y + 2.0f, (float) k.w - 8.0f, 60.0f) * scale)
                                          .getSmallestIntegerContainer());

        return sum;
    }
}
