#pragma once

#include "ParameterKnob.h"

/** Gain knob of a band or of the input (dB). */
class GainSlider  : public ParameterKnob
{
public:
    using ParameterKnob::ParameterKnob;
};
