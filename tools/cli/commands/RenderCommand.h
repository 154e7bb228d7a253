#pragma once

#include "commands/CommonOptions.h"

/** `lumarin render IN... (-o OUT | --out-dir DIR) [--set ...] [--preset FILE]
    [--block N] [--jobs N]`: equalises audio files through the plug-in. */
void addRenderCommand (CLI::App& app, CommonOptions& common);
