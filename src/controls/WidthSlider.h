#pragma once

#include "ParameterKnob.h"

/** Width knob of a mid bell (no unit). */
class WidthSlider  : public ParameterKnob
{
public:
    using ParameterKnob::ParameterKnob;
};
