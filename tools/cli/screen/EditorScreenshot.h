#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class HostedPlugin;

/** Opens the plug-in's editor in a real window, as a DAW does, and reads
    back what the screen shows. Needs a display (see VirtualDisplay) and the
    message thread. */
namespace EditorScreenshot
{
    /** The editor as shown, at the size the plug-in gives its view. With a
        zoom other than 1 the view is scaled as a host scales it for its
        screen (VST3 content scale), and the plug-in draws itself at that
        size. Throws a failure when the plug-in has no editor or nothing
        could be read. */
    juce::Image capture (HostedPlugin& plugin, float zoom = 1.0f);
}
