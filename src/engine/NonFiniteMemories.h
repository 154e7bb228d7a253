#pragma once

#include "ChainState.h"

/** Clears the memories a NaN or an infinity reached, after a block.

    One NaN or infinity in the input would otherwise stay in a recursive
    memory for ever; clearing it lets the output recover by the next block.
    A channel whose all-pass memories are not finite (its output went bad)
    is cleared as a whole. The seed is left alone. For the audio thread: no
    allocation, no lock; the usual case, every memory finite, is one
    branch-free pass.
*/
void clearNonFiniteMemories (ChainState& state) noexcept;
