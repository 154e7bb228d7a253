// What hosts show of the 25 parameters, through the built bundles: the LV2
// control ports with their physical ranges, units and toggles, the two-state
// switches of both formats, the values an LV2 host holds after loading, a
// restored state, a program change and a preset, the LV2 preset list, and a
// panel edit reaching an LV2 host's control.

#include "FakeInput.h"
#include "MessageLoop.h"
#include "WaitFor.h"

#include <PluginHost.h>
#include <dsp/ParameterTable.h>
#include <editor/PanelLayout.h>

#include <gtest/gtest.h>

#include <algorithm>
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

    /** The declaration of the parameter's control port in the bundle's
        dsp.ttl: the port's block, from its opening bracket to its closing
        one. */
    juce::String portDeclaration (const juce::String& ttl, const juce::String& name)
    {
        const auto symbol = ttl.indexOf ("lv2:symbol \"" + name + "\" ;");

        if (symbol < 0)
            return {};

        const auto start = ttl.substring (0, symbol).lastIndexOf ("[\n");
        return ttl.substring (start, ttl.indexOf (symbol, "\t]") + 2);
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

    const Declared* declaration (const char* name)
    {
        for (const auto& d : declared)
            if (juce::String (d.name) == name)
                return &d;

        return nullptr;
    }

    /** What an LV2 host shows for a parameter: the physical value of its
        control port, over the port's declared range. */
    double shown (juce::AudioPluginInstance& plugin, const char* name)
    {
        auto* p = parameterNamed (plugin, name);
        const auto* d = declaration (name);

        if (p == nullptr || d == nullptr)
            return std::nan ("");

        return d->minimum + (double) p->getValue() * (d->maximum - d->minimum);
    }

    /** Several shown values, each within 0.01 % of the expected one. */
    void expectShown (juce::AudioPluginInstance& plugin, const std::map<const char*, double>& expected)
    {
        for (const auto& [name, value] : expected)
            EXPECT_NEAR (shown (plugin, name), value, 1.0e-4 * std::max (1.0, std::abs (value))) << name;
    }
}

// The bundle's own description, as every LV2 host reads it through lilv:
// each parameter an input control port, in parameter order after the
// wrapper's own ports, and no parameter declared a second time as a property
// (a host would list it twice).
TEST (Lv2Values, TheBundleDeclaresEachParameterAControlPortWithItsRangeUnitAndToggle)
{
    const auto ttl = lv2Bundle.getChildFile ("dsp.ttl").loadFileAsString();
    ASSERT_TRUE (ttl.isNotEmpty());
    ASSERT_EQ (std::size (declared), (size_t) ParameterTable::numParameters);

    // Two audio inputs, two outputs, the event ports, latency, free-wheeling
    // and enabled come first.
    constexpr int firstParameterPort = 9;

    for (int i = 0; i < ParameterTable::numParameters; ++i)
    {
        const auto& d = declared[i];
        SCOPED_TRACE (d.name);
        ASSERT_STREQ (d.name, ParameterTable::entries[i].name);
        const auto port = portDeclaration (ttl, d.name);
        const auto tolerance = 1.0e-4 * std::max (1.0, std::abs (d.maximum));

        EXPECT_TRUE (port.contains ("a lv2:InputPort , lv2:ControlPort ;")) << port;
        EXPECT_EQ ((int) numberAfter (port, "lv2:index "), firstParameterPort + i) << port;
        EXPECT_TRUE (port.contains ("lv2:name \"" + juce::String (d.name) + "\"")) << port;
        EXPECT_NEAR (numberAfter (port, "lv2:minimum "), d.minimum, tolerance) << port;
        EXPECT_NEAR (numberAfter (port, "lv2:maximum "), d.maximum, tolerance) << port;
        EXPECT_NEAR (numberAfter (port, "lv2:default "), d.defaultValue, tolerance) << port;
        EXPECT_EQ (port.contains ("lv2:toggled"), d.toggle) << port;
        EXPECT_EQ (port.contains ("units:unit"), d.unit != nullptr) << port;

        if (d.unit != nullptr)
            EXPECT_TRUE (port.contains (juce::String ("units:unit ") + d.unit)) << port;
    }

    EXPECT_FALSE (ttl.contains ("patch:writable"));
    EXPECT_FALSE (ttl.contains ("patch:readable"));
    EXPECT_FALSE (ttl.contains ("a lv2:Parameter"));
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

namespace
{
    /** Counts what a host hears from the plug-in about its parameters. */
    struct HostListener  : juce::AudioProcessorParameter::Listener
    {
        explicit HostListener (juce::AudioPluginInstance& p) : plugin (p)
        {
            for (auto* parameter : plugin.getParameters())
                parameter->addListener (this);
        }

        ~HostListener() override
        {
            for (auto* parameter : plugin.getParameters())
                parameter->removeListener (this);
        }

        void parameterValueChanged (int index, float) override         { ++values[index]; }
        void parameterGestureChanged (int index, bool starting) override { ++(starting ? begins : ends)[index]; }

        juce::AudioPluginInstance& plugin;
        std::map<int, int> values, begins, ends;
    };
}

// The host's ports start at the declared defaults, which are the plug-in's
// own values: the plug-in has nothing to report, and the host's controls show
// its values from the start.
TEST (Lv2Values, TheHostsControlsStartAtThePlugInsValues)
{
    const auto plugin = loadBundle (lv2Bundle);
    ASSERT_NE (plugin, nullptr);
    const HostListener heard (*plugin);

    runBlock (*plugin);
    runBlock (*plugin);

    EXPECT_TRUE (heard.values.empty());

    for (const auto& d : declared)
        EXPECT_NEAR (shown (*plugin, d.name), d.defaultValue, 1.0e-4 * std::max (1.0, std::abs (d.maximum))) << d.name;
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
    /** The values the plug-in holds (0..1, by name), read from the LV2
        host's saved state: the plug-in's own saved state is in it, as the
        framework's base64 text of the state property. */
    std::map<juce::String, double> heldValues (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock hostState;
        plugin.getStateInformation (hostState);
        const auto text = hostState.toString().fromFirstOccurrenceOf ("StateString>", false, false)
                                              .fromFirstOccurrenceOf ("\"", false, false)
                                              .upToFirstOccurrenceOf ("\"", false, false);
        juce::MemoryBlock blob;
        std::map<juce::String, double> values;

        if (! blob.fromBase64Encoding (text))
            return values;

        if (const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize()))
            for (const auto& entry : ParameterTable::entries)
                if (xml->hasAttribute (entry.name))
                    values[entry.name] = xml->getDoubleAttribute (entry.name);

        return values;
    }
}

// A session saved with 1.2.7, when the parameters were properties, stores
// the plug-in's state and no port values. Restored into a new instance, whose
// ports the host leaves at their defaults, the state keeps its exact values:
// the ports never overwrite it. The host's controls learn them from the
// plug-in: here through its UI (Ardour also without it; tests/daw checks that).
TEST (Lv2Values, AStateSavedWhileTheParametersWereProperties)
{
    // The plug-in's state in the compatibility corpus's Ardour session of
    // 1.2.7, and the values that release recorded for it. The state's
    // subject is its file (<>), which read as a string needs a name.
    const juce::File corpus (LUMARIN_SOURCE_DIR "/tests/compat/1.2.7/sessions");
    const auto state = corpus.getChildFile ("LV2/plugins/191/state2/state.ttl").loadFileAsString()
                           .replace ("\n<>\n", "\n<urn:lumarin-test:state>\n");
    ASSERT_TRUE (state.contains ("StateString")) << state;
    ASSERT_FALSE (state.contains ("lv2:port"));

    std::map<juce::String, double> recorded;

    for (const auto& line : juce::StringArray::fromLines (corpus.getChildFile ("LV2.values").loadFileAsString()))
        if (line.startsWith ("state "))
            for (const auto& setting : juce::StringArray::fromTokens (line.fromFirstOccurrenceOf ("state ", false, false), " ", ""))
                if (ParameterTable::indexOf (setting.upToFirstOccurrenceOf ("=", false, false).toRawUTF8()) >= 0)
                    recorded[setting.upToFirstOccurrenceOf ("=", false, false)] = setting.fromFirstOccurrenceOf ("=", false, false).getDoubleValue();

    ASSERT_EQ (recorded.size(), (size_t) ParameterTable::numParameters);

    const auto plugin = loadBundle (lv2Bundle);
    ASSERT_NE (plugin, nullptr);
    runBlock (*plugin);
    plugin->setStateInformation (state.toRawUTF8(), (int) state.getNumBytesAsUTF8());

    for (int i = 0; i < 3; ++i)
        runBlock (*plugin);

    EXPECT_EQ (heldValues (*plugin), recorded);

    // The host's ports are still at their defaults (MidGain's is 0 dB, the
    // state's -6 dB); with the UI open the plug-in's values reach them.
    EXPECT_NEAR (shown (*plugin, "MidGain"), 0.0, 1.0e-4);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    std::map<const char*, double> shownRecorded;

    for (const auto& d : declared)
        shownRecorded[d.name] = d.minimum + recorded.at (d.name) * (d.maximum - d.minimum);

    const auto* midGain = declaration ("MidGain");
    const auto midGainShown = midGain->minimum + recorded.at ("MidGain") * (midGain->maximum - midGain->minimum);

    EXPECT_TRUE (TestSupport::waitFor ("the state's values at the host's controls", [&]
    {
        runBlock (*plugin);
        return std::abs (shown (*plugin, "MidGain") - midGainShown) <= 1.0e-4;
    }));

    expectShown (*plugin, shownRecorded);

    // The host now holds them in its ports: the plug-in's exact values stay.
    runBlock (*plugin);
    runBlock (*plugin);
    EXPECT_EQ (heldValues (*plugin), recorded);

    editor.reset();
    TestSupport::runPendingMessages();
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

// A factory preset restores its values through the ports (and the same
// values through the plug-in's state). A program is the plug-in's own
// change: without its UI the host keeps its ports, and the plug-in keeps the
// program's values rather than taking the host's stale ones back; with the
// UI open, the UI reports the program's values through the host's write
// function.
TEST (Lv2Values, AHostShowsTheValuesOfAPresetAndOfAnotherProgram)
{
    const auto plugin = loadBundle (lv2Bundle);
    ASSERT_NE (plugin, nullptr);
    runBlock (*plugin);
    const auto names = programNames (*plugin);

    // A factory preset: its settings in the host's units, the rest at the defaults.
    plugin->setCurrentProgram (names.indexOf ("Tight Kick"));
    runBlock (*plugin);

    const std::map<const char*, double> tightKick { { "LowFreq", 60.0 }, { "LowGain", 4.0 }, { "LowMidFreq", 350.0 },
                                                    { "LowMidGain", -6.0 }, { "LowMidQ", 2.5 }, { "HighMidFreq", 3500.0 },
                                                    { "HighMidGain", 3.0 }, { "HighMidQ", 2.0 }, { "HighpassFreq", 30.0 },
                                                    { "LPHP_In", 1.0 }, { "Highcut_In", 0.0 }, { "Lowcut_In", 1.0 },
                                                    { "MidGain", 0.0 }, { "MidFreq", 1415.0 } };
    expectShown (*plugin, tightKick);

    // The preset went into the current program (the first); the second has
    // the defaults. Without the UI the host's controls stay where they were.
    plugin->setCurrentProgram (names.indexOf ("Program 02"));

    for (int i = 0; i < 3; ++i)
        runBlock (*plugin);

    expectShown (*plugin, tightKick);

    // With the UI open, the plug-in's own changes reach the host's controls.
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    const auto showsWithin = [&] (const std::map<const char*, double>& expected)
    {
        EXPECT_TRUE (TestSupport::waitFor ("the program's values at the host's controls", [&]
        {
            runBlock (*plugin);
            return std::all_of (expected.begin(), expected.end(), [&] (const auto& e)
                                { return std::abs (shown (*plugin, e.first) - e.second) <= 1.0e-4 * std::max (1.0, std::abs (e.second)); });
        }));

        expectShown (*plugin, expected);
    };

    plugin->setCurrentProgram (names.indexOf ("Program 01"));
    showsWithin (tightKick);

    plugin->setCurrentProgram (names.indexOf ("Program 02"));
    showsWithin ({ { "LowFreq", 80.004 }, { "LowGain", 0.0 }, { "LPHP_In", 0.0 }, { "HighpassFreq", 20.8 } });

    editor.reset();
    TestSupport::runPendingMessages();
}

// A click on the panel, made through the X server on the plug-in's own LV2
// UI window, reaches the LV2 host's control through the UI's write function,
// inside a touch of the control (the host's gesture), so a host records it
// as automation.
TEST (Lv2Values, APanelClickReachesTheHostsControl)
{
    FakeInput input;
    ASSERT_TRUE (input.isAvailable()) << "the test display has no XTest extension";

    const auto plugin = loadBundle (lv2Bundle);
    ASSERT_NE (plugin, nullptr);
    runBlock (*plugin);
    ASSERT_EQ (shown (*plugin, "LF_In"), 1.0);

    const HostListener heard (*plugin);
    const auto lfInIndex = parameterNamed (*plugin, "LF_In")->getParameterIndex();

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

    // The UI reports the value (and the touch around it) through the host's
    // write function; the host's control takes it at its next run.
    EXPECT_TRUE (TestSupport::waitFor ("LF_In off at the host's control", [&]
    {
        runBlock (*plugin);
        return shown (*plugin, "LF_In") == 0.0;
    }));

    EXPECT_EQ (heard.begins.count (lfInIndex) ? heard.begins.at (lfInIndex) : 0, 1);
    EXPECT_EQ (heard.ends.count (lfInIndex) ? heard.ends.at (lfInIndex) : 0, 1);

    // The host's port now holds the panel's value: more runs change nothing.
    runBlock (*plugin);
    runBlock (*plugin);
    EXPECT_EQ (shown (*plugin, "LF_In"), 0.0);

    editor.reset();
    TestSupport::runPendingMessages();
}
