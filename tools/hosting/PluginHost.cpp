#include "PluginHost.h"

namespace PluginHost
{
    /** The framework's hosting for the bundle's format, and what it finds in
        the bundle: the path for VST3, the plug-in URIs its manifest declares
        for LV2 (loaded into the format's LV2 world on the way). */
    struct FormatAndIdentifiers
    {
        std::unique_ptr<juce::AudioPluginFormat> format;
        juce::StringArray identifiers;
    };

    static FormatAndIdentifiers formatFor (const juce::File& bundle)
    {
        if (! bundle.hasFileExtension ("lv2"))
            return { std::make_unique<juce::VST3PluginFormat>(), { bundle.getFullPathName() } };

        auto lv2 = std::make_unique<juce::LV2PluginFormat>();
        const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();
        juce::StringArray uris;

        for (const auto& uri : lv2->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false))
            if (manifest.contains ("<" + uri + ">"))
                uris.add (uri);

        return { std::move (lv2), uris };
    }

    static juce::OwnedArray<juce::PluginDescription> typesIn (FormatAndIdentifiers& f)
    {
        juce::OwnedArray<juce::PluginDescription> found;

        for (const auto& identifier : f.identifiers)
            f.format->findAllTypesForFile (found, identifier);

        return found;
    }

    juce::OwnedArray<juce::PluginDescription> scan (const juce::File& bundle)
    {
        auto f = formatFor (bundle);
        return typesIn (f);
    }

    std::unique_ptr<juce::AudioPluginInstance> instantiate (const juce::File& bundle,
                                                            double sampleRate,
                                                            int blockSize,
                                                            juce::String& error)
    {
        if (! bundle.exists())
        {
            error = "no plug-in at " + bundle.getFullPathName();
            return nullptr;
        }

        auto f = formatFor (bundle);
        const auto found = typesIn (f);

        if (found.isEmpty())
        {
            error = "no plug-in class found in " + bundle.getFullPathName();
            return nullptr;
        }

        return f.format->createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
    }

    std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& bundle,
                                                     double sampleRate,
                                                     int blockSize,
                                                     juce::String& error,
                                                     int numChannels)
    {
        auto instance = instantiate (bundle, sampleRate, blockSize, error);

        if (instance == nullptr)
            return nullptr;

        const auto channels = juce::AudioChannelSet::canonicalChannelSet (numChannels);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (channels);
        layout.outputBuses.add (channels);

        if (! instance->setBusesLayout (layout))
        {
            error = "the plug-in refused a " + channels.getDescription() + " in and out layout";
            return nullptr;
        }

        instance->enableAllBuses();
        instance->prepareToPlay (sampleRate, blockSize);
        return instance;
    }

    void pumpMessages (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    static juce::String describeBuses (juce::AudioProcessor& processor, bool isInput)
    {
        juce::StringArray lines;

        for (int i = 0; i < processor.getBusCount (isInput); ++i)
        {
            auto* bus = processor.getBus (isInput, i);
            lines.add (juce::String (isInput ? "  input bus " : "  output bus ") + juce::String (i)
                       + ": \"" + bus->getName() + "\", " + bus->getCurrentLayout().getDescription()
                       + " (" + juce::String (bus->getNumberOfChannels()) + " channels)");
        }

        return lines.joinIntoString ("\n");
    }

    juce::String describe (const juce::PluginDescription& d, juce::AudioPluginInstance& instance)
    {
        juce::String text;
        text << "Plug-in:   " << d.name << "\n"
             << "Vendor:    " << d.manufacturerName << "\n"
             << "Version:   " << d.version << "\n"
             << "Format:    " << d.pluginFormatName << "\n"
             << "Category:  " << d.category << "\n"
             << "Instrument: " << (d.isInstrument ? "yes" : "no") << "\n"
             << "File:      " << d.fileOrIdentifier << "\n"
             << "Latency:   " << instance.getLatencySamples() << " samples\n"
             << "Tail:      " << instance.getTailLengthSeconds() << " s\n"
             << "MIDI:      " << (instance.acceptsMidi() ? "in " : "") << (instance.producesMidi() ? "out" : "")
             << ((instance.acceptsMidi() || instance.producesMidi()) ? "\n" : "none\n")
             << "Buses:\n" << describeBuses (instance, true) << "\n" << describeBuses (instance, false) << "\n";

        const auto& params = instance.getParameters();
        text << "Parameters (" << params.size() << "):\n";

        for (int i = 0; i < params.size(); ++i)
        {
            auto* p = params[i];
            text << "  " << juce::String (i).paddedLeft (' ', 2) << "  "
                 << p->getName (64).paddedRight (' ', 14)
                 << " default " << juce::String (p->getDefaultValue(), 4).paddedRight (' ', 8)
                 << " now \"" << p->getCurrentValueAsText() << "\"\n";
        }

        text << "Programs (" << instance.getNumPrograms() << "), current " << instance.getCurrentProgram() << ":";

        for (int i = 0; i < instance.getNumPrograms(); ++i)
            text << " [" << instance.getProgramName (i) << "]";

        text << "\n";
        return text;
    }
}
