#pragma once

#include <CLI/CLI.hpp>
#include <juce_core/juce_core.h>

#include <string>
#include <vector>

/** Options several subcommands share. */
struct CommonOptions
{
    std::string plugin;                 ///< --plugin PATH
    bool force = false;                 ///< --force
    std::vector<std::string> sets;      ///< --set NAME=VALUE ...
    std::string preset;                 ///< --preset FILE

    /** Adds --set and --preset to a subcommand. */
    void addSettingOptions (CLI::App& command)
    {
        command.add_option ("--set", sets, "Set a parameter: NAME=VALUE in its own unit (LowGain=6, HighMidFreq=3.5),"
                                           " normalised with a trailing n (MidGain=0.75n), on/off for switches")
               ->type_name ("NAME=VALUE")->expected (1)->take_all();
        command.add_option ("--preset", preset, "Start from a preset: a .vstpreset file or the plug-in's saved state")
               ->type_name ("FILE");
    }

    void addForceOption (CLI::App& command)
    {
        command.add_flag ("-f,--force", force, "Overwrite existing output files");
    }
};

/** A path from the command line: absolute, or relative to the current folder. */
inline juce::File resolve (const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (path));
}
