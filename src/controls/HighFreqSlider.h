#pragma once

#include "ParameterKnob.h"

/** Frequency knob in kHz of the high band and the low-pass. */
class HighFreqSlider  : public ParameterKnob
{
public:
    using ParameterKnob::ParameterKnob;
};
