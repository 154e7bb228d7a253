#pragma once

#include "PanelZoom.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The sizes the editor's window may take when it is resized (from its
    corner, by the Standalone's window, by an LV2 host): 50 % to 200 % of the
    panel in its proportions, each height the one the zoom menu gives for
    that width, so a window sized either way shows the panel alike. */
class PanelConstrainer  : public juce::ComponentBoundsConstrainer
{
public:
    PanelConstrainer()
    {
        const auto smallest = PanelZoom::sizeFor (PanelZoom::minimum);
        const auto largest = PanelZoom::sizeFor (PanelZoom::maximum);
        setSizeLimits (smallest.x, smallest.y, largest.x, largest.y);

        // Also read by the framework's VST3 wrapper, which sizes by the ratio.
        setFixedAspectRatio (PanelZoom::aspectRatio);
    }

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous, const juce::Rectangle<int>& limits,
                      bool stretchingTop, bool stretchingLeft, bool stretchingBottom, bool stretchingRight) override
    {
        juce::ComponentBoundsConstrainer::checkBounds (bounds, previous, limits,
                                                       stretchingTop, stretchingLeft, stretchingBottom, stretchingRight);

        // The ratio rounds heights to the nearest pixel; the zoom rounds them up.
        const auto height = PanelZoom::sizeFor ((float) bounds.getWidth() / (float) PanelLayout::width).y;

        if (stretchingTop && ! stretchingBottom)
            bounds.setTop (bounds.getBottom() - height);
        else
            bounds.setHeight (height);
    }
};
