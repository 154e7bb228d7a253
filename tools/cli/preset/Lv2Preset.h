#pragma once

#include <juce_core/juce_core.h>

/** The Turtle text of LV2 presets, shared by the build's bundle completer
    (the factory presets in the bundle's manifest) and the tool's user
    presets (lumarin match --lv2). */
namespace Lv2Preset
{
    /** A Turtle string literal. */
    inline juce::String turtleString (const juce::String& text)
    {
        return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
    }

    /** A name as a URI or file name part: lower case, anything but letters and digits as '-'. */
    inline juce::String slug (const juce::String& name)
    {
        juce::String result;

        for (const auto c : name.toLowerCase())
            result << (juce::CharacterFunctions::isLetterOrDigit (c) ? juce::String::charToString (c) : juce::String ("-"));

        return result;
    }

    /** The state key the framework's LV2 wrapper restores the processor's saved state from (base64 text). */
    inline juce::String stateKey (const juce::String& pluginUri)   { return pluginUri + ":StateString"; }

    /** The state property that carries a saved-state blob. */
    inline juce::String stateProperty (const juce::String& pluginUri, const juce::MemoryBlock& blob)
    {
        return "<" + stateKey (pluginUri) + "> " + turtleString (blob.toBase64Encoding());
    }

    /** One preset: its subject, the plug-in it is for, its label and its state. */
    inline juce::String presetStatement (const juce::String& subject, const juce::String& pluginUri,
                                         const juce::String& label, const juce::String& state)
    {
        return subject + "\n"
               "\ta pset:Preset ;\n"
               "\tlv2:appliesTo <" + pluginUri + "> ;\n"
               "\trdfs:label " + turtleString (label) + " ;\n"
               "\tstate:state [ " + state + " ] .\n";
    }
}
