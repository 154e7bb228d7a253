#pragma once

#include "ChainSettings.h"
#include "FilterSection.h"

/** Both channels' chains of nine sections, indexed [channel][SectionIndex]:
    the state the audio callback runs on. The processor owns one of these for
    its lifetime; only the audio callback touches it after construction.
*/
struct SectionChains
{
    FilterSection sections[2][numSections];
};
