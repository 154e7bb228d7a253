#pragma once

#include "dsp/ParameterTable.h"

#include <juce_core/juce_core.h>

/** A user preset for LV2 hosts: a bundle NAME.preset.lv2 in the user's LV2
    folder (~/.lv2, which LV2 hosts scan), holding the plug-in's saved state
    with the values, as the factory presets in the plug-in's own bundle do.
    Hosts list it after their next scan of the LV2 folders. */
namespace Lv2UserPreset
{
    /** The bundle the preset of this name goes to. */
    juce::File bundleFor (const juce::String& name);

    /** Throws a usage error when the name is empty or the bundle exists and
        `force` is not given. Creates nothing. */
    void check (const juce::String& name, bool force);

    /** Writes the bundle whole (a temporary folder renamed into place).
        Throws a failure naming the folder when it cannot. */
    void write (const juce::String& name, const ParameterValues& values, bool force);
}
