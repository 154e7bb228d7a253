#pragma once

#include <dsp/ParameterTable.h>

#include <vector>

/** The panel's knobs and switches as the parameter table places them, in the
    editor's creation order. */
namespace PanelControls
{
    inline std::vector<ParameterTable::PanelControl> ofKind (ParameterTable::Kind kind)
    {
        std::vector<ParameterTable::PanelControl> controls;

        for (const auto index : ParameterTable::panelOrder)
            if (ParameterTable::entries[index].kind == kind)
                controls.push_back (ParameterTable::entries[index].control);

        return controls;
    }

    inline std::vector<ParameterTable::PanelControl> knobs()     { return ofKind (ParameterTable::Kind::knob); }
    inline std::vector<ParameterTable::PanelControl> switches()  { return ofKind (ParameterTable::Kind::onOff); }
}
