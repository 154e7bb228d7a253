#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class HostedPlugin;

/** Opens the plug-in's editor in a real window, as a DAW does, and reads
    back what the screen shows. Needs a display (see VirtualDisplay) and the
    message thread. */
namespace EditorScreenshot
{
    /** The editor as shown, at the size the plug-in gives its view. Throws a
        failure when the plug-in has no editor or nothing could be read. */
    juce::Image capture (HostedPlugin& plugin);
}
