#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

/** The one reader of decimal numbers in text (UTF-8), independent of the C
    locale (hosts may set one with a decimal comma): the value boxes, the
    tool's --set and the saved state all read numbers through it, each with
    its own rules.

    A number is an optional sign, digits with at most one decimal point (at
    least one digit: "5.", ".5" and "5" are numbers, "." is not), and an
    optional exponent: e or E, an optional sign and at least one digit. An
    "e" without digits after it is not part of the number.
*/
namespace NumberText
{
    struct Rules
    {
        bool decimalComma;        ///< "2,5" is 2.5
        bool typographicMinus;    ///< U+2212 is a minus sign
        int maxExponentDigits;    ///< a longer exponent is no number; 0: any length
    };

    /** What people type: a value box, or --set on the command line. */
    inline constexpr Rules typed { true, true, 0 };

    /** What the plug-in writes into its saved state, and nothing else. Every
        double needs at most three exponent digits; a longer exponent is
        refused rather than read. */
    inline constexpr Rules stored { false, false, 4 };

    struct Number
    {
        double value;
        std::size_t length;   ///< bytes of the text the number takes
    };

    /** The number at the very start of the text (no white space before it),
        or nullopt when the text does not start with one. A magnitude beyond
        the double range reads as infinity, one below it as zero. */
    std::optional<Number> readLeading (std::string_view text, Rules rules);

    /** The number that is the whole text, white space around allowed;
        nullopt when anything else is there. */
    std::optional<double> readWhole (std::string_view text, Rules rules);
}
