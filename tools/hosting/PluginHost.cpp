#include "PluginHost.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>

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

    /** The framework's LV2 hosting loads ~/.lv2 and the system folders into
        its world as it starts, and lilv keeps the first copy of a plug-in it
        meets: an installed copy of the bundle would win over the one asked
        for. While the format starts, HOME points at a private folder whose
        .lv2 holds only a link to the requested bundle, so that bundle is the
        first copy. The folder stays until the process ends, as lilv reads a
        bundle's files lazily. Message thread only, as every load is. */
    class RequestedLv2BundleFirst
    {
    public:
        explicit RequestedLv2BundleFirst (const juce::File& bundle)
        {
            links.deleteRecursively (false);
            links.createDirectory();
            bundle.createSymbolicLink (links.getChildFile (bundle.getFileName()), true);

            if (const char* previous = std::getenv ("HOME"))
                previousHome = previous;

            setenv ("HOME", privateHome().getFullPathName().toRawUTF8(), 1);
        }

        /** The private .lv2 folder: the requested bundle and nothing else. */
        const juce::File links = privateHome().getChildFile (".lv2");

        ~RequestedLv2BundleFirst()
        {
            if (previousHome.has_value())
                setenv ("HOME", previousHome->c_str(), 1);
            else
                unsetenv ("HOME");
        }

    private:
        struct PrivateHome
        {
            juce::File folder = juce::File::createTempFile ("lv2-home");
            ~PrivateHome() { folder.deleteRecursively (false); }
        };

        static const juce::File& privateHome()
        {
            static const PrivateHome home;
            return home.folder;
        }

        std::optional<std::string> previousHome;
    };

    static FormatAndIdentifiers formatFor (const juce::File& bundle)
    {
        if (! bundle.hasFileExtension ("lv2"))
            return { std::make_unique<juce::VST3PluginFormat>(), { bundle.getFullPathName() } };

        const RequestedLv2BundleFirst requestedFirst (bundle);
        auto lv2 = std::make_unique<juce::LV2PluginFormat>();
        const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();
        juce::StringArray uris;

        for (const auto& uri : lv2->searchPathsForPlugins (juce::FileSearchPath (requestedFirst.links.getFullPathName()), false, false))
            if (manifest.contains ("<" + uri + ">"))
                uris.add (uri);

        return { std::move (lv2), uris };
    }

    /** The real paths of the shared objects this process has mapped. */
    static std::set<std::string> mappedSharedObjects()
    {
        std::set<std::string> paths;
        std::ifstream maps ("/proc/self/maps");

        for (std::string line; std::getline (maps, line);)
        {
            const auto slash = line.find ('/');

            if (slash != std::string::npos && line.size() > 3 && line.compare (line.size() - 3, 3, ".so") == 0)
                paths.insert (line.substr (slash));
        }

        return paths;
    }

    static std::string realPathOf (const juce::File& file)
    {
        char resolved[PATH_MAX];
        return realpath (file.getFullPathName().toRawUTF8(), resolved) != nullptr ? std::string (resolved)
                                                                              : file.getFullPathName().toStdString();
    }

    /** Empty when the plug-in binaries the load mapped are the bundle's own;
        else what was loaded instead. `before` is what was mapped before. */
    static juce::String checkLoadedFrom (const juce::File& bundle, const std::set<std::string>& before)
    {
        const auto bundlePath = realPathOf (bundle) + "/";
        const auto binaries = bundle.findChildFiles (juce::File::findFiles, true, "*.so");
        const auto after = mappedSharedObjects();

        for (const auto& binary : binaries)
        {
            const auto name = "/" + binary.getFileName().toStdString();

            if (after.count (realPathOf (binary)) == 0)
                return "the host did not load " + binary.getFullPathName();

            for (const auto& path : after)
                if (before.count (path) == 0 && path.size() > name.size()
                    && path.compare (path.size() - name.size(), name.size(), name) == 0
                    && path.rfind (bundlePath, 0) != 0)
                    return "the host loaded " + juce::String (path) + " instead of the bundle " + bundle.getFullPathName();
        }

        return binaries.isEmpty() ? "no plug-in binary in " + bundle.getFullPathName() : juce::String();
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

        const auto mappedBefore = mappedSharedObjects();
        auto instance = f.format->createInstanceFromDescription (*found[0], sampleRate, blockSize, error);

        // A copy installed elsewhere must never stand in for the bundle under test.
        if (instance != nullptr && (error = checkLoadedFrom (bundle, mappedBefore)).isNotEmpty())
            return nullptr;

        return instance;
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
