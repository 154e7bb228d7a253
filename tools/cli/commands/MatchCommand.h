#pragma once

#include "commands/CommonOptions.h"

/** `lumarin match SOURCE... --reference REF... -o PRESET.vstpreset`: fits
    the plug-in's own knobs so the sources take the references' tonal
    balance, and writes them as a preset. */
void addMatchCommand (CLI::App& app, CommonOptions& common);
