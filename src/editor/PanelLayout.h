#pragma once

/** The panel's own geometry: its size and the value box that sits under
    every knob. Where each control sits is part of its parameter's row in
    ParameterTable.h.

    The artwork generator (tools/artwork) reads these constants too: keep one
    per line.
*/
namespace PanelLayout
{
    constexpr int width  = 1024;
    constexpr int height = 209;

    /** Value box under every knob: 50 × 11, at row 68 of the knob. */
    constexpr int valueBoxWidth  = 50;
    constexpr int valueBoxHeight = 11;
    constexpr int valueBoxTop    = 68;

    /** The version text, on the plate at the bottom left of the panel. */
    constexpr int versionX = 9;
    constexpr int versionY = 189;
    constexpr int versionW = 50;
    constexpr int versionH = 12;
}
