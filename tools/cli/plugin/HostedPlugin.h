#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** One instance of the plug-in, loaded from its bundle through the
    framework's VST3 hosting exactly as a DAW loads it, with its buses set to
    the given channel count and prepared for a sample rate.

    Create, configure and destroy it on the message thread; process() may run
    on any one thread at a time (it is the host's audio thread).
*/
class HostedPlugin
{
public:
    /** Loads the bundle. Throws a Cli failure saying why when it cannot. */
    HostedPlugin (const juce::File& bundle, double sampleRate, int numChannels, int blockSize = 512);
    ~HostedPlugin();

    juce::AudioPluginInstance& instance()   { return *plugin; }

    /** The plug-in's own parameters in the host's order, without the host
        bypass and program-change parameters the framework's wrapper adds. */
    const juce::Array<juce::AudioProcessorParameter*>& parameters() const   { return own; }

    /** The plug-in parameter with exactly this name, or nullptr. */
    juce::AudioProcessorParameter* find (const juce::String& name) const;

    /** The names of parameters(), in order. */
    juce::StringArray parameterNames() const;

    /** Runs one silent block: the host hands queued parameter changes to the
        plug-in's processor with the next block it processes. */
    void settle();

    /** Processes one block in place (at most blockSize() samples, as many
        channels as the instance was set up with). */
    void process (juce::AudioBuffer<float>& block);

    int blockSize() const noexcept     { return maxBlock; }
    int numChannels() const noexcept   { return channels; }
    double sampleRate() const noexcept { return rate; }

private:
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::Array<juce::AudioProcessorParameter*> own;
    juce::MidiBuffer noMidi;
    double rate;
    int channels;
    int maxBlock;
};
