#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdlib>
#include <map>

/** The one line a compatibility corpus keeps per file: what the plug-in held
    after loading it, as the plug-in's own saved state says, written by the
    release that made the file and compared by every later build.

        <file> current_program=<n> <Name>=<value> ... (the 25 parameters)

    A value is the text the saved state holds for it (the stored 64-bit value,
    which reads back exactly). Header lines start with '#'. Used by
    tools/compat (to write a release's values.txt) and by the tests that load
    the corpus.
*/
namespace CorpusValues
{
    /** The attributes of the saved state's element in XML text (a saved
        state blob, a .vstpreset or a host's record holding one), in their
        order: "current_program=0 LowFreq=0.1852 ...". Empty when the text
        holds no MYPLUGINSETTINGS element. */
    inline juce::String fromStateText (const juce::String& text)
    {
        const auto start = text.indexOf ("<MYPLUGINSETTINGS ");

        if (start < 0)
            return {};

        const auto end = text.indexOf (start, "/>");

        if (end < 0)
            return {};

        auto xml = juce::parseXML (text.substring (start, end + 2));

        if (xml == nullptr)
            return {};

        // current_program first (a preset may leave it out), then the
        // parameters in the order the state keeps them.
        juce::StringArray parts;
        parts.add ("current_program=" + xml->getStringAttribute ("current_program", "-"));

        for (int i = 0; i < xml->getNumAttributes(); ++i)
            if (xml->getAttributeName (i) != "current_program")
                parts.add (xml->getAttributeName (i) + "=" + xml->getAttributeValue (i));

        return parts.joinIntoString (" ");
    }

    /** The same from raw bytes (the XML may sit inside binary framing). */
    inline juce::String fromStateBytes (const void* data, size_t size)
    {
        // Bytes up to the element; the framing around it is not text.
        const auto* bytes = static_cast<const char*> (data);
        const juce::String marker ("<MYPLUGINSETTINGS ");
        const auto* at = std::search (bytes, bytes + size, marker.toRawUTF8(), marker.toRawUTF8() + marker.length());

        if (at == bytes + size)
            return {};

        const auto* end = std::find (at, bytes + size, '>');
        return fromStateText (juce::String::fromUTF8 (at, (int) (end == bytes + size ? end - at : end - at + 1)));
    }

    /** One value line's settings by name ("current_program" included). */
    inline juce::StringPairArray parse (const juce::String& settings)
    {
        juce::StringPairArray result;

        for (const auto& token : juce::StringArray::fromTokens (settings, " ", ""))
            if (token.contains ("="))
                result.set (token.upToFirstOccurrenceOf ("=", false, false), token.fromFirstOccurrenceOf ("=", false, false));

        return result;
    }

    /** The lines of a values.txt: file name (a space in it written %20) →
        settings. */
    inline std::map<juce::String, juce::String> read (const juce::File& valuesFile)
    {
        std::map<juce::String, juce::String> result;
        juce::StringArray lines;
        valuesFile.readLines (lines);

        for (const auto& line : lines)
            if (line.isNotEmpty() && ! line.startsWith ("#"))
                result[line.upToFirstOccurrenceOf (" ", false, false).replace ("%20", " ")] = line.fromFirstOccurrenceOf (" ", false, false);

        return result;
    }

    /** What differs between the values a release recorded and those a build
        holds now, each value compared as the 64-bit number it is; empty when
        they are the same. */
    inline juce::String differences (const juce::String& recorded, const juce::String& now)
    {
        const auto want = parse (recorded), got = parse (now);
        juce::StringArray wrong;

        for (const auto& name : want.getAllKeys())
        {
            const auto w = want[name];

            if (! got.containsKey (name))
                wrong.add (name + " is missing (recorded " + w + ")");
            else if (name == "current_program" ? got[name] != w
                                               : std::strtod (got[name].toRawUTF8(), nullptr) != std::strtod (w.toRawUTF8(), nullptr))
                wrong.add (name + " is " + got[name] + ", recorded " + w);
        }

        if (recorded.isEmpty())
            wrong.add ("nothing was recorded");

        if (now.isEmpty())
            wrong.add ("the plug-in holds no readable state");

        return wrong.joinIntoString ("; ");
    }
}
