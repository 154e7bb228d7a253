// The one number reader, by the rules of typed text (value boxes, --set) and
// of the saved state, which refuses everything the plug-in does not write.

#include <dsp/NumberText.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
    // One expectation for readLeading: the text, whether a number should be found at its start,
    // the value read, and how many bytes of the text the number took. length counts bytes, not
    // characters, so the three-byte typographic minus in "−3 dB" gives 3 + 1 = 4.
    struct LeadingCase
    {
        const char* text;
        bool isNumber;
        double value;
        std::size_t length;
    };

    // Typed text only has to begin with a number, so the rest is left unread: " dB", "dB" and "k"
    // stop the read, and length tells the caller where the rest starts. A second decimal mark also
    // ends the number: "1,234.5" reads 1.234 over five bytes. Overflow reads as an infinity of the
    // right sign and underflow as zero, and both still count as numbers.
    const LeadingCase typedCases[] =
    {
        { "6",                      true,   6.0,     1 },
        { "-6.5 dB",                true,  -6.5,     4 },
        { "+1.2e1dB",               true,  12.0,     6 },
        { "2,5",                    true,   2.5,     3 },   // decimal comma
        { "1,234.5",                true,   1.234,   5 },   // one decimal mark only
        { "\xe2\x88\x92" "3 dB",    true,  -3.0,     4 },   // typographic minus (3 bytes)
        { "1e\xe2\x88\x92" "3",     true,   0.001,   6 },
        { ".7",                     true,   0.7,     2 },
        { "5.",                     true,   5.0,     2 },
        { "3e",                     true,   3.0,     1 },   // "e" without digits is no exponent
        { "3e+",                    true,   3.0,     1 },
        { "4.2k",                   true,   4.2,     3 },
        { "1e999",                  true,   std::numeric_limits<double>::infinity(), 5 },
        { "-1e999",                 true,  -std::numeric_limits<double>::infinity(), 6 },
        { "1e-999",                 true,   0.0,     6 },
        { ".",                      false,  0.0,     0 },
        { "-",                      false,  0.0,     0 },
        { "",                       false,  0.0,     0 },
        { " 5",                     false,  0.0,     0 },   // callers trim
        { "loud",                   false,  0.0,     0 },
        { "e5",                     false,  0.0,     0 },
    };

    // One expectation for readWhole. There is no length because the whole text must be the number
    // or nothing is read.
    struct WholeCase
    {
        const char* text;
        bool isNumber;
        double value;
    };

    // Saved-state cases. Whitespace around the number is accepted ("  0.25\n"), and a 17-digit
    // spelling must come back exactly. Units, a bare "e", a lone sign, the typographic minus, nan,
    // inf and the empty text are all refused.
    const WholeCase storedCases[] =
    {
        { "0.5",                      true,  0.5 },
        { "  0.25\n",                 true,  0.25 },
        { "0.70000000000000007",      true,  0.70000000000000007 },
        { "1e-3",                     true,  0.001 },
        { "5e-0001",                  true,  0.5 },    // four exponent digits
        { "5e-00001",                 false, 0.0 },    // five: refused
        { "0,5",                      false, 0.0 },    // no decimal comma in a saved state
        { "\xe2\x88\x92" "0",         false, 0.0 },
        { "0.5 dB",                   false, 0.0 },
        { "0.5e",                     false, 0.0 },
        { "+",                        false, 0.0 },
        { "nan",                      false, 0.0 },
        { "inf",                      false, 0.0 },
        { "",                         false, 0.0 },
    };
}

// Each row of typedCases is read with the typed rules, and a row that reads a number must match
// both the value and the length.
TEST (NumberText, TypedTextStartsWithANumberOrHoldsNone)
{
    for (const auto& c : typedCases)
    {
        SCOPED_TRACE (std::string ("\"") + c.text + "\"");
        // readLeading returns an optional holding the value and its byte length. It is empty when
        // the text does not begin with a number.
        const auto n = NumberText::readLeading (c.text, NumberText::typed);
        // ASSERT ends the whole test at the first row whose found or not-found result is wrong.
        // SCOPED_TRACE then names that text in quotes.
        ASSERT_EQ (n.has_value(), c.isNumber);

        if (n.has_value())
        {
            // An exact double comparison: "1e−3" must read as the same double as the literal
            // 0.001, not merely close to it.
            EXPECT_EQ (n->value, c.value);
            EXPECT_EQ (n->length, c.length);
        }
    }
}

TEST (NumberText, StoredTextIsOneNumberAsThePluginWritesIt)
{
    for (const auto& c : storedCases)
    {
        SCOPED_TRACE (std::string ("\"") + c.text + "\"");
        // readWhole returns the value itself in an optional, because a successful read always
        // covers the whole text.
        const auto v = NumberText::readWhole (c.text, NumberText::stored);
        ASSERT_EQ (v.has_value(), c.isNumber);

        if (v.has_value())
            EXPECT_EQ (*v, c.value);
    }

    // Typed text takes what stored text refuses.
    EXPECT_EQ (NumberText::readWhole ("0,5", NumberText::typed), 0.5);
    // The five-digit exponent is refused only under the stored rules. Typed text reads it as 5 ×
    // 10^-1 = 0.5.
    EXPECT_EQ (NumberText::readWhole ("5e-00001", NumberText::typed), 0.5);
}

// Reads back each value after printing it, so the reader must be exact, not just close.
TEST (NumberText, EveryDoubleReadsBackExactly)
{
    // Shortest and 17-digit spellings of values across the range.
    for (const double v : { 0.1, 1.0 / 3.0, 0.7, 1.0e-300, 123456.789, 4.9406564584124654e-324 })
    {
        char text[64];
        // %.17g gives enough significant digits to tell any two doubles apart. Reading the text
        // back must therefore give a bit-identical value, including the smallest subnormal and
        // 1e-300.
        std::snprintf (text, sizeof (text), "%.17g", v);
        SCOPED_TRACE (text);
        EXPECT_EQ (NumberText::readWhole (text, NumberText::typed), v);
    }
}
