#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>

class HostedPlugin;

/** One NAME=VALUE from the command line, and how it becomes the normalised
    value the host sends.

    VALUE is read as the parameter's value box reads typed text, in the
    parameter's own unit ("LowGain=6" is 6 dB, "HighMidFreq=3.5" is 3.5 kHz):
    the plug-in itself answers, through the host's text-to-value query. The
    number is read by the value box's rules (NumberText::typed: a decimal
    comma, a typographic minus). A trailing "n" gives the normalised value
    directly ("Bypass=1n"); switches also take the value box's words (on/off,
    yes/no, true/false). A unit may follow the number when it is the
    parameter's own ("LowpassFreq=18kHz"), or any frequency unit on a
    frequency.
*/
struct ParameterAssignment
{
    juce::String name;
    juce::String value;

    /** Splits NAME=VALUE. Throws a usage error when there is no '=' or either
        side is empty. */
    static ParameterAssignment parse (const std::string& text);

    /** The normalised value for this instance's parameter. Throws a usage
        error for an unknown name (listing the valid ones), a malformed value
        or one outside the parameter's range. Call on the message thread. */
    float resolve (const HostedPlugin& plugin) const;

    /** The text as given, NAME=VALUE. */
    juce::String toString() const   { return name + "=" + value; }
};

/** True for an on/off parameter: the plug-in's Bypass and its section
    switches (named "..._In"), or any parameter the host reports as two-state. */
bool isSwitch (const juce::AudioProcessorParameter& parameter);
