#include "plugin/PluginLocator.h"

#include "commands/CommonOptions.h"
#include "util/CliError.h"

#include <filesystem>

namespace
{
    /** True when this program is the one a build made (the tool, its tests
        or its benchmark in the build tree), not an installed copy. */
    bool runsFromTheBuildTree()
    {
       #ifdef LUMARIN_BUILD_DIR
        // The kernel's name for this program: the framework's answer is the
        // name it was started by, which for a tool found on the PATH is no path.
        std::error_code error;
        const auto self = std::filesystem::read_symlink ("/proc/self/exe", error);
        return ! error && juce::File (self.string()).isAChildOf (juce::File (LUMARIN_BUILD_DIR));
       #else
        return false;
       #endif
    }
}

namespace PluginLocator
{
    std::vector<Place> candidates (const juce::String& explicitPath)
    {
        if (explicitPath.isNotEmpty())
            return { { resolve (explicitPath.toStdString()), "--plugin" } };

        std::vector<Place> list;

        if (const auto* env = std::getenv ("LUMARIN_PLUGIN"); env != nullptr && *env != 0)
            list.push_back ({ resolve (env), "$LUMARIN_PLUGIN" });

       #ifdef LUMARIN_BUILT_BUNDLE
        if (runsFromTheBuildTree())
            list.push_back ({ juce::File (LUMARIN_BUILT_BUNDLE), "this build's" });
       #endif

        list.push_back ({ juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/Lumarin.vst3"), "installed" });

        // Where the VST3 layout puts system-wide plug-ins on Linux.
        for (const auto* folder : { "/usr/local/lib/vst3", "/usr/lib/vst3" })
            list.push_back ({ juce::File (folder).getChildFile ("Lumarin.vst3"), "installed system-wide" });

        return list;
    }

    Place find (const juce::String& explicitPath)
    {
        const auto list = candidates (explicitPath);

        for (const auto& place : list)
            if (place.bundle.isDirectory())
                return place;

        juce::StringArray places;
        for (const auto& place : list)
            places.add (place.bundle.getFullPathName());

        throw Cli::failed ("no Lumarin plug-in found (looked in " + places.joinIntoString (", ").toStdString()
                           + "); build and install it with ./lumarin.sh install, or point to a bundle with"
                             " --plugin PATH or LUMARIN_PLUGIN");
    }

    juce::File locate (const juce::String& explicitPath)
    {
        return find (explicitPath).bundle;
    }
}
