/*
 * Hosts the located plug-in with any --set or --preset setting applied, then prints what a host
 * would see: the scanned identity, the bus layouts, latency, tail and MIDI input, a table of every
 * parameter, and the program list. Framework::start runs before the plug-in is located or hosted,
 * the same order the other commands keep.
 */
#include "commands/InfoCommand.h"

#include "plugin/Framework.h"
#include "plugin/HostedPlugin.h"
#include "plugin/PluginLocator.h"
#include "preset/ParameterAssignment.h"
#include "preset/Setting.h"

#include <PluginHost.h>

#include <iostream>

namespace
{
    // Joins each bus of one direction as its name followed by its default layout's description,
    // separated by commas; a null bus is skipped, and a plug-in with no buses in that direction
    // gives an empty string.
    juce::String buses (juce::AudioProcessor& p, bool isInput)
    {
        juce::StringArray parts;

        for (int i = 0; i < p.getBusCount (isInput); ++i)
            if (auto* bus = p.getBus (isInput, i))
                parts.add (bus->getName() + " (" + bus->getDefaultLayout().getDescription() + ")");

        return parts.joinIntoString (", ");
    }

    void run (const CommonOptions& common)
    {
        Framework::start();
        const auto place = PluginLocator::find (common.plugin);
        const auto& bundle = place.bundle;
        const Setting setting (common.sets, common.preset);
        HostedPlugin plugin (bundle, 48000.0, 2);
        setting.applyTo (plugin);

        auto& instance = plugin.instance();
        const auto found = PluginHost::scan (bundle);
        // The identity comes from the first description the bundle scan returns, while buses,
        // latency and programs come from the hosted instance.
        const auto& d = *found[0];

        std::cout << d.name << " " << d.version << " by " << d.manufacturerName << " (" << d.pluginFormatName << ", "
                  << d.category << ")\n"
                  << "Bundle:   " << bundle.getFullPathName() << " (" << place.why << ")\n"
                  << "Inputs:   " << buses (instance, true) << "\n"
                  << "Outputs:  " << buses (instance, false) << "\n"
                  << "Latency:  " << instance.getLatencySamples() << " samples, tail " << instance.getTailLengthSeconds() << " s, "
                  << (instance.acceptsMidi() ? "MIDI in" : "no MIDI") << "\n\n";

        std::cout << "Parameters (" << plugin.parameters().size() << "), set with --set NAME=VALUE:\n"
                  << "  " << juce::String ("name").paddedRight (' ', 14) << juce::String ("range").paddedRight (' ', 24)
                  << juce::String ("default").paddedRight (' ', 20) << "now\n";

        for (auto* p : plugin.parameters())
        {
            // Switches print as off/on; other parameters show the texts at their normalised ends,
            // 0 and 1, so the range reads in the parameter's own unit.
            const auto range = isSwitch (*p) ? juce::String ("off/on")
                                             : p->getText (0.0f, 100) + " .. " + p->getText (1.0f, 100);
            // The default appears twice: as the parameter's text, and as its normalised value to
            // four decimals with an n suffix, the same form the match command hands to
            // Setting::fromText.
            const auto def = p->getText (p->getDefaultValue(), 100) + " (" + juce::String (p->getDefaultValue(), 4) + "n)";

            std::cout << "  " << p->getName (100).paddedRight (' ', 14) << range.paddedRight (' ', 24)
                      << def.paddedRight (' ', 20) << p->getCurrentValueAsText() << "\n";
        }

        std::cout << "\nPrograms (" << instance.getNumPrograms() << "), current " << instance.getCurrentProgram() << ":";

        for (int i = 0; i < instance.getNumPrograms(); ++i)
        {
            const auto name = instance.getProgramName (i);
            // A program with an empty name prints as (unnamed), so every program still takes one
            // word in the list.
            std::cout << " " << (name.isEmpty() ? "(unnamed)" : name);
        }

        std::cout << std::endl;
    }
}

void addInfoCommand (CLI::App& app, CommonOptions& common)
{
    auto* command = app.add_subcommand ("info", "Show what a host sees of the plug-in: identity, buses, parameters, programs");
    common.addSettingOptions (*command);
    command->callback ([&common] { run (common); });
}
