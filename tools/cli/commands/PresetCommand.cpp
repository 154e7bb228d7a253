/*
 * Implements preset save, show and list. save writes either one setting, built from --set and
 * --preset, or every factory preset into a folder; both paths go through savePreset, which hands
 * the hosted plug-in's state to an AtomicOutput and commits it at once. show reads a preset file
 * into a hosted instance and prints every parameter, marking those off their default. list prints
 * the factory table as text.
 */
#include "commands/PresetCommand.h"

#include "plugin/Framework.h"
#include "plugin/HostedPlugin.h"
#include "plugin/PluginLocator.h"
#include "preset/FactoryPresets.h"
#include "preset/ParameterAssignment.h"
#include "preset/PresetFile.h"
#include "preset/Setting.h"
#include "util/AtomicOutput.h"
#include "util/CliError.h"

#include <iostream>

namespace
{

    /** Writes the plug-in's current setting as a .vstpreset file. */
    void savePreset (HostedPlugin& plugin, const juce::File& file, bool force, const juce::Array<juce::File>& inputs)
    {
        // The output is checked against --force and the inputs, filled with the PresetFile::save
        // bytes, and committed before the "wrote" line is printed.
        AtomicOutput out (file, force, inputs);
        out.write (PresetFile::save (plugin));
        out.commit();
        std::cout << "wrote " << file.getFullPathName() << std::endl;
    }

    struct SaveOptions
    {
        std::string file, factoryAll;
    };

    void save (const SaveOptions& o, const CommonOptions& common)
    {
        // Exactly one of FILE and --factory-all must be given; both empty or both given is
        // refused.
        if (o.file.empty() == o.factoryAll.empty())
            throw Cli::usage ("preset save: give either FILE or --factory-all DIR");

        Framework::start();
        const auto bundle = PluginLocator::locate (common.plugin);

        if (! o.factoryAll.empty())
        {
            // Factory presets carry their own settings, so --set or --preset would have no effect
            // and are refused.
            if (! common.sets.empty() || ! common.preset.empty())
                throw Cli::usage ("preset save: --factory-all takes no --set or --preset");

            const auto folder = resolve (o.factoryAll);
            AtomicOutput::createFolder (folder);

            for (const auto& p : FactoryPresets::table)
            {
                // Each factory preset gets a fresh instance, so no value left by the previous
                // preset carries into the next. force is true and inputs is empty, so existing
                // files in DIR are replaced.
                HostedPlugin plugin (bundle, 48000.0, 2);
                Setting::fromText (p.settings, p.name).applyTo (plugin);
                savePreset (plugin, folder.getChildFile (juce::String (p.name) + ".vstpreset"), true, {});
            }

            return;
        }

        // DAWs list only files with the extension: add it, and say so.
        auto file = resolve (o.file);

        if (! file.hasFileExtension (".vstpreset"))
        {
            // The extension is appended, not swapped: "bright" becomes "bright.vstpreset" and
            // "bright.fxp" becomes "bright.fxp.vstpreset".
            file = file.getSiblingFile (file.getFileName() + ".vstpreset");
            std::cout << "(a preset file needs the .vstpreset extension for DAWs to list it: writing "
                      << file.getFileName() << ")" << std::endl;
        }

        const Setting setting (common.sets, common.preset);
        juce::Array<juce::File> inputs;

        // A --preset file joins the inputs that the output check and the write receive.
        if (! common.preset.empty())
            inputs.add (resolve (common.preset));

        // The output name is checked before the plug-in is hosted, so a refused name costs no
        // instance.
        AtomicOutput::check (file, common.force, inputs);
        HostedPlugin plugin (bundle, 48000.0, 2);
        setting.applyTo (plugin);
        savePreset (plugin, file, common.force, inputs);
    }

    void show (const std::string& path, const CommonOptions& common)
    {
        const auto file = resolve (path);
        Framework::start();
        const auto contents = PresetFile::read (file);
        HostedPlugin plugin (PluginLocator::locate (common.plugin), 48000.0, 2);
        PresetFile::load (plugin, contents);
        plugin.settle();

        // kind tells a VST3 preset from the plug-in's saved state; the byte count is the size of
        // the data read from the file.
        std::cout << file.getFileName() << ": "
                  << (contents.kind == PresetFile::Kind::vst3Preset ? "VST3 preset" : "Lumarin saved state")
                  << ", " << contents.data.getSize() << " bytes\n";

        for (auto* p : plugin.parameters())
        {
            // A parameter counts as changed when its normalised value is more than 1e-6 from the
            // default; a switch shows on only at exactly 1.0.
            const bool changed = std::abs (p->getValue() - p->getDefaultValue()) > 1.0e-6f;
            std::cout << "  " << p->getName (100).paddedRight (' ', 14)
                      << (isSwitch (*p) ? juce::String (p->getValue() == 1.0f ? "on" : "off") : p->getCurrentValueAsText()).paddedRight (' ', 12)
                      << juce::String (p->getValue(), 4) << "n" << (changed ? "  *" : "") << "\n";
        }

        std::cout << "(* differs from the default)" << std::endl;
    }

    void list()
    {
        for (const auto& p : FactoryPresets::table)
            std::cout << p.name << ": " << p.does << "\n    " << p.settings << "\n";

        std::cout << std::flush;
    }
}

void addPresetCommand (CLI::App& app, CommonOptions& common)
{
    auto* command = app.add_subcommand ("preset", "Write, read and list presets (VST3 preset files)");
    // require_subcommand (1) makes exactly one of save, show or list mandatory.
    command->require_subcommand (1);

    // The options and the show path live in shared_ptrs that the callbacks hold, because CLI11
    // fills them during parsing, after this function returns.
    auto saveOptions = std::make_shared<SaveOptions>();
    auto* saveCommand = command->add_subcommand ("save", "Write a setting as a .vstpreset file a DAW loads");
    saveCommand->add_option ("file", saveOptions->file, "The preset file to write (FILE.vstpreset; the extension is added when missing)")->type_name ("FILE");
    saveCommand->add_option ("--factory-all", saveOptions->factoryAll, "Write every factory preset into DIR")->type_name ("DIR");
    common.addSettingOptions (*saveCommand);
    common.addForceOption (*saveCommand);
    saveCommand->callback ([saveOptions, &common] { save (*saveOptions, common); });

    auto showPath = std::make_shared<std::string>();
    auto* showCommand = command->add_subcommand ("show", "Show the parameter values a preset file holds");
    showCommand->add_option ("file", *showPath, "A .vstpreset file or the plug-in's saved state")->required()->type_name ("FILE");
    showCommand->callback ([showPath, &common] { show (*showPath, common); });

    auto* listCommand = command->add_subcommand ("list", "List the factory presets and what they do");
    listCommand->callback ([] { list(); });
}
