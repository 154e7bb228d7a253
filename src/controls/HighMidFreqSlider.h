#pragma once

#include "ParameterKnob.h"

/** High-mid frequency knob (kHz). */
class HighMidFreqSlider  : public ParameterKnob
{
public:
    using ParameterKnob::ParameterKnob;
};
