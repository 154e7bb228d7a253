#pragma once

#include "commands/CommonOptions.h"
#include "preset/Setting.h"

/** `lumarin screenshot -o FILE.png [--set ...] [--zoom Z] [--size WxH]`: the
    editor as it shows a setting, at a zoom if given. */
void addScreenshotCommand (CLI::App& app, CommonOptions& common);

/** Opens the editor with the setting, saves what it shows (atomically).
    Starts a virtual display when there is none. */
void writeScreenshot (const juce::File& bundle, const Setting& setting, const juce::File& png,
                      juce::Rectangle<int> size, bool force, const juce::Array<juce::File>& inputs,
                      float zoom = 1.0f);
