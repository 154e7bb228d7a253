#pragma once

#include "ParameterStore.h"

#include <juce_core/juce_core.h>

/** A program slot: a name and all 25 parameter values. The current
    program's values are the processor's live store; a slot holds the values
    of a program while another one is current. */
struct ProgramSlot
{
    juce::String name;
    ParameterStore values;
};
