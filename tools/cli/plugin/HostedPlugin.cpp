/*
 * Wraps one loaded plug-in instance: loading it, filtering out the wrapper's extra parameters, and
 * feeding blocks to its processor with an empty MIDI buffer.
 */
#include "plugin/HostedPlugin.h"

#include "util/CliError.h"

#include <PluginHost.h>

HostedPlugin::HostedPlugin (const juce::File& bundle, double sampleRate, int numChannels, int blockSize)
    : rate (sampleRate), channels (numChannels), maxBlock (blockSize)
{
    juce::String error;
    // On failure PluginHost::load returns null and fills error, which the thrown message then
    // includes.
    plugin = PluginHost::load (bundle, sampleRate, blockSize, error, numChannels);

    if (plugin == nullptr)
        throw Cli::failed ("cannot load the plug-in " + bundle.getFullPathName().toStdString() + ": " + error.toStdString()
                           + " (rebuild it with ./lumarin.sh install, or point to a bundle with --plugin PATH)");

    // The framework's VST3 wrapper adds a host bypass and a program-change
    // parameter of its own; neither is one of the plug-in's settings.
    for (auto* p : plugin->getParameters())
        if (p != plugin->getBypassParameter() && ! (p->isDiscrete() && p->getName (100) == "Program"))
            own.add (p);
}

HostedPlugin::~HostedPlugin()
{
    // Resources are released before the unique_ptr destroys the instance.
    plugin->releaseResources();
}

juce::AudioProcessorParameter* HostedPlugin::find (const juce::String& name) const
{
    for (auto* p : own)
        if (p->getName (100) == name)
            return p;

    return nullptr;
}

juce::StringArray HostedPlugin::parameterNames() const
{
    juce::StringArray names;

    for (auto* p : own)
        names.add (p->getName (100));

    return names;
}

void HostedPlugin::settle()
{
    // A full block of silence, sized like the largest block process() accepts.
    juce::AudioBuffer<float> silence (channels, maxBlock);
    silence.clear();
    plugin->processBlock (silence, noMidi);
}

void HostedPlugin::process (juce::AudioBuffer<float>& block)
{
    // Larger blocks or another channel count break the sizes the instance was prepared for.
    jassert (block.getNumSamples() <= maxBlock && block.getNumChannels() == channels);
    plugin->processBlock (block, noMidi);
}
