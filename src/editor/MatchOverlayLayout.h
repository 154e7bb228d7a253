#pragma once

#include "PanelLayout.h"

/** Where the match's box (MatchOverlay) and its buttons sit, in panel
    pixels: the overlay places itself by these, and the host tests click by
    them. Without the framework, like PanelLayout. */
namespace MatchOverlayLayout
{
    struct Area
    {
        int x, y, w, h;

        constexpr int centreX() const noexcept   { return x + w / 2; }
        constexpr int centreY() const noexcept   { return y + h / 2; }
    };

    constexpr int margin = 8, buttonW = 64, buttonH = 20, amountW = 200, plotW = 260;

    /** The box: centred on the panel, clear of its top and bottom rows of labels. */
    constexpr Area box { (PanelLayout::width - 520) / 2, (PanelLayout::height - 160) / 2, 520, 160 };

    /** Inside the box, along its bottom from the right: Cancel (or Close),
        then Fit, where Apply takes its place once fitted, then the Amount. */
    constexpr Area cancelButton { box.w - margin - buttonW, box.h - margin - buttonH, buttonW, buttonH };
    constexpr Area fitButton    { cancelButton.x - margin - buttonW, cancelButton.y, buttonW, buttonH };
    constexpr Area applyButton  = fitButton;
    constexpr Area amountSlider { fitButton.x - margin - amountW, cancelButton.y, amountW, buttonH };
}
