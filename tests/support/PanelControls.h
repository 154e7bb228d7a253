#pragma once

#include <editor/PanelLayout.h>

#include <vector>

/** The panel's knobs and switches as the layout places them, in the
    editor's creation order. */
namespace PanelControls
{
    inline std::vector<PanelLayout::Control> ofKind (ParameterTable::Kind kind)
    {
        std::vector<PanelLayout::Control> controls;

        for (const auto& control : PanelLayout::controls)
            if (ParameterTable::entries[control.parameter].kind == kind)
                controls.push_back (control);

        return controls;
    }

    inline std::vector<PanelLayout::Control> knobs()     { return ofKind (ParameterTable::Kind::knob); }
    inline std::vector<PanelLayout::Control> switches()  { return ofKind (ParameterTable::Kind::onOff); }
}
