#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace TestSupport
{
    /** Points the user's configuration folder (where the editor remembers
        its zoom) at an empty folder of one test's own while it lives, so
        what one test leaves there cannot reach the next. */
    struct ConfigFolder
    {
        ConfigFolder()
        {
            if (const char* old = std::getenv ("XDG_CONFIG_HOME"))
                previous = old;

            setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
        }

        ~ConfigFolder()
        {
            setenv ("XDG_CONFIG_HOME", previous.toRawUTF8(), 1);
            folder.deleteRecursively();
        }

        juce::File settings() const  { return folder.getChildFile ("Lumarin/settings"); }

        const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                      .getNonexistentChildFile ("lumarin-config", {}, false);
        juce::String previous;
    };
}
