#pragma once

#include "commands/CommonOptions.h"

/** `lumarin demo [-o DIR]`: makes test material, equalises it with a factory
    preset and writes demo-in.wav, demo-out.wav, response.png and
    editor.png into DIR (default ./lumarin-demo/). */
void addDemoCommand (CLI::App& app, CommonOptions& common);
