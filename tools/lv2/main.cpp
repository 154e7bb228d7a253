// lumarin-lv2-bundle BUNDLE: completes the LV2 bundle that the framework's
// helper has just written (the build runs it after the helper, on every link
// of the LV2 plug-in).
//
// - dsp.ttl classes the plug-in as a parametric equaliser, and gets each
//   parameter's unit on its control port (the helper writes ranges but no
//   units), from the parameter table.
// - manifest.ttl lists the factory presets, each with its values for the
//   control ports and the saved state the plug-in itself writes for it
//   (values from the same table as the VST3 preset files): a host restores
//   the state, then sets the ports, and both give the same values. The
//   program slots follow, numbered so that they keep their
//   natural order: Ardour lists presets in the order of their URIs, other
//   hosts sort them by label, and the helper's "preset10" comes before 2.
//   Each URI is made from its label (the slots' names are numbered with two
//   digits, ProgramBank::defaultName), so both orders agree.
//
// Running it twice gives the same files: it replaces what it wrote before.

#include "preset/FactoryPresets.h"
#include "preset/Lv2Preset.h"
#include <processor/OstrelEqAudioProcessor.h>
#include <dsp/ParameterTable.h>
#include <processor/ParameterText.h>
#include <processor/SavedState.h>

#include <iostream>

namespace
{
    const juce::String pluginUri (JucePlugin_LV2URI);

    // The state key the framework's LV2 wrapper restores a program index
    // from (the saved state's key is Lv2Preset::stateKey).
    const juce::String programKey = pluginUri + ":Program";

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

    juce::String presetBlock (const juce::String& uri, const juce::String& label,
                              const juce::String& state, const juce::String& ports = {})
    {
        return Lv2Preset::presetStatement ("<" + uri + ">", pluginUri, label, state, ports);
    }

    /** The values of the parameters' control ports, through the parameter
        objects as the LV2 wrapper converts them (their physical units). */
    juce::String portValues (juce::AudioProcessor& processor)
    {
        juce::StringArray ports;

        for (auto* parameter : processor.getParameters())
        {
            const auto& ranged = dynamic_cast<const juce::RangedAudioParameter&> (*parameter);
            ports.add (Lv2Preset::portValue (ranged.getParameterID(), ranged.convertFrom0to1 (ranged.getValue())));
        }

        return ports.joinIntoString (" ,\n\t\t");
    }

    struct FactoryPresetValues
    {
        juce::String state, ports;
    };

    /** A factory preset's settings applied to the defaults as the command
        line applies them, each value read in its parameter's own unit by the
        plug-in's text reader: the plug-in's saved state and the control
        ports' values. The program index is left out of the state, so loading
        the preset changes the values of the program that is current and not
        which one is. */
    FactoryPresetValues factoryPresetValues (const FactoryPresets::Preset& preset)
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
        return { Lv2Preset::stateProperty (pluginUri, blob), portValues (processor) };
    }

    /** The helper declares a plain lv2:Plugin; hosts list and filter plug-ins
        by their class. A parametric equaliser's is lv2:ParaEQPlugin, a kind
        of lv2:EQPlugin ("Parametric EQ Plugin" in Ardour's selector, beside
        x42's and LSP's; the VST3 bundle's category is "Fx|EQ"). */
    juce::String classedAsEqualiser (const juce::String& ttl)
    {
        const juce::String plain ("\n\ta lv2:Plugin ;\n"), equaliser ("\n\ta lv2:Plugin, lv2:ParaEQPlugin ;\n");

        if (ttl.contains (equaliser))
            return ttl;

        if (! ttl.contains (plain))
            throw std::runtime_error ("no plug-in declaration in dsp.ttl");

        return ttl.replace (plain, equaliser);
    }

    /** Each parameter's control port gets its unit, after its symbol (the
        ports are blank nodes, so the unit goes inside the port's block). */
    void completeDspTtl (const juce::File& file)
    {
        auto text = classedAsEqualiser (file.loadFileAsString());

        for (int i = 0; i < ParameterTable::numParameters; ++i)
        {
            const auto symbolLine = "\t\tlv2:symbol \"" + juce::String (ParameterTable::entries[i].name) + "\" ;\n";
            const auto at = text.indexOf (symbolLine);

            if (at < 0)
                throw std::runtime_error (std::string ("no control port for ") + ParameterTable::entries[i].name);

            const auto unit = lv2Unit (ParameterTable::entries[i].mapping.unit);
            const auto unitLine = juce::String ("\t\tunits:unit ") + (unit != nullptr ? unit : "") + " ;\n";
            const auto after = at + symbolLine.length();

            // Running again finds the unit in place.
            if (unit != nullptr && ! text.substring (after).startsWith (unitLine))
                text = text.substring (0, after) + unitLine + text.substring (after);
        }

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
        {
            const auto values = factoryPresetValues (preset);
            blocks.add (presetBlock (pluginUri + ":preset:" + slug (preset.name), preset.name, values.state, values.ports));
        }

        OstrelEqAudioProcessor processor;

        for (int i = 0; i < processor.getNumPrograms(); ++i)
        {
            const auto label = processor.getProgramName (i);
            // A program preset only selects the slot: its values are the
            // slot's, which the plug-in then reports to the host's controls.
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
