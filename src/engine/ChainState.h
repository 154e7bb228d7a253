#pragma once

#include "ChainSettings.h"
#include "FilterSection.h"

#include <cstdint>

/** What the running chain carries from one block to the next: both
    channels' section memories (indexed [channel][SectionIndex]), the
    all-pass memories per channel and the colouring generator's seed (see
    RandomSequence). The coefficients are not part of it: they come with each
    block's ChainSettings.

    A plain value: a copy is an independent state (the cross-fade keeps one
    for the chain it leaves; tests and benchmarks keep their own). The
    engine's own is touched by the audio thread alone.
*/
struct ChainState
{
    FilterSection sections[2][numSections] {};
    float allpassLastInput[2] {};
    float allpassLastOutput[2] {};
    std::int64_t seed = 0;
};
