#pragma once

#include "commands/CommonOptions.h"

/** `lumarin info`: what a host sees of the plug-in: identity, buses, the
    parameters with their defaults and current texts, the programs. */
void addInfoCommand (CLI::App& app, CommonOptions& common);
