#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace TestSupport
{
    /** One automation point as the framework's VST3 wrapper delivers it on
        the audio thread before a block (setValueAndNotifyIfChanged in
        juce_VST3_Wrapper.cpp): a value equal to the current one is dropped,
        any other is set through the parameter object and announced to its
        listeners. Returns true if the value was delivered. */
    inline bool deliverAutomation (juce::AudioProcessorParameter& parameter, float value)
    {
        if (parameter.getValue() == value)
            return false;

        parameter.setValueNotifyingHost (value);
        return true;
    }
}
