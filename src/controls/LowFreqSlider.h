#pragma once

#include "ParameterKnob.h"

/** Frequency knob in Hz of the low band and the high-pass. */
class LowFreqSlider  : public ParameterKnob
{
public:
    using ParameterKnob::ParameterKnob;
};
