#pragma once

#include "commands/CommonOptions.h"
#include "preset/Setting.h"

/** `lumarin response [--set ...] [--preset FILE] [--rate R] -o FILE.png
    [--csv FILE] [--compare SETTING...]`: measures and plots responses. */
void addResponseCommand (CLI::App& app, CommonOptions& common);

/** Measures each setting with a fresh plug-in instance at the given rate and
    writes the plot (and the CSV when a file is given), atomically. Message
    thread. */
void writeResponse (const juce::File& bundle, const std::vector<Setting>& settings, double sampleRate,
                    const juce::File& png, const juce::File& csv, bool force, const juce::Array<juce::File>& inputs);
