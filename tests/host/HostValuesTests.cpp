// What hosts show of the 25 parameters, through the built bundles: the
// physical ranges, units and toggles an LV2 host reads, the two-state
// switches of both formats, the values an LV2 host holds after loading, a
// restored state, a program change and a preset, and the LV2 preset list.

#include "FakeInput.h"
#include "MessageLoop.h"

#include <PluginHost.h>
#include <dsp/ParameterTable.h>
#include <editor/PanelLayout.h>

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <map>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    const juce::File lv2Bundle (LUMARIN_LV2_BUNDLE);
    const juce::File vst3Bundle (LUMARIN_VST3_BUNDLE);

    std::unique_ptr<juce::AudioPluginInstance> loadBundle (const juce::File& bundle)
    {
        juce::String error;
        auto plugin = PluginHost::load (bundle, sampleRate, blockSize, error);
        EXPECT_NE (plugin, nullptr) << error;
        return plugin;
    }

    /** The host's object for one of the plug-in's own parameters (not the
        host's bypass, which LV2 hosting also calls "Bypass"). */
    juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* p : plugin.getParameters())
            if (p->getName (100) == name && p != plugin.getBypassParameter())
                return p;

        return nullptr;
    }

    /** One block of silence: an LV2 plug-in reports values at the end of a run. */
    void runBlock (juce::AudioPluginInstance& plugin)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        plugin.processBlock (buffer, midi);
        TestSupport::runPendingMessages();
    }

    /** What an LV2 host shows for a parameter: the physical value (the
        framework's LV2 hosting prints it as a bare number). */
    double shown (juce::AudioPluginInstance& plugin, const char* name)
    {
        auto* p = parameterNamed (plugin, name);
        return p != nullptr ? p->getCurrentValueAsText().getDoubleValue() : std::nan ("");
    }

    /** Several shown values, each within 0.01 % of the expected one. */
    void expectShown (juce::AudioPluginInstance& plugin, const std::map<const char*, double>& expected)
    {
        for (const auto& [name, value] : expected)
            EXPECT_NEAR (shown (plugin, name), value, 1.0e-4 * std::max (1.0, std::abs (value))) << name;
    }

    /** Every statement the bundle's dsp.ttl makes about one parameter: its
        block and any statement added after it. */
    juce::String statementsAbout (const juce::String& ttl, const juce::String& name)
    {
        juce::String result;
        const auto subject = "plug:" + name;

        for (int at = ttl.indexOf (subject); at >= 0; at = ttl.indexOf (at + 1, subject))
        {
            const auto next = ttl[at + subject.length()];
            const bool startsStatement = at == 0 || ttl[at - 1] == '\n';

            if (startsStatement && (next == '\n' || next == ' '))
                result << ttl.substring (at).upToFirstOccurrenceOf (" .\n", true, false) << "\n";
        }

        return result;
    }

    double numberAfter (const juce::String& text, const char* key)
    {
        return text.fromFirstOccurrenceOf (key, false, false).getDoubleValue();
    }

    struct Declared
    {
        const char* name;
        double minimum, maximum, defaultValue;
        const char* unit;   ///< nullptr: none
        bool toggle;
    };

    // As the panel and the host texts show them, frequencies in hertz.
    const Declared declared[] =
    {
        { "LowFreq",      30.0,   300.0,   80.004,  "units:hz", false },
        { "LowGain",      -12.0,  12.0,    0.0,     "units:db", false },
        { "LowMidFreq",   50.0,   400.0,   225.0,   "units:hz", false },
        { "LowMidGain",   -12.0,  12.0,    0.0,     "units:db", false },
        { "LowMidQ",      0.7,    5.0,     1.99989, nullptr,    false },
        { "MidFreq",      330.0,  2500.0,  1415.0,  "units:hz", false },
        { "MidGain",      -12.0,  12.0,    0.0,     "units:db", false },
        { "MidQ",         0.7,    5.0,     1.99989, nullptr,    false },
        { "HighMidFreq",  1800.0, 16000.0, 8900.0,  "units:hz", false },
        { "HighMidGain",  -12.0,  12.0,    0.0,     "units:db", false },
        { "HighMidQ",     0.7,    5.0,     1.99989, nullptr,    false },
        { "HighFreq",     2500.0, 25000.0, 13750.0, "units:hz", false },
        { "HighGain",     -12.0,  12.0,    0.0,     "units:db", false },
        { "Outgain",      -12.0,  12.0,    0.0,     "units:db", false },
        { "Bypass",       0.0,    1.0,     0.0,     nullptr,    true  },
        { "LMF_In",       0.0,    1.0,     1.0,     nullptr,    true  },
        { "MF_In",        0.0,    1.0,     1.0,     nullptr,    true  },
        { "HMF_In",       0.0,    1.0,     1.0,     nullptr,    true  },
        { "LPHP_In",      0.0,    1.0,     0.0,     nullptr,    true  },
        { "Lowcut_In",    0.0,    1.0,     1.0,     nullptr,    true  },
        { "LF_In",        0.0,    1.0,     1.0,     nullptr,    true  },
        { "Highcut_In",   0.0,    1.0,     1.0,     nullptr,    true  },
        { "HF_In",        0.0,    1.0,     1.0,     nullptr,    true  },
        { "HighpassFreq", 10.0,   200.0,   20.8,    "units:hz", false },
        { "LowpassFreq",  5000.0, 22000.0, 22000.0, "units:hz", false },
    };
}

// The bundle's own description, as every LV2 host reads it through lilv.
TEST (Lv2Values, TheBundleDeclaresPhysicalRangesUnitsAndToggles)
{
    const auto ttl = lv2Bundle.getChildFile ("dsp.ttl").loadFileAsString();
    ASSERT_TRUE (ttl.isNotEmpty());
    ASSERT_EQ (std::size (declared), (size_t) ParameterTable::numParameters);

    for (const auto& d : declared)
    {
        SCOPED_TRACE (d.name);
        const auto about = statementsAbout (ttl, d.name);
        const auto tolerance = 1.0e-4 * std::max (1.0, std::abs (d.maximum));

        EXPECT_TRUE (about.contains ("a lv2:Parameter")) << about;
        EXPECT_NEAR (numberAfter (about, "lv2:minimum "), d.minimum, tolerance) << about;
        EXPECT_NEAR (numberAfter (about, "lv2:maximum "), d.maximum, tolerance) << about;
        EXPECT_NEAR (numberAfter (about, "lv2:default "), d.defaultValue, tolerance) << about;
        EXPECT_EQ (about.contains ("lv2:toggled"), d.toggle) << about;
        EXPECT_TRUE (about.contains (d.toggle ? "rdfs:range atom:Bool" : "rdfs:range atom:Float")) << about;
        EXPECT_FALSE (about.contains (d.toggle ? "rdfs:range atom:Float" : "rdfs:range atom:Bool")) << about;
        EXPECT_EQ (about.contains ("units:unit"), d.unit != nullptr) << about;

        if (d.unit != nullptr)
            EXPECT_TRUE (about.contains (juce::String ("units:unit ") + d.unit)) << about;
    }
}

// The same through a host: the framework's LV2 hosting reads the bundle with
// lilv and shows physical values; a host-set value goes through the
// plug-in's conversion and back.
TEST (Lv2Values, AHostShowsPhysicalValuesAndTogglesAsButtons)
{
    const auto plugin = loadBundle (lv2Bundle);
    ASSERT_NE (plugin, nullptr);
    runBlock (*plugin);

    for (const auto& d : declared)
    {
        SCOPED_TRACE (d.name);
        auto* p = parameterNamed (*plugin, d.name);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->isBoolean(), d.toggle);
        EXPECT_EQ (p->isDiscrete(), d.toggle);

        if (d.toggle)
            EXPECT_EQ (p->getNumSteps(), 2);
    }

    expectShown (*plugin, { { "MidFreq", 1415.0 }, { "HighMidFreq", 8900.0 }, { "LowpassFreq", 22000.0 },
                            { "LowGain", 0.0 }, { "LowFreq", 80.004 } });

    parameterNamed (*plugin, "HighFreq")->setValueNotifyingHost (0.2f);
    parameterNamed (*plugin, "LowMidGain")->setValueNotifyingHost (1.0f);
    runBlock (*plugin);

    expectShown (*plugin, { { "HighFreq", 7000.0 }, { "LowMidGain", 12.0 } });
}

// Switches are two-state in both formats (VST3: a step count of 1), knobs
// stay continuous. VST3 keeps the normalised values and the plug-in's texts.
TEST (HostValues, SwitchesHaveTwoStatesInBothFormats)
{
    for (const auto& bundle : { vst3Bundle, lv2Bundle })
    {
        SCOPED_TRACE (bundle.getFileName());
        const auto plugin = loadBundle (bundle);
        ASSERT_NE (plugin, nullptr);

        for (int i = 0; i < ParameterTable::numParameters; ++i)
        {
            SCOPED_TRACE (ParameterTable::entries[i].name);
            auto* p = parameterNamed (*plugin, ParameterTable::entries[i].name);
            ASSERT_NE (p, nullptr);

            if (ParameterTable::isKnob (i))
            {
                EXPECT_FALSE (p->isDiscrete());
            }
            else
            {
                EXPECT_TRUE (p->isDiscrete());
                EXPECT_EQ (p->getNumSteps(), 2);
            }
        }

        if (bundle == vst3Bundle)
        {
            auto* lfIn = parameterNamed (*plugin, "LF_In");
            EXPECT_EQ (lfIn->getText (1.0f, 100), "1.0");
            EXPECT_EQ (lfIn->getText (0.0f, 100), "0.0");
            EXPECT_EQ (parameterNamed (*plugin, "MidFreq")->getText (0.5f, 100), "1415.0 Hz");
        }
    }
}

// An LV2 host learns the plug-in's values from the plug-in alone: it reports
// every one after it is loaded, and the host then shows what the plug-in
// holds after a restored state, a program change and a preset.
TEST (Lv2Values, EveryValueIsReportedAfterLoading)
{
    const auto plugin = loadBundle (lv2Bundle);
    ASSERT_NE (plugin, nullptr);

    struct Counter  : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int index, float) override   { ++reports[index]; }
        void parameterGestureChanged (int, bool) override {}
        std::map<int, int> reports;
    } counter;

    for (auto* p : plugin->getParameters())
        p->addListener (&counter);

    runBlock (*plugin);

    for (const auto& entry : ParameterTable::entries)
        EXPECT_EQ (counter.reports[parameterNamed (*plugin, entry.name)->getParameterIndex()], 1) << entry.name;

    // Once reported, a value is not reported again until it changes.
    runBlock (*plugin);

    for (const auto& entry : ParameterTable::entries)
        EXPECT_EQ (counter.reports[parameterNamed (*plugin, entry.name)->getParameterIndex()], 1) << entry.name;

    for (auto* p : plugin->getParameters())
        p->removeListener (&counter);
}

TEST (Lv2Values, AHostShowsTheValuesOfARestoredState)
{
    juce::MemoryBlock state;

    {
        const auto original = loadBundle (lv2Bundle);
        ASSERT_NE (original, nullptr);
        parameterNamed (*original, "MidFreq")->setValueNotifyingHost (0.2f);
        parameterNamed (*original, "LowGain")->setValueNotifyingHost (1.0f);
        parameterNamed (*original, "Bypass")->setValueNotifyingHost (1.0f);
        runBlock (*original);
        original->getStateInformation (state);
        original->releaseResources();
    }

    const auto restored = loadBundle (lv2Bundle);
    ASSERT_NE (restored, nullptr);
    runBlock (*restored);
    restored->setStateInformation (state.getData(), (int) state.getSize());
    runBlock (*restored);

    expectShown (*restored, { { "MidFreq", 764.0 }, { "LowGain", 12.0 }, { "Bypass", 1.0 }, { "MidGain", 0.0 } });
}

namespace
{
    /** The names of the host's programs (LV2: the bundle's presets) in the
        host's order. */
    juce::StringArray programNames (juce::AudioPluginInstance& plugin)
    {
        juce::StringArray names;

        for (int i = 0; i < plugin.getNumPrograms(); ++i)
            names.add (plugin.getProgramName (i));

        return names;
    }
}

// The factory presets under their names and the ten program slots, numbered
// so that they come in their natural order both where a host sorts presets by
// label and in Ardour, which lists them in the order of their URIs. (lilv
// hands them over in no order of its own: this host and jalv list them so.)
TEST (Lv2Values, PresetsAreListedByNameAndProgramsInTheirNaturalOrder)
{
    const auto plugin = loadBundle (lv2Bundle);
    ASSERT_NE (plugin, nullptr);
    auto names = programNames (*plugin);

    for (const auto* factory : { "Vocal Presence", "Tight Kick", "Low-Mid Clean-Up", "Air on Top", "Warm Bass",
                                 "Telephone", "De-Harsh", "Snare Crack", "Acoustic Sparkle", "Mix Bus Smile",
                                 "Punch and Air" })
        EXPECT_TRUE (names.contains (factory)) << factory << " in " << names.joinIntoString (", ");

    EXPECT_EQ (names.size(), 21);

    names.sort (true);
    juce::StringArray programs;

    for (const auto& name : names)
        if (name.startsWith ("Program "))
            programs.add (name);

    EXPECT_EQ (programs.joinIntoString (", "), "Program 01, Program 02, Program 03, Program 04, Program 05, "
                                               "Program 06, Program 07, Program 08, Program 09, Program 10");

    // By URI, as the bundle's manifest declares them: the order of the labels.
    std::map<juce::String, juce::String> labelByUri;
    const auto manifest = lv2Bundle.getChildFile ("manifest.ttl").loadFileAsString();

    for (const auto& block : juce::StringArray::fromTokens (manifest.replace ("\n\n", "\x01"), "\x01", ""))
        if (block.contains ("a pset:Preset"))
            labelByUri[block.fromFirstOccurrenceOf ("<", false, false).upToFirstOccurrenceOf (">", false, false)]
                = block.fromFirstOccurrenceOf ("rdfs:label \"", false, false).upToFirstOccurrenceOf ("\"", false, false);

    juce::StringArray byUri;

    for (const auto& [uri, label] : labelByUri)
        byUri.add (label);

    EXPECT_EQ (byUri.joinIntoString (", "), names.joinIntoString (", "));
}

TEST (Lv2Values, AHostShowsTheValuesOfAPresetAndOfAnotherProgram)
{
    const auto plugin = loadBundle (lv2Bundle);
    ASSERT_NE (plugin, nullptr);
    runBlock (*plugin);
    const auto names = programNames (*plugin);

    // A factory preset: its settings in the host's units, the rest at the defaults.
    plugin->setCurrentProgram (names.indexOf ("Tight Kick"));
    runBlock (*plugin);

    expectShown (*plugin, { { "LowFreq", 60.0 }, { "LowGain", 4.0 }, { "LowMidFreq", 350.0 }, { "LowMidGain", -6.0 },
                            { "LowMidQ", 2.5 }, { "HighMidFreq", 3500.0 }, { "HighMidGain", 3.0 }, { "HighMidQ", 2.0 },
                            { "HighpassFreq", 30.0 }, { "LPHP_In", 1.0 }, { "Highcut_In", 0.0 }, { "Lowcut_In", 1.0 },
                            { "MidGain", 0.0 }, { "MidFreq", 1415.0 } });

    // The preset went into the current program (the first); another program
    // has the defaults, and the first one comes back with the preset's values.
    plugin->setCurrentProgram (names.indexOf ("Program 02"));
    runBlock (*plugin);
    expectShown (*plugin, { { "LowFreq", 80.004 }, { "LPHP_In", 0.0 } });

    plugin->setCurrentProgram (names.indexOf ("Program 01"));
    runBlock (*plugin);
    expectShown (*plugin, { { "LowFreq", 60.0 }, { "LowMidGain", -6.0 } });
}

// A click on the panel, made through the X server on the plug-in's own LV2
// UI window, reaches the LV2 host's control: the wrapper reports the new
// value at the end of the next run.
TEST (Lv2Values, APanelClickReachesTheHostsControl)
{
    FakeInput input;
    ASSERT_TRUE (input.isAvailable()) << "the test display has no XTest extension";

    const auto plugin = loadBundle (lv2Bundle);
    ASSERT_NE (plugin, nullptr);
    runBlock (*plugin);
    ASSERT_EQ (shown (*plugin, "LF_In"), 1.0);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->setTopLeftPosition (40, 40);
    editor->addToDesktop (0);
    editor->setVisible (true);
    editor->toFront (false);

    const auto& lfIn = *PanelLayout::controlFor (ParameterTable::lfIn);
    const auto origin = editor->getScreenPosition();
    const int x = origin.x + lfIn.x + lfIn.w / 2, y = origin.y + lfIn.y + lfIn.h / 2;
    ASSERT_TRUE (waitForPluginWindowAt (input, *editor, x, y));
    input.click (x, y);

    // The value reaches the host at the end of a run after the click.
    EXPECT_TRUE (TestSupport::waitFor ("LF_In off at the host's control", [&]
    {
        runBlock (*plugin);
        return shown (*plugin, "LF_In") == 0.0;
    }));

    editor.reset();
    TestSupport::runPendingMessages();
}
