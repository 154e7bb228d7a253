/*
 * Reads decimal numbers by scanning the sign, digits, fraction and exponent under the given Rules,
 * then rebuilding them in the one spelling std::from_chars takes, so the locale never enters.
 * readLeading reports how many bytes of input the number used. readWhole trims white space at both
 * ends and accepts only when readLeading uses all that remains.
 */
#include "NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace
{
    constexpr std::string_view typographicMinus = "\xe2\x88\x92";   // U+2212 in UTF-8

    bool isDigit (char c)   { return c >= '0' && c <= '9'; }
    bool isSpace (char c)   { return c == ' ' || (c >= '\t' && c <= '\r'); }

    /** Reads a sign at p, if any: the length it takes, and whether it is a minus. */
    std::size_t signAt (std::string_view text, std::size_t p, NumberText::Rules rules, bool& negative)
    {
        negative = false;

        if (p < text.size() && (text[p] == '+' || text[p] == '-'))
        {
            negative = text[p] == '-';
            return 1;
        }

        // This is checked only when no ASCII sign is there and the rules allow it. The returned
        // length skips every byte of the multi-byte sign.
        if (rules.typographicMinus && text.substr (p, typographicMinus.size()) == typographicMinus)
        {
            negative = true;
            return typographicMinus.size();
        }

        return 0;
    }

    std::size_t digitsFrom (std::string_view text, std::size_t p)
    {
        while (p < text.size() && isDigit (text[p]))
            ++p;

        return p;
    }
}

namespace NumberText
{
    std::optional<Number> readLeading (std::string_view text, Rules rules)
    {
        bool negative = false;
        std::size_t p = signAt (text, 0, rules, negative);

        const auto integerStart = p;
        p = digitsFrom (text, p);
        const auto integerDigits = text.substr (integerStart, p - integerStart);

        std::string_view fractionDigits;

        // A period always starts the fraction, a comma only under decimalComma. Either may have no
        // digits after it.
        if (p < text.size() && (text[p] == '.' || (rules.decimalComma && text[p] == ',')))
        {
            const auto fractionStart = p + 1;
            p = digitsFrom (text, fractionStart);
            fractionDigits = text.substr (fractionStart, p - fractionStart);
        }

        if (integerDigits.empty() && fractionDigits.empty())
            return std::nullopt;

        // The same number in the one spelling the standard reader takes.
        std::string plain = negative ? "-" : "";
        // An empty integer part becomes 0, so a typed "−.5" is rebuilt as "-0.5".
        plain += integerDigits.empty() ? std::string_view ("0") : integerDigits;

        if (! fractionDigits.empty())
            (plain += '.') += fractionDigits;

        bool exponentNegative = false;

        // When no digit follows the e and its sign, p stays on the e, so "5e" reads as 5 taking
        // one byte.
        if (p < text.size() && (text[p] == 'e' || text[p] == 'E'))
        {
            const auto signEnd = p + 1 + signAt (text, p + 1, rules, exponentNegative);
            const auto exponentEnd = digitsFrom (text, signEnd);

            if (exponentEnd > signEnd)
            {
                if (rules.maxExponentDigits > 0 && exponentEnd - signEnd > (std::size_t) rules.maxExponentDigits)
                    return std::nullopt;

                (plain += exponentNegative ? "e-" : "e") += text.substr (signEnd, exponentEnd - signEnd);
                p = exponentEnd;
            }
        }

        double value = 0.0;
        const auto result = std::from_chars (plain.data(), plain.data() + plain.size(), value, std::chars_format::general);

        // from_chars leaves value untouched when out of range, so it is set here. A negative
        // exponent is taken as zero, anything else as infinity, and the mantissa's sign is kept.
        if (result.ec == std::errc::result_out_of_range)
        {
            const double magnitude = exponentNegative ? 0.0 : std::numeric_limits<double>::infinity();
            value = negative ? -magnitude : magnitude;
        }
        else if (result.ec != std::errc() || result.ptr != plain.data() + plain.size())
        {
            return std::nullopt;
        }

        // The length counts bytes of the original text: typed "−2,5 dB" gives −2.5 with length 6.
        return Number { value, p };
    }

    std::optional<double> readWhole (std::string_view text, Rules rules)
    {
        while (! text.empty() && isSpace (text.front()))  text.remove_prefix (1);
        while (! text.empty() && isSpace (text.back()))   text.remove_suffix (1);

        const auto number = readLeading (text, rules);

        // A trailing unit fails here: in "5 dB" the number takes 1 of 4 bytes.
        if (! number.has_value() || number->length != text.size())
            return std::nullopt;

        return number->value;
    }
}
