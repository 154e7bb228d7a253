#include "SavedState.h"

#include "dsp/NumberText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace
{
    constexpr juce::uint32 blobMagic = 0x21324356;
    constexpr int blobHeaderSize = 8;


    /** True when the text has the only shape a saved state has: an optional
        XML declaration, then one empty element whose attributes are all
        double-quoted, without markup or entities, and white space around.
        The framework's parser is given nothing else: on hostile markup it
        runs out of stack (deep nesting) or loops for ever (some comment,
        CDATA and processing-instruction sequences). The text ends at its
        first zero byte, as the framework's string of it would. */
    bool hasStateShape (const char* p, const char* end)
    {
        end = std::find (p, end, '\0');

        const auto isSpace = [] (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        const auto isNameChar = [] (char c) { return std::isalnum ((unsigned char) c) != 0 || c == '_' || c == '-' || c == '.' || c == ':'; };
        const auto skipSpace = [&] { while (p != end && isSpace (*p)) ++p; };
        const auto skipName = [&] { const auto* start = p; while (p != end && isNameChar (*p)) ++p; return p != start; };
        const auto startsWith = [&] (const char* s)
        {
            const auto n = std::strlen (s);
            return (size_t) (end - p) >= n && std::memcmp (p, s, n) == 0;
        };

        skipSpace();

        if (startsWith ("<?xml"))
        {
            const char close[] = "?>";
            p = std::search (p, end, close, close + 2);

            if (p == end)
                return false;

            p += 2;
            skipSpace();
        }

        if (! startsWith ("<"))
            return false;

        ++p;

        if (! skipName())
            return false;

        for (;;)
        {
            const bool spaced = p != end && isSpace (*p);
            skipSpace();

            if (startsWith ("/>"))
            {
                p += 2;
                skipSpace();
                return p == end;
            }

            if (! spaced || ! skipName())
                return false;

            skipSpace();

            if (! startsWith ("="))
                return false;

            ++p;
            skipSpace();

            if (! startsWith ("\""))
                return false;

            for (++p; p != end && *p != '"'; ++p)
                if (*p == '<' || *p == '&')
                    return false;

            if (p == end)
                return false;

            ++p;
        }
    }

    /** Parses a whole attribute text as a normalised value: one number in
        0..1 as the plug-in writes it (a decimal point, whatever the locale)
        and nothing else. */
    std::optional<double> parseNormalisedValue (const juce::String& text)
    {
        const auto value = NumberText::readWhole (text.trim().toStdString(), NumberText::stored);

        if (! value.has_value() || ! (*value >= 0.0 && *value <= 1.0))
            return {};

        return *value + 0.0;   // "-0" is stored as 0
    }

    std::optional<int> parseProgramIndex (const juce::String& text)
    {
        auto trimmed = text.trim();

        if (trimmed.isEmpty() || ! trimmed.containsOnly ("-0123456789") || trimmed.length() > 10)
            return {};

        const auto value = trimmed.getLargeIntValue();

        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            return {};

        return (int) value;
    }
}

namespace SavedState
{
    std::unique_ptr<juce::XmlElement> createElement (const ParameterValues& values, int currentProgram)
    {
        auto xml = std::make_unique<juce::XmlElement> (tagName);

        for (int i = 0; i < ParameterTable::numParameters; ++i)
            xml->setAttribute (juce::Identifier (ParameterTable::entries[i].name), values[i]);

        xml->setAttribute (programAttribute, currentProgram);
        return xml;
    }

    std::optional<Contents> read (const void* data, int sizeInBytes)
    {
        if (data == nullptr || sizeInBytes <= blobHeaderSize)
            return {};

        const auto* bytes = static_cast<const char*> (data);

        if (juce::ByteOrder::littleEndianInt (bytes) != blobMagic)
            return {};

        const auto textLength = (juce::int64) juce::ByteOrder::littleEndianInt (bytes + 4);

        // A blob shorter than its header says is truncated: its text may parse
        // but could be missing values, so it is not trusted at all.
        if (textLength <= 0 || textLength > (juce::int64) sizeInBytes - blobHeaderSize)
            return {};

        const auto* text = bytes + blobHeaderSize;

        if (! hasStateShape (text, text + textLength))
            return {};

        // The framework's strings take valid UTF-8 only: a sequence cut
        // short at the end would make its parser read past the text.
        if (! juce::CharPointer_UTF8::isValidString (text, (int) textLength))
            return {};

        auto xml = juce::parseXML (juce::String::fromUTF8 (text, (int) textLength));

        if (xml == nullptr || ! xml->hasTagName (tagName))
            return {};

        Contents contents;

        for (int i = 0; i < ParameterTable::numParameters; ++i)
        {
            const juce::Identifier name (ParameterTable::entries[i].name);

            if (xml->hasAttribute (name.toString()))
                contents.values[i] = parseNormalisedValue (xml->getStringAttribute (name));
        }

        if (xml->hasAttribute (programAttribute))
            contents.currentProgram = parseProgramIndex (xml->getStringAttribute (programAttribute));

        return contents;
    }
}
