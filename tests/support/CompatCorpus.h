#pragma once

#include <CorpusValues.h>

#include <vector>

/** The compatibility corpus under tests/compat: one folder per release, each
    with the files its users saved (states/, presets/, sessions/) and the
    values that release held after loading each (values.txt). Every build
    must load every release's files to the same values.
*/
namespace CompatCorpus
{
    inline juce::File root()   { return juce::File (LUMARIN_SOURCE_DIR).getChildFile ("tests/compat"); }

    struct Entry
    {
        juce::String release;    ///< the folder: the release that made the file
        juce::File file;
        juce::String recorded;   ///< what that release held after loading it
    };

    /** Every file listed in the values.txt of `part` (states, presets) of
        every release, oldest release first. */
    inline std::vector<Entry> entries (const juce::String& part)
    {
        std::vector<Entry> result;
        auto releases = root().findChildFiles (juce::File::findDirectories, false);
        releases.sort();

        for (const auto& release : releases)
            for (const auto& [name, recorded] : CorpusValues::read (release.getChildFile (part).getChildFile ("values.txt")))
                result.push_back ({ release.getFileName(), release.getChildFile (part).getChildFile (name), recorded });

        return result;
    }
}
