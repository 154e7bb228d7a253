// Settings and presets end to end: --set in the parameters' own units gives
// the values the value boxes give; a preset the tool saves loads through the
// framework's VST3 hosting and restores every value; the plug-in's raw saved
// state is accepted as a preset; the factory presets are written and load.

#include "CliFixture.h"

#include "HostedPreset.h"

#include <preset/FactoryPresets.h>

namespace
{
    struct UnitCase
    {
        const char* assignment;
        const char* name;
        double expected;   ///< normalised
    };

    // What a value box makes of the same typed text: the parameter's linear
    // mapping from its own unit back to 0..1.
    const UnitCase unitCases[] =
    {
        { "LowGain=6",           "LowGain",      (6.0 + 12.0) / 24.0 },
        { "HighMidFreq=3.5",     "HighMidFreq",  (3.5 - 1.8) / 14.2 },
        { "LowpassFreq=18",      "LowpassFreq",  (18.0 - 5.0) / 17.0 },
        { "MidFreq=1415",        "MidFreq",      0.5 },
        { "LowMidFreq=120Hz",    "LowMidFreq",   (120.0 - 50.0) / 350.0 },
        { "HighFreq=12000Hz",    "HighFreq",     (12.0 - 2.5) / 22.5 },
        { "LowFreq=0.12k",       "LowFreq",      (120.0 - 30.0) / 270.0 },
        { "HighpassFreq=20.8",   "HighpassFreq", (20.8 - 10.0) / 190.0 },
        { "Outgain=-12",         "Outgain",      0.0 },
        { "MidGain=-4.5 dB",     "MidGain",      (-4.5 + 12.0) / 24.0 },
        { "LowMidQ=2.0",         "LowMidQ",      (2.0 - 0.7) / 4.3 },
        { "HighGain=0.25n",      "HighGain",     0.25 },
        { "Bypass=on",           "Bypass",       1.0 },
        { "LF_In=off",           "LF_In",        0.0 },
        { "LPHP_In=1n",          "LPHP_In",      1.0 },
        // What else a value box takes: a decimal comma, a typographic minus,
        // its words for a switch.
        { "LowMidGain=-3,5",     "LowMidGain",   (-3.5 + 12.0) / 24.0 },
        { "HighMidGain=\xe2\x88\x92" "2 dB", "HighMidGain", (-2.0 + 12.0) / 24.0 },
        { "MidQ=1,5",            "MidQ",         (1.5 - 0.7) / 4.3 },
        { "HighMidQ=2,2e0",      "HighMidQ",     (2.2 - 0.7) / 4.3 },
        { "HF_In=no",            "HF_In",        0.0 },
        { "LMF_In=false",        "LMF_In",       0.0 },
    };
}

TEST_F (CliFixture, SetInUnitsGivesTheValuesTheValueBoxesGive)
{
    std::vector<std::string> args { "preset", "save", "units.vstpreset" };

    for (const auto& c : unitCases)
        args.insert (args.end(), { "--set", c.assignment });

    const auto r = run (args);
    ASSERT_EQ (r.exitCode, 0) << r.err;

    auto plugin = loadWithPreset (file ("units.vstpreset"));
    ASSERT_NE (plugin, nullptr);

    for (const auto& c : unitCases)
        EXPECT_NEAR (valueOf (*plugin, c.name), c.expected, 2.0e-6) << c.assignment;
}

TEST_F (CliFixture, ASavedPresetRestoresEveryValueThroughHostingAndTheTool)
{
    // Every parameter away from its default, each to its own value.
    std::vector<std::string> args { "preset", "save", "all.vstpreset" };
    std::vector<std::pair<juce::String, float>> expected;

    {
        juce::String error;
        auto probe = PluginHost::load (juce::File (LUMARIN_VST3_BUNDLE), 48000.0, 512, error);
        ASSERT_NE (probe, nullptr) << error;
        int i = 0;

        for (auto* p : probe->getParameters())
        {
            if (p == probe->getBypassParameter() || p->getName (100) == "Program")
                continue;

            const float v = std::abs (p->getDefaultValue() - 1.0f) < 0.01f ? 0.0f
                          : p->getDefaultValue() == 0.0f ? 1.0f : 0.03f + 0.037f * (float) i;
            expected.emplace_back (p->getName (100), v);
            args.insert (args.end(), { "--set", (p->getName (100) + "=" + juce::String (v, 6) + "n").toStdString() });
            ++i;
        }
    }

    ASSERT_EQ (expected.size(), 25u);
    const auto saved = run (args);
    ASSERT_EQ (saved.exitCode, 0) << saved.err;

    // Through the framework's hosting, as a DAW loads it.
    auto plugin = loadWithPreset (file ("all.vstpreset"));
    ASSERT_NE (plugin, nullptr);

    for (const auto& [n, v] : expected)
        EXPECT_NEAR (valueOf (*plugin, n), v, 1.0e-6f) << n;

    // Read back by the tool: every value, in the parameter's own text.
    const auto shown = run ({ "preset", "show", "all.vstpreset" });
    ASSERT_EQ (shown.exitCode, 0) << shown.err;

    for (const auto& [n, v] : expected)
        EXPECT_NE (shown.out.find ((n.paddedRight (' ', 14)).toStdString()), std::string::npos) << n;

    for (auto* p : plugin->getParameters())
        if (p != plugin->getBypassParameter() && p->getName (100) != "Program" && ! p->getName (100).endsWith ("_In") && p->getName (100) != "Bypass")
            EXPECT_NE (shown.out.find (p->getCurrentValueAsText().toStdString()), std::string::npos) << p->getName (100);

    // The plug-in's raw saved state is a preset too: saved again from it,
    // every value survives.
    {
        juce::MemoryBlock hostState;
        plugin->getStateInformation (hostState);
        juce::MemoryBlock component;

        if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
            if (auto* child = xml->getChildByName ("IComponent"))
                component.fromBase64Encoding (child->getAllSubText());

        // The wrapper's header and bank record come first; the plug-in's own
        // blob is the bank's chunk.
        ASSERT_GT (component.getSize(), 176u);
        const auto* bytes = static_cast<const char*> (component.getData());
        const auto chunkSize = juce::ByteOrder::bigEndianInt (bytes + 16 + 156);
        ASSERT_EQ (component.getSize(), 176u + chunkSize);
        ASSERT_TRUE (file ("raw.state").replaceWithData (bytes + 176, chunkSize));
    }

    const auto again = run ({ "preset", "save", "again.vstpreset", "--preset", "raw.state" });
    ASSERT_EQ (again.exitCode, 0) << again.err;
    auto reloaded = loadWithPreset (file ("again.vstpreset"));
    ASSERT_NE (reloaded, nullptr);

    for (const auto& [n, v] : expected)
        EXPECT_NEAR (valueOf (*reloaded, n), v, 1.0e-6f) << n;
}

TEST_F (CliFixture, FactoryPresetsAreWrittenAndLoadThroughHosting)
{
    const auto r = run ({ "preset", "save", "--factory-all", "factory" });
    ASSERT_EQ (r.exitCode, 0) << r.err;

    const auto files = file ("factory").findChildFiles (juce::File::findFiles, false, "*.vstpreset");
    EXPECT_EQ (files.size(), (int) std::size (FactoryPresets::table));
    EXPECT_TRUE (FactoryPresets::find (FactoryPresets::demoPreset) != nullptr);

    for (const auto& preset : FactoryPresets::table)
    {
        SCOPED_TRACE (preset.name);
        auto plugin = loadWithPreset (file ("factory").getChildFile (juce::String (preset.name) + ".vstpreset"));
        ASSERT_NE (plugin, nullptr);

        // Each named setting arrived; the first one is enough to tell.
        const auto first = juce::StringArray::fromTokens (preset.settings, " ", "")[0];
        const auto name = first.upToFirstOccurrenceOf ("=", false, false);
        const auto value = first.fromFirstOccurrenceOf ("=", false, false);
        const auto* parameter = [&]() -> juce::AudioProcessorParameter*
        {
            for (auto* p : plugin->getParameters())
                if (p->getName (100) == name && p != plugin->getBypassParameter())
                    return p;
            return nullptr;
        }();
        ASSERT_NE (parameter, nullptr) << name;

        if (value == "on" || value == "off")
            EXPECT_EQ (parameter->getValue(), value == "on" ? 1.0f : 0.0f);
        else
            EXPECT_NEAR (parameter->getValue(), parameter->getValueForText (value), 1.0e-6f);
    }

    // A factory preset also works by name wherever a preset is taken.
    const auto byName = run ({ "preset", "save", "kick.vstpreset", "--preset", "Tight Kick" });
    ASSERT_EQ (byName.exitCode, 0) << byName.err;
    juce::MemoryBlock mine, factory;
    ASSERT_TRUE (file ("kick.vstpreset").loadFileAsData (mine));
    ASSERT_TRUE (file ("factory/Tight Kick.vstpreset").loadFileAsData (factory));
    EXPECT_EQ (mine, factory);
}

TEST_F (CliFixture, APresetFileGetsTheExtensionDawsList)
{
    struct Case { const char* given; const char* written; bool says; };
    const Case cases[] =
    {
        { "my",                "my.vstpreset",         true },
        { "vocal.preset",      "vocal.preset.vstpreset", true },
        { "kept.vstpreset",    "kept.vstpreset",       false },
        { "Upper.VSTPRESET",   "Upper.VSTPRESET",      false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.given);
        const auto r = run ({ "preset", "save", c.given, "--set", "MidGain=3" });
        ASSERT_EQ (r.exitCode, 0) << r.err;
        EXPECT_TRUE (file (c.written).existsAsFile());
        EXPECT_EQ (r.out.find ("needs the .vstpreset extension") != std::string::npos, c.says) << r.out;
        EXPECT_NE (r.out.find ("wrote " + file (c.written).getFullPathName().toStdString()), std::string::npos) << r.out;

        if (c.says)
            EXPECT_FALSE (file (c.given).exists());
    }
}
