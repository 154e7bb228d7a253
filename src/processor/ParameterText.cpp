#include "ParameterText.h"

#include "dsp/ParameterTable.h"

namespace
{
    using namespace ParameterTable;

    juce::String formatNumber (double value, int decimals, const char* suffix)
    {
        auto text = juce::String (value, decimals);

        // "-0.0" says nothing a user can use: a value that rounds to zero is zero.
        if (text.startsWithChar ('-') && ! text.containsAnyOf ("123456789"))
            text = text.substring (1);

        return text + suffix;
    }

    /** start + span × v, both steps rounded to single precision. */
    double singleMapping (float v, const Mapping& m)
    {
        const float scaled = v * (float) m.span;
        const float physical = scaled + (float) m.start;
        return (double) physical;
    }

    /** Length of the number at the start of the text (sign, digits with one
        decimal point, exponent); 0 when the text does not start with one. */
    int leadingNumberLength (const juce::String& text)
    {
        if (text.isEmpty())
            return 0;

        auto digitsFrom = [&text] (int i) { while (juce::CharacterFunctions::isDigit (text[i])) ++i; return i; };

        int i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
        const int integerEnd = digitsFrom (i);
        int end = integerEnd;

        if (text[end] == '.')
            end = digitsFrom (end + 1);

        if (end - i <= (text[integerEnd] == '.' ? 1 : 0))
            return 0;   // no digit at all

        if (text[end] == 'e' || text[end] == 'E')
        {
            int e = end + 1;
            if (text[e] == '-' || text[e] == '+')
                ++e;

            const int exponentEnd = digitsFrom (e);
            if (exponentEnd > e)
                end = exponentEnd;
        }

        return end;
    }

    std::optional<double> switchWord (const juce::String& word)
    {
        for (const auto* on : { "on", "true", "yes" })
            if (word == on)
                return 1.0;

        for (const auto* off : { "off", "false", "no" })
            if (word == off)
                return 0.0;

        return std::nullopt;
    }
}

juce::String parameterTextAt (int index, double storedValue)
{
    const auto v = (float) storedValue;

    if (! juce::isPositiveAndBelow (index, numParameters))
        return formatNumber ((double) v, 1, "");

    const auto& m = entries[index].mapping;
    const auto physical = m.precision == Precision::single ? singleMapping (v, m)
                                                           : m.start + m.span * (double) v;
    return formatNumber (physical, m.decimals, m.suffix);
}

juce::String parameterText (const juce::String& parameterName, double storedValue)
{
    return parameterTextAt (indexOf (parameterName.toRawUTF8()), storedValue);
}

juce::String valueBoxText (int index, double value)
{
    if (! juce::isPositiveAndBelow (index, numParameters))
        return formatNumber (value, 1, "");

    const auto& m = entries[index].mapping;
    return formatNumber (m.start + m.span * value, m.decimals, m.suffix);
}

std::optional<double> parameterValueFromText (int index, const juce::String& typed)
{
    if (! juce::isPositiveAndBelow (index, numParameters))
        return std::nullopt;

    const auto& entry = entries[index];
    const auto& m = entry.mapping;
    const auto text = typed.trim().replaceCharacter (',', '.').replaceCharacter ((juce::juce_wchar) 0x2212, '-');

    if (entry.kind == Kind::onOff)
        if (const auto word = switchWord (text.toLowerCase()))
            return word;

    const int length = leadingNumberLength (text);

    if (length == 0)
        return std::nullopt;

    auto physical = text.substring (0, length).getDoubleValue();

    if (m.unit == Unit::hertz || m.unit == Unit::kilohertz)
    {
        const auto unitText = text.substring (length).removeCharacters (" \t").toLowerCase();
        const auto typedUnit = hertzPerTypedUnit (unitText.toRawUTF8());
        const auto ownUnit = hertzPerUnit (m.unit);

        if (typedUnit != 0.0 && typedUnit != ownUnit)
            physical = physical * typedUnit / ownUnit;
    }

    return (physical - m.start) / m.span;
}
