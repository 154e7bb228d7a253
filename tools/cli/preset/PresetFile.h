#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class HostedPlugin;

/** The two kinds of preset the tool reads: the standard VST3 preset file
    (.vstpreset, what DAWs load from ~/.vst3/presets/Qorv/Lumarin/) and the
    plug-in's own raw saved-state blob. Reading and writing the VST3 file is
    left to the framework's hosting, as a DAW does it.
*/
namespace PresetFile
{
    enum class Kind { vst3Preset, rawState };

    struct Contents
    {
        Kind kind;
        juce::MemoryBlock data;
    };

    /** Reads a file and checks what it is. Throws a failure when the file is
        missing or unreadable, or is neither kind of preset. */
    Contents read (const juce::File& file);

    /** Loads the preset into the plug-in, through the host. Throws a failure
        when the plug-in refuses it (for example a preset of another
        plug-in). Call on the message thread. */
    void load (HostedPlugin& plugin, const Contents& contents);

    /** The plug-in's current setting as a VST3 preset file's bytes. */
    juce::MemoryBlock save (HostedPlugin& plugin);
}
