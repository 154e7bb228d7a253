// lumarin-lv2-bundle BUNDLE: completes the LV2 bundle that the framework's
// helper has just written (the build runs it after the helper, on every link
// of the LV2 plug-in).
//
// - dsp.ttl gets each parameter's unit (the helper writes ranges but no
//   units), from the parameter table, its whole numbers as decimals and
//   its switches as booleans.
// - manifest.ttl lists the factory presets, each with the saved state the
//   plug-in itself writes for it (values from the same table as the VST3
//   preset files), and the program slots numbered so that they keep their
//   natural order: Ardour lists presets in the order of their URIs, other
//   hosts sort them by label, and the helper's "preset10" and "Program 10"
//   come before 2 in both. Each URI is made from its label, so both orders
//   agree.
//
// Running it twice gives the same files: it replaces what it wrote before.

#include "preset/FactoryPresets.h"
#include "preset/Lv2Preset.h"
#include <processor/OstrelEqAudioProcessor.h>
#include <dsp/ParameterTable.h>
#include <processor/ParameterText.h>
#include <processor/SavedState.h>

#include <iostream>
#include <regex>

namespace
{
    const juce::String pluginUri (JucePlugin_LV2URI);

    // The state key the framework's LV2 wrapper restores a program index
    // from (the saved state's key is Lv2Preset::stateKey).
    const juce::String programKey = pluginUri + ":Program";

    const juce::String unitsMarker = "# Units of the parameters (added by the build from the parameter table).\n";

    const char* lv2Unit (ParameterTable::Unit unit)
    {
        using ParameterTable::Unit;

        switch (unit)
        {
            case Unit::decibel:    return "units:db";
            case Unit::hertz:
            case Unit::kilohertz:  return "units:hz";   // the physical range is in hertz
            case Unit::none:       break;
        }

        return nullptr;
    }

    using Lv2Preset::slug;

    juce::String presetBlock (const juce::String& uri, const juce::String& label, const juce::String& state)
    {
        return Lv2Preset::presetStatement ("<" + uri + ">", pluginUri, label, state);
    }

    /** The plug-in's saved state with a factory preset's settings: applied to
        the defaults as the command line applies them, each value read in
        its parameter's own unit by the plug-in's text reader. The program
        index is left out, so loading the preset changes the values of the
        program that is current and not which one is. */
    juce::String factoryPresetState (const FactoryPresets::Preset& preset)
    {
        OstrelEqAudioProcessor processor;

        for (const auto& token : juce::StringArray::fromTokens (preset.settings, " ", ""))
        {
            const auto name = token.upToFirstOccurrenceOf ("=", false, false);
            const auto index = ParameterTable::indexOf (name.toRawUTF8());
            const auto value = parameterValueFromText (index, token.fromFirstOccurrenceOf ("=", false, false));

            if (index < 0 || ! value.has_value())
                throw std::runtime_error (("factory preset \"" + juce::String (preset.name) + "\": bad setting " + token).toStdString());

            processor.getParameters()[index]->setValue (juce::jlimit (0.0f, 1.0f, (float) *value));
        }

        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
        xml->removeAttribute (SavedState::programAttribute);

        blob.reset();
        juce::AudioProcessor::copyXmlToBinary (*xml, blob);
        return Lv2Preset::stateProperty (pluginUri, blob);
    }

    /** The helper writes a whole number bare ("lv2:maximum 2500"), which
        Turtle reads as an integer; the parameters are floats, and lilv
        tells a host that asks (lilv_node_is_float) that such a value is
        not one. Each becomes a decimal ("2500.0"). */
    std::string wholeNumbersAsDecimals (const std::string& ttl)
    {
        static const std::regex bareWholeNumber ("(\\t(lv2:default|lv2:minimum|lv2:maximum|rdf:value) -?[0-9]+)(?=[\\s;])");
        return std::regex_replace (ttl, bareWholeNumber, "$1.0");
    }

    /** The helper declares every parameter a float, a switch too (with the
        toggle and enumeration properties). LV2 hosts draw a check box, and
        automate in steps, only for a boolean property (rdfs:range atom:Bool):
        jalv and Ardour take the toggle from the type alone. The wrapper reads
        a boolean a host sends as 0 or 1. */
    juce::String switchesAsBooleans (juce::String ttl)
    {
        for (int i = 0; i < ParameterTable::numParameters; ++i)
        {
            if (ParameterTable::isKnob (i))
                continue;

            const auto start = ttl.indexOf ("\nplug:" + juce::String (ParameterTable::entries[i].name) + "\n");
            const auto end = ttl.indexOf (start, " .\n");

            if (start < 0 || end < 0)
                throw std::runtime_error (std::string ("no declaration of ") + ParameterTable::entries[i].name);

            ttl = ttl.substring (0, start)
                + ttl.substring (start, end).replace ("rdfs:range atom:Float", "rdfs:range atom:Bool")
                + ttl.substring (end);
        }

        return ttl;
    }

    void completeDspTtl (const juce::File& file)
    {
        auto text = switchesAsBooleans (juce::String (wholeNumbersAsDecimals (file.loadFileAsString().upToFirstOccurrenceOf (unitsMarker, false, false).toStdString())));
        text << unitsMarker;

        for (int i = 0; i < ParameterTable::numParameters; ++i)
            if (const auto* unit = lv2Unit (ParameterTable::entries[i].mapping.unit))
                text << "plug:" << ParameterTable::entries[i].name << " units:unit " << unit << " .\n";

        if (! file.replaceWithText (text, false, false, "\n"))
            throw std::runtime_error (("cannot write " + file.getFullPathName()).toStdString());
    }

    void completeManifest (const juce::File& file)
    {
        // The helper's manifest: blocks separated by blank lines. Its presets
        // (and ours from an earlier run) go; the plug-in and its UI stay.
        juce::StringArray blocks;

        for (const auto& block : juce::StringArray::fromTokens (file.loadFileAsString().replace ("\n\n", "\x01"), "\x01", ""))
            if (block.trim().isNotEmpty() && ! block.contains ("a pset:Preset"))
                blocks.add (block.trimEnd() + "\n");

        for (const auto& preset : FactoryPresets::table)
            blocks.add (presetBlock (pluginUri + ":preset:" + slug (preset.name), preset.name, factoryPresetState (preset)));

        OstrelEqAudioProcessor processor;

        for (int i = 0; i < processor.getNumPrograms(); ++i)
        {
            // "Program 1" … "Program 10" become "Program 01" … "Program 10".
            const auto name = processor.getProgramName (i);
            const auto number = juce::String (i + 1).paddedLeft ('0', 2);
            const auto label = name.endsWith (juce::String (i + 1)) ? name.dropLastCharacters (juce::String (i + 1).length()) + number
                                                                    : name;
            blocks.add (presetBlock (pluginUri + ":preset:" + slug (label), label,
                                     "<" + programKey + "> \"" + juce::String (i) + "\"^^xsd:int ;"));
        }

        if (! file.replaceWithText (blocks.joinIntoString ("\n"), false, false, "\n"))
            throw std::runtime_error (("cannot write " + file.getFullPathName()).toStdString());
    }
}

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: lumarin-lv2-bundle BUNDLE\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI framework;
    const juce::File bundle (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    try
    {
        completeDspTtl (bundle.getChildFile ("dsp.ttl"));
        completeManifest (bundle.getChildFile ("manifest.ttl"));
    }
    catch (const std::exception& e)
    {
        std::cerr << "lumarin-lv2-bundle: " << e.what() << "\n";
        return 1;
    }

    return 0;
}
