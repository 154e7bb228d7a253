#pragma once

#include "ParameterKnob.h"

/** Mid frequency knob (Hz over its whole range). */
class MidFreqSlider  : public ParameterKnob
{
public:
    using ParameterKnob::ParameterKnob;
};
