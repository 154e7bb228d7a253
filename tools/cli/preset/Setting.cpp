/*
 * Builds a Setting from command-line text, meaning a preset path (an existing file or a factory
 * preset name) plus NAME=VALUE assignments, and applies it to a hosted plug-in. A factory preset
 * becomes assignments parsed from its table entry and placed before the command-line ones; a file
 * becomes preset contents loaded before any assignment. check resolves every assignment without
 * touching the plug-in; applyTo loads the preset, sets each parameter inside a change gesture,
 * then calls settle.
 */
#include "preset/Setting.h"

#include "commands/CommonOptions.h"
#include "plugin/HostedPlugin.h"
#include "preset/FactoryPresets.h"
#include "util/CliError.h"

namespace
{
    // Splits on spaces, tabs and newlines, keeping double-quoted parts together; empty tokens are
    // skipped, so "A=1  B=2" gives two assignments.
    std::vector<std::string> tokens (const juce::String& assignments)
    {
        std::vector<std::string> parts;

        for (const auto& token : juce::StringArray::fromTokens (assignments, " \t\n", "\""))
            if (token.isNotEmpty())
                parts.push_back (token.toStdString());

        return parts;
    }
}

Setting::Setting (const std::vector<std::string>& assignments, const std::string& presetPath)
{
    if (! presetPath.empty())
    {
        const auto file = resolve (presetPath);

        // A file of that name wins: the factory preset is used only when no such file exists.
        if (const auto* factory = FactoryPresets::find (presetPath.c_str()); factory != nullptr && ! file.exists())
        {
            for (const auto& a : tokens (factory->settings))
                sets.push_back (ParameterAssignment::parse (a));

            presetName = factory->name;
        }
        else if (! file.exists())
        {
            std::string names;

            // Lists every factory preset name, quoted and comma-separated, for the error message.
            for (const auto& p : FactoryPresets::table)
                names += (names.empty() ? "\"" : ", \"") + std::string (p.name) + "\"";

            throw Cli::failed ("there is no factory preset or file named \"" + presetPath + "\" ("
                               + file.getFullPathName().toStdString() + " does not exist); the factory presets are "
                               + names + " (lumarin preset list)");
        }
        else
        {
            preset = PresetFile::read (file);
            // For example "warm.vstpreset" is described as "warm".
            presetName = file.getFileNameWithoutExtension();
        }
    }

    // Added after any factory assignments; assignments are applied in order, so a later one for
    // the same name wins.
    for (const auto& a : assignments)
        sets.push_back (ParameterAssignment::parse (a));
}

Setting Setting::fromArgument (const std::string& argument)
{
    if (juce::String (argument).containsChar ('='))
        return fromText (argument);

    // No '=' means a preset path; the label becomes the preset name, so describe shows just that
    // name.
    auto s = Setting ({}, argument);
    s.label = s.presetName;
    return s;
}

Setting Setting::fromText (const juce::String& assignments, const juce::String& labelText)
{
    Setting s (tokens (assignments), {});
    s.label = labelText;
    return s;
}

void Setting::check (const HostedPlugin& plugin) const
{
    // Resolves only to surface errors; the first bad assignment throws and the values are
    // discarded.
    for (const auto& a : sets)
        a.resolve (plugin);
}

void Setting::applyTo (HostedPlugin& plugin) const
{
    if (preset.has_value())
        PresetFile::load (plugin, *preset);

    for (const auto& a : sets)
    {
        const auto value = a.resolve (plugin);
        // Never null here, because resolve has already thrown for an unknown name.
        auto* parameter = plugin.find (a.name);
        // The gesture brackets the change the way a host records an edit.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (value);
        parameter->endChangeGesture();
    }

    plugin.settle();
}

juce::String Setting::describe() const
{
    if (label.isNotEmpty())
        return label;

    juce::StringArray parts;

    if (presetName.isNotEmpty())
        parts.add (presetName);

    for (const auto& a : sets)
        parts.add (a.toString());

    // For example preset "warm" with LowGain=6 and no label gives "warm LowGain=6".
    return parts.isEmpty() ? juce::String ("default") : parts.joinIntoString (" ");
}
