/*
 * Keeps the panel zoom as one key=value line in a small settings file: file() finds the path under
 * the XDG config folder, load() reads the first zoom line and brings it into range, and save()
 * rewrites the file with its other lines kept and a single fresh zoom line added.
 */
#include "ZoomSetting.h"

#include "PanelZoom.h"

namespace
{
    const juce::String zoomKey ("zoom");

    juce::File configFolder()
    {
        // XDG: a relative or empty XDG_CONFIG_HOME is to be ignored.
        const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});

        if (juce::File::isAbsolutePath (xdg))
            return juce::File (xdg);

        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config");
    }

    bool isZoomLine (const juce::String& line)
    {
        // The key is the trimmed text before the first "="; a line without "=" is compared whole.
        return line.upToFirstOccurrenceOf ("=", false, false).trim() == zoomKey;
    }
}

namespace ZoomSetting
{
    juce::File file()
    {
        return configFolder().getChildFile ("Lumarin").getChildFile ("settings");
    }

    float load()
    {
        juce::StringArray lines;
        lines.addLines (file().loadFileAsString());

        for (const auto& line : lines)
        {
            if (! isZoomLine (line))
                continue;

            const auto text = line.fromFirstOccurrenceOf ("=", false, false).trim();

            // Only the first zoom line counts: a sign or any other character gives 100 % rather
            // than a partial read, so "-1" reads as 1.
            if (! text.containsOnly ("0123456789.") || text.isEmpty())
                return PanelZoom::standard;

            // "3" parses as 3 and is limited to 2.
            return PanelZoom::limited (text.getFloatValue());
        }

        return PanelZoom::standard;
    }

    bool save (float zoom)
    {
        const auto target = file();

        juce::StringArray lines;
        lines.addLines (target.loadFileAsString());
        lines.removeEmptyStrings();

        // Counting down keeps the indices valid while lines are removed.
        for (int i = lines.size(); --i >= 0;)
            if (isZoomLine (lines[i]))
                lines.remove (i);

        // Three decimals at most, without trailing zeros: "zoom=1.25".
        lines.add (zoomKey + "=" + juce::String ((double) juce::roundToInt (PanelZoom::limited (zoom) * 1000.0f) / 1000.0));

        if (! target.getParentDirectory().createDirectory())
            return false;

        // Written whole and then moved into place: two instances saving at
        // once leave one complete file.
        juce::TemporaryFile temporary (target);

        if (! temporary.getFile().replaceWithText (lines.joinIntoString ("\n") + "\n", false, false, "\n"))
            return false;

        return temporary.overwriteTargetFileWithTemporary();
    }
}
