// The plug-in's match against `lumarin match`: the same audio, learnt by the
// processor while it plays and given to the tool as a file, with the same
// reference file, gives the same settings and the same errors.

#include "CliFixture.h"
#include "MatchFeeding.h"

#include <dsp/ParameterTable.h>

#include <regex>

namespace
{
    /** NAME=VALUE pairs of the "settings:" line. */
    std::map<std::string, std::string> printedSettings (const std::string& out)
    {
        std::map<std::string, std::string> sets;
        const auto at = out.find ("settings: ");
        const auto line = at == std::string::npos ? std::string() : out.substr (at, out.find ('\n', at) - at);
        const std::regex option ("--set (\\w+)=(\\S+)");

        for (std::sregex_iterator i (line.begin(), line.end(), option), end; i != end; ++i)
            sets[(*i)[1].str()] = (*i)[2].str();

        return sets;
    }

    /** A value as the tool prints it. */
    std::string printed (int index, double v)
    {
        using namespace ParameterTable;

        if (! isKnob (index))
            return isSwitchOn (v) ? "on" : "off";

        const auto unit = entries[index].mapping.unit;
        const int decimals = unit == Unit::decibel ? 3 : unit == Unit::hertz ? 2 : 4;
        return juce::String (physicalValue (index, v), decimals).toStdString();
    }

    double numberAfter (const std::string& text, const std::string& label)
    {
        const auto at = text.find (label);
        return at == std::string::npos ? -1.0 : std::atof (text.c_str() + at + label.size());
    }
}

TEST_F (CliFixture, ThePluginsMatchGivesTheToolsSettings)
{
    struct Case { const char* what; double rate; int block; double sourceSeconds; };

    // A reference darker and thinner than the source; rates of both kinds.
    for (const auto& c : { Case { "48 kHz, blocks of 512", 48000.0, 512, 14.0 },
                           Case { "44.1 kHz, blocks of 333", 44100.0, 333, 12.0 } })
    {
        SCOPED_TRACE (c.what);
        auto source = MatchFeeding::material (c.sourceSeconds, c.rate, 0.1f, 11);
        // Two seconds of silence in the middle: left out by both.
        source.clear ((int) (4 * c.rate), (int) (2 * c.rate));
        auto reference = MatchFeeding::material (15.0, c.rate, 0.2f, 12);

        // The reference: the source's kind of noise, low-passed and with less low end.
        for (int ch = 0; ch < 2; ++ch)
        {
            float state = 0.0f, slow = 0.0f;
            auto* x = reference.getWritePointer (ch);

            for (int i = 0; i < reference.getNumSamples(); ++i)
            {
                state += 0.3f * (x[i] - state);
                slow += 0.005f * (state - slow);
                x[i] = state - 0.5f * slow;
            }
        }

        writeWav ("source.wav", source, c.rate);
        writeWav ("reference.wav", reference, c.rate);

        OstrelEqAudioProcessor processor;
        processor.setRateAndBufferSizeDetails (c.rate, c.block);
        processor.prepareToPlay (c.rate, c.block);
        auto& match = processor.getMatch();
        match.start ({ file ("reference.wav") }, c.rate);
        ASSERT_TRUE (MatchFeeding::play (processor, source, c.rate, c.block));
        ASSERT_EQ (match.framesDropped(), 0);
        ASSERT_TRUE (TestSupport::waitFor ("Fit to be offered", [&] { return match.status().canFit(); }));
        match.fit (1.0);
        ASSERT_TRUE (TestSupport::waitFor ("the fit", [&] { return match.status().stage == MatchSession::Stage::fitted; }, 120000));
        const auto result = *match.status().result;

        const auto r = run ({ "match", "source.wav", "--reference", "reference.wav", "-o", "tool.vstpreset", "--force" });
        ASSERT_EQ (r.exitCode, 0) << r.err;
        std::cout << r.out;
        std::cout << "plug-in: error before " << result.errorBeforeDb << " dB, after " << result.errorAfterDb << " dB" << std::endl;

        const auto sets = printedSettings (r.out);
        ASSERT_FALSE (sets.empty()) << r.out;

        for (int i = 0; i < ParameterTable::numParameters; ++i)
        {
            const std::string name = ParameterTable::entries[i].name;
            const auto it = sets.find (name);

            if (it != sets.end())
                EXPECT_EQ (printed (i, result.settings[i]), it->second) << name;
            else
                EXPECT_EQ ((float) result.settings[i], (float) ParameterTable::entries[i].defaultValue) << name << " (the tool left it at its default)";
        }

        EXPECT_EQ (juce::String (result.errorBeforeDb, 2).getDoubleValue(), numberAfter (r.out, "error before: "));
        EXPECT_EQ (juce::String (result.errorAfterDb, 2).getDoubleValue(), numberAfter (r.out, "after: "));
    }
}
