#include "preset/ParameterAssignment.h"

#include "plugin/HostedPlugin.h"
#include "util/CliError.h"

#include <dsp/NumberText.h>
#include <dsp/ParameterTable.h>

namespace
{
    /** A value text split as the value box reads it (a decimal comma, a
        typographic minus): the number it starts with, and what follows. */
    struct ValueText
    {
        explicit ValueText (const juce::String& text)
            : utf8 (text.trim().toStdString()), number (NumberText::readLeading (utf8, NumberText::typed)) {}

        double value() const   { return number.has_value() ? number->value : 0.0; }

        /** The number in its plain spelling ("-3.5" for "−3,5"). */
        juce::String numberText() const
        {
            return juce::String::fromUTF8 (utf8.data(), number.has_value() ? (int) number->length : 0)
                       .replaceCharacter (',', '.').replaceCharacter ((juce::juce_wchar) 0x2212, '-');
        }

        /** What follows the number, trimmed ("dB" in "-6.0 dB"). */
        juce::String rest() const
        {
            return juce::String::fromUTF8 (utf8.data() + (number.has_value() ? number->length : 0)).trim();
        }

        std::string utf8;
        std::optional<NumberText::Number> number;
    };

    /** The unit of a value text: what follows the number ("dB" in "-6.0 dB"). */
    juce::String unitOf (const juce::String& valueText)   { return ValueText (valueText).rest(); }

    std::string quoted (const juce::String& s)   { return "\"" + s.toStdString() + "\""; }

    /** Hertz in one of a frequency unit as typed, read as the value boxes
        read it; 0 when the text names none. */
    double hertzPer (const juce::String& unit)
    {
        return ParameterTable::hertzPerTypedUnit (unit.removeCharacters (" \t").toLowerCase().toRawUTF8());
    }

    /** True when the plug-in answered an end of the range for a number that
        lies beyond it (it limits what it reads to the range): the end's own
        text then shows another number than the one typed. */
    bool isClampedAtAnEnd (const juce::AudioProcessorParameter& parameter, float normalised, double number)
    {
        if (normalised != 0.0f && normalised != 1.0f)
            return false;

        const double end = ValueText (parameter.getText (normalised, 100)).value();
        return std::abs (number - end) > 0.05 + 1.0e-3 * std::abs (end);
    }
}

bool isSwitch (const juce::AudioProcessorParameter& parameter)
{
    const auto name = parameter.getName (100);
    return parameter.isBoolean() || parameter.getNumSteps() == 2 || name == "Bypass" || name.endsWith ("_In");
}

ParameterAssignment ParameterAssignment::parse (const std::string& text)
{
    const auto s = juce::String (text);
    const auto equals = s.indexOfChar ('=');

    if (equals <= 0 || equals == s.length() - 1)
        throw Cli::usage ("malformed setting " + quoted (s) + ": expected NAME=VALUE, e.g. LowGain=6");

    return { s.substring (0, equals).trim(), s.substring (equals + 1).trim() };
}

float ParameterAssignment::resolve (const HostedPlugin& plugin) const
{
    auto* parameter = plugin.find (name);

    if (parameter == nullptr)
        throw Cli::usage ("unknown parameter " + quoted (name) + "; valid names: "
                          + plugin.parameterNames().joinIntoString (", ").toStdString());

    if (isSwitch (*parameter))
        if (const auto word = ParameterTable::switchWordValue (value.toLowerCase().toRawUTF8()); word >= 0.0)
            return (float) word;

    // The number is read by the rules the value box reads typed text by
    // (a decimal comma, a typographic minus); what follows is a unit.
    const ValueText typed (value);

    if (! typed.number.has_value())
        throw Cli::usage ("malformed value in " + quoted (toString()) + ": expected a number"
                          + (isSwitch (*parameter) ? ", on or off" : "") + " (or a normalised value ending in n)");

    double typedNumber = typed.value();
    const auto suffix = typed.rest();
    const auto range = " (" + parameter->getText (0.0f, 100) + " to " + parameter->getText (1.0f, 100) + ")";

    float normalised;

    if (suffix == "n")
    {
        normalised = (float) typedNumber;
    }
    else
    {
        const auto unit = unitOf (parameter->getText (0.5f, 100));

        // Any frequency unit is fine on a frequency ("3500Hz" on a kHz knob),
        // as in the value box; a unit of another quantity is a mistake.
        const double ownHertz = hertzPer (unit), typedHertz = hertzPer (suffix);
        const bool otherFrequencyUnit = ownHertz != 0.0 && typedHertz != 0.0;

        if (suffix.isNotEmpty() && ! suffix.equalsIgnoreCase (unit) && ! otherFrequencyUnit)
            throw Cli::usage ("malformed value in " + quoted (toString()) + ": " + name.toStdString() + " is set in "
                              + (unit.isEmpty() ? std::string ("plain numbers") : unit.toStdString())
                              + (ownHertz == 0.0 ? std::string() : ownHertz == 1.0 ? std::string (" or kHz") : std::string (" or Hz"))
                              + range.toStdString() + ", or normalised with a trailing n");

        // The plug-in reads the text exactly as its value box reads typed
        // text; it is given the number in its plain spelling.
        normalised = parameter->getValueForText (typed.numberText() + suffix);

        if (otherFrequencyUnit)
            typedNumber = typedNumber * typedHertz / ownHertz;
    }

    if (! (normalised >= 0.0f && normalised <= 1.0f) || (suffix != "n" && isClampedAtAnEnd (*parameter, normalised, typedNumber)))
        throw Cli::usage ("value out of range in " + quoted (toString()) + ": " + name.toStdString()
                          + " goes from " + parameter->getText (0.0f, 100).toStdString()
                          + " to " + parameter->getText (1.0f, 100).toStdString());

    return normalised;
}
