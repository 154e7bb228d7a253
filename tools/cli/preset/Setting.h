#pragma once

#include "preset/ParameterAssignment.h"
#include "preset/PresetFile.h"

#include <optional>
#include <string>
#include <vector>

class HostedPlugin;

/** A setting of the plug-in as the command line gives it: an optional preset
    file, then NAME=VALUE assignments on top of it (later ones win). */
class Setting
{
public:
    Setting() = default;

    /** Reads the preset (a file, or the name of a factory preset when no
        such file exists) and parses the assignments. Throws on a malformed
        assignment or a bad preset. */
    Setting (const std::vector<std::string>& assignments, const std::string& presetPath);

    /** Parses a whitespace-separated list of assignments, e.g. one entry of
        the factory table or one --compare argument. */
    static Setting fromText (const juce::String& assignments, const juce::String& label = {});

    /** One SETTING of --compare: assignments when it contains '=', else a
        preset file or factory preset name. */
    static Setting fromArgument (const std::string& argument);

    /** Brings a freshly loaded plug-in to this setting: the preset, then the
        assignments, then one silent block so the processor has them. Throws
        a usage error for an unknown name or a bad value. Message thread. */
    void applyTo (HostedPlugin& plugin) const;

    /** Resolves everything against the plug-in without changing it, so bad
        input is reported before any work starts. */
    void check (const HostedPlugin& plugin) const;

    /** A short description for legends and reports: the label, else the
        assignments and preset file name, else "default". */
    juce::String describe() const;

    const std::vector<ParameterAssignment>& assignments() const   { return sets; }

private:
    std::optional<PresetFile::Contents> preset;
    juce::String presetName, label;
    std::vector<ParameterAssignment> sets;
};
