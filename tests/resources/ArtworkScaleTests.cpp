// The artwork generator prints every knob's range beside it: its scale ends
// must be the ranges of the parameter table it reads (tools/artwork parses
// the table's rows itself, so a row it misreads shows here).

#include <dsp/ParameterTable.h>

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <map>

namespace
{
    /** "-12", "+12", "2.5k", "330", "5.0" as the number they print, in Hz for
        frequencies. */
    double printedValue (juce::String text)
    {
        const bool thousands = text.endsWithChar ('k');
        const auto number = text.trimCharactersAtEnd ("k").getDoubleValue();
        return thousands ? number * 1000.0 : number;
    }

    std::map<juce::String, juce::StringArray> scaleEndsFromTheGenerator()
    {
        juce::ChildProcess python;
        std::map<juce::String, juce::StringArray> ends;

        if (! python.start (juce::StringArray { "/usr/bin/python3", LUMARIN_SOURCE_DIR "/tools/artwork/layout.py" }))
            return ends;

        const auto output = python.readAllProcessOutput();
        EXPECT_EQ (python.getExitCode(), 0u) << output;

        for (const auto& line : juce::StringArray::fromLines (output))
        {
            const auto fields = juce::StringArray::fromTokens (line, " ", "");
            if (fields.size() == 3)
                ends[fields[0]] = { fields[1], fields[2] };
        }

        return ends;
    }
}

TEST (ArtworkScale, EndsAreTheTablesRanges)
{
    using namespace ParameterTable;

    const auto ends = scaleEndsFromTheGenerator();
    ASSERT_FALSE (ends.empty()) << "the generator printed nothing";

    int knobs = 0;

    for (int i = 0; i < numParameters; ++i)
    {
        const auto& entry = entries[i];
        const auto found = ends.find (entry.name);

        if (entry.kind != Kind::knob)
        {
            EXPECT_TRUE (found == ends.end()) << entry.name << " has no knob, so no scale";
            continue;
        }

        ++knobs;
        ASSERT_TRUE (found != ends.end()) << entry.name;

        const auto unit = hertzPerUnit (entry.mapping.unit);
        const auto low = entry.mapping.start * unit;
        const auto high = (entry.mapping.start + entry.mapping.span) * unit;

        EXPECT_NEAR (printedValue (found->second[0]), low, 1.0e-9 * std::abs (low)) << entry.name;
        EXPECT_NEAR (printedValue (found->second[1]), high, 1.0e-9 * std::abs (high)) << entry.name;

        // A gain's positive end carries its sign, as the panel prints it.
        if (entry.mapping.unit == Unit::decibel)
            EXPECT_TRUE (found->second[1].startsWithChar ('+')) << entry.name;
    }

    EXPECT_EQ (knobs, 16);
    EXPECT_EQ ((int) ends.size(), 16);
}
