/*
 * Builds the ordered list of places a Lumarin bundle may be, then returns the first that exists as
 * a folder or throws a failure naming them all.
 */
#include "PluginLocator.h"

#include "CliError.h"
#include "CommonOptions.h"

namespace PluginLocator
{
    juce::Array<juce::File> candidates (const juce::String& explicitPath)
    {
        if (explicitPath.isNotEmpty())
            return { resolve (explicitPath.toStdString()) };

        juce::Array<juce::File> list;

        // An unset or empty variable is skipped rather than resolved to the current folder.
        if (const auto* env = std::getenv ("LUMARIN_PLUGIN"); env != nullptr && *env != 0)
            list.add (resolve (env));

       #ifdef LUMARIN_BUILT_BUNDLE
        list.add (juce::File (LUMARIN_BUILT_BUNDLE));
       #endif

        list.add (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/Lumarin.vst3"));
        return list;
    }

    juce::File locate (const juce::String& explicitPath)
    {
        const auto list = candidates (explicitPath);

        // A bundle is a directory, so a plain file at a candidate path does not count.
        for (const auto& f : list)
            if (f.isDirectory())
                return f;

        juce::StringArray places;
        for (const auto& f : list)
            places.add (f.getFullPathName());

        throw Cli::failed ("no Lumarin plug-in found (looked in " + places.joinIntoString (", ").toStdString()
                           + "); build and install it with ./lumarin.sh install, or point to a bundle with"
                             " --plugin PATH or LUMARIN_PLUGIN");
    }
}
