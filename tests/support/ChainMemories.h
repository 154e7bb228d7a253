#pragma once

#include <engine/ChainSettings.h>
#include <engine/FilterSection.h>

#include <cstdint>

/** The state one run of the audio kernel works on, owned by a test or a
    benchmark: both channels' section memories, the all-pass memories and the
    generator seed. A plain value: copies are independent. */
struct ChainMemories
{
    FilterSection records[2][numSections];
    float allpassLastInput[2] = {};
    float allpassLastOutput[2] = {};
    int64_t seed = 0;
};
