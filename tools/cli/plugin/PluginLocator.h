#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Decides which Lumarin bundle the tool loads: the --plugin option, else
    $LUMARIN_PLUGIN, else, for a tool run from the build tree, the bundle
    that build made, else the installed ~/.vst3/Lumarin.vst3, else the
    system's VST3 folders. An installed tool thus uses the installed plug-in
    unless told otherwise. */
namespace PluginLocator
{
    /** A place a bundle may be, and why it is looked at. */
    struct Place
    {
        juce::File bundle;
        juce::String why;    ///< "--plugin", "$LUMARIN_PLUGIN", "this build's", "installed"
    };

    /** The candidates in the order they are tried (the explicit path, when
        given, is the only one). */
    std::vector<Place> candidates (const juce::String& explicitPath);

    /** The first candidate that exists. Throws a failure that names every
        place it looked, and how to get a bundle, when none does. */
    Place find (const juce::String& explicitPath);

    /** The bundle of find(). */
    juce::File locate (const juce::String& explicitPath);
}
