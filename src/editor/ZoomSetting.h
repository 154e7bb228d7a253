#pragma once

#include <juce_core/juce_core.h>

/** The user's last panel zoom, shared by every instance and kept between
    sessions in a small settings file of the user's own:
    $XDG_CONFIG_HOME/Lumarin/settings, or ~/.config/Lumarin/settings.

    It belongs to the user, not to a project: the plug-in's saved state does
    not carry it. Read and written on the message thread only, never from the
    audio thread (it touches the disk). */
namespace ZoomSetting
{
    /** The settings file (it need not exist). */
    juce::File file();

    /** The remembered zoom, in range; 100 % when none is stored or the file
        cannot be read. */
    float load();

    /** Remembers a zoom (brought into range), keeping the file's other lines.
        Returns false if the file could not be written. */
    bool save (float zoom);
}
