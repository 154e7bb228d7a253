#pragma once

#include "commands/CommonOptions.h"

/** `lumarin preset save|show|list`: VST3 preset files, as DAWs load them from
    ~/.vst3/presets/Qorv/Lumarin/, and the factory presets. */
void addPresetCommand (CLI::App& app, CommonOptions& common);
