/*
 * Turns a parameter's stored normalised value into the text shown for it, and typed text back into
 * a normalised value, through the parameter's mapping, physical = start + span × v. Mappings
 * marked single precision compute that in float, so the text matches float arithmetic. Frequency
 * parameters accept a typed unit, converted to their own. An index outside the table is shown as a
 * bare number with one decimal, and typed text for it reads as nothing.
 */
#include "ParameterText.h"

#include "dsp/NumberText.h"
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
}

juce::String parameterTextAt (int index, double storedValue)
{
    const auto v = (float) storedValue;

    if (! juce::isPositiveAndBelow (index, numParameters))
        return formatNumber ((double) v, 1, "");

    const auto& m = entries[index].mapping;
    // Example: start 20, span 100 and v 0.5 give 70.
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
    // Unlike parameterTextAt, the value stays in double and always uses the double-precision
    // mapping.
    return formatNumber (m.start + m.span * value, m.decimals, m.suffix);
}

std::optional<double> parameterValueFromText (int index, const juce::String& typed)
{
    if (! juce::isPositiveAndBelow (index, numParameters))
        return std::nullopt;

    const auto& entry = entries[index];
    const auto& m = entry.mapping;
    const auto text = typed.trim();

    // A negative result means the text is not a switch word, so it is read as a number instead.
    if (entry.kind == Kind::onOff)
        if (const auto word = switchWordValue (text.toLowerCase().toRawUTF8()); word >= 0.0)
            return word;

    const auto utf8 = text.toStdString();
    const auto number = NumberText::readLeading (utf8, NumberText::typed);

    if (! number.has_value())
        return std::nullopt;

    auto physical = number->value;

    if (m.unit == Unit::hertz || m.unit == Unit::kilohertz)
    {
        const auto unitText = juce::String::fromUTF8 (utf8.data() + number->length).removeCharacters (" \t").toLowerCase();
        const auto typedUnit = hertzPerTypedUnit (unitText.toRawUTF8());
        const auto ownUnit = hertzPerUnit (m.unit);

        // A factor of zero leaves the number in the parameter's own unit. With a typed factor of
        // 1000 and an own factor of 1, a typed 2 becomes 2000.
        if (typedUnit != 0.0 && typedUnit != ownUnit)
            physical = physical * typedUnit / ownUnit;
    }

    // This inverts start + span × v. The result is not clamped, so a typed value outside the range
    // falls outside 0..1.
    return (physical - m.start) / m.span;
}
