#pragma once

#include "ParameterKnob.h"

/** Low-mid frequency knob (Hz). */
class LowMidFreqSlider  : public ParameterKnob
{
public:
    using ParameterKnob::ParameterKnob;
};
