#pragma once

#include <juce_core/juce_core.h>

/** Decides which Lumarin bundle the tool loads: the --plugin option, else
    $LUMARIN_PLUGIN, else the bundle this build made, else ~/.vst3. */
namespace PluginLocator
{
    /** The candidates in the order they are tried (the explicit path, when
        given, is the only one). */
    juce::Array<juce::File> candidates (const juce::String& explicitPath);

    /** The first candidate that exists. Throws a failure that names every
        place it looked, and how to get a bundle, when none does. */
    juce::File locate (const juce::String& explicitPath);
}
