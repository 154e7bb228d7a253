#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A minimal host: loads a built plug-in bundle (VST3 or LV2, told apart by
    the bundle's extension) through the framework's hosting, as a DAW does, and reports what a host sees of it. Used by
    the host-level tests and by the lumarin-info tool. Call from the message
    thread, with the framework initialised (juce::ScopedJuceInitialiser_GUI).
*/
namespace PluginHost
{
    /** The plug-in descriptions a host's scan of the bundle finds. */
    juce::OwnedArray<juce::PluginDescription> scan (const juce::File& bundle);

    /** Instantiates the first plug-in of the bundle with the bus layout it
        declares, untouched, as a host that never asks for another does. Not
        yet prepared. Returns nullptr and sets `error` when that fails,
        including when the binary the host mapped is not the bundle's own (an
        installed copy of the same plug-in never stands in for it). */
    std::unique_ptr<juce::AudioPluginInstance> instantiate (const juce::File& bundle,
                                                            double sampleRate,
                                                            int blockSize,
                                                            juce::String& error);

    /** Loads the first plug-in of the bundle, with both buses enabled with
        the given number of channels (stereo unless asked for mono) and
        prepared for the given rate and block size. Returns nullptr and sets
        `error` when that fails. */
    std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& bundle,
                                                     double sampleRate,
                                                     int blockSize,
                                                     juce::String& error,
                                                     int numChannels = 2);

    /** A human-readable account of what a host sees: identity, buses,
        parameters with defaults and texts, programs, latency. */
    juce::String describe (const juce::PluginDescription& description, juce::AudioPluginInstance& instance);
}
