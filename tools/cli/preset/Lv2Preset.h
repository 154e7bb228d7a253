#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>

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

    /** A control port's value in a preset, written as the framework's LV2
        helper writes the ports' ranges: nine significant digits, which a
        host reads back as the very float. */
    inline juce::String portValue (const juce::String& symbol, float value)
    {
        char text[32];
        std::snprintf (text, sizeof (text), "%.9g", (double) value);
        const juce::String number (text);
        return "[ lv2:symbol " + turtleString (symbol) + " ; pset:value "
               + (number.containsAnyOf (".eEn") ? number : number + ".0") + " ]";
    }

    /** One preset: its subject, the plug-in it is for, its label, its state
        and, if given, its control ports' values (portValue, comma-separated):
        a host restores the state, then sets the ports. */
    inline juce::String presetStatement (const juce::String& subject, const juce::String& pluginUri,
                                         const juce::String& label, const juce::String& state,
                                         const juce::String& ports = {})
    {
        return subject + "\n"
               "\ta pset:Preset ;\n"
               "\tlv2:appliesTo <" + pluginUri + "> ;\n"
               "\trdfs:label " + turtleString (label) + " ;\n"
               + (ports.isNotEmpty() ? "\tlv2:port " + ports + " ;\n" : juce::String())
               + "\tstate:state [ " + state + " ] .\n";
    }
}
