/*
 * Recognises preset files and moves preset data between them and a hosted plug-in. read loads a
 * file and classifies it by its leading tag: a VST3 preset file, or the plug-in's raw saved state
 * when the binary XML inside has the expected root tag. load either passes VST3 bytes to the
 * plug-in through the host's VST3 client after comparing class ids, or wraps a raw blob in the
 * host's state record. save asks the VST3 client for the current preset bytes. Both VST3 paths go
 * through withVst3, which throws when the instance offers no VST3 client.
 */
#include "preset/PresetFile.h"

#include "plugin/HostedPlugin.h"
#include "util/CliError.h"

#include <functional>

namespace PresetFile
{
    namespace
    {
        // The class id occupies bytes 8 to 40 of a VST3 preset header; the same range is compared
        // in the file and in the plug-in's own preset.
        constexpr size_t classIdOffset = 8, classIdLength = 32;

        bool startsWith (const juce::MemoryBlock& data, const char* tag)
        {
            const auto n = std::strlen (tag);
            return data.getSize() >= n && std::memcmp (data.getData(), tag, n) == 0;
        }

        /** Runs `work` with the host's access to the plug-in's VST3
            interfaces (valid only during the call). */
        void withVst3 (HostedPlugin& plugin, const std::function<void (const juce::ExtensionsVisitor::VST3Client&)>& work)
        {
            // The visitor keeps a pointer to `work`, which stays valid only while getExtensions
            // runs; `visited` records whether the VST3 callback was reached at all.
            struct Visitor  : juce::ExtensionsVisitor
            {
                void visitVST3Client (const VST3Client& client) override   { (*work) (client); visited = true; }
                const std::function<void (const VST3Client&)>* work;
                bool visited = false;
            } visitor;

            visitor.work = &work;
            plugin.instance().getExtensions (visitor);

            if (! visitor.visited)
                throw Cli::failed ("the loaded plug-in is not a VST3 plug-in");
        }

        std::string name (const juce::File& f)   { return f.getFullPathName().toStdString(); }
    }

    Contents read (const juce::File& file)
    {
        if (! file.existsAsFile())
            throw Cli::failed ("preset " + name (file) + " does not exist");

        juce::MemoryBlock data;

        if (! file.loadFileAsData (data))
            throw Cli::failed ("cannot read preset " + name (file));

        // The 48-byte minimum keeps the class id range (8 + 32 = 40 bytes) inside the data; a
        // shorter file starting with "VST3" falls through and is rejected below.
        if (startsWith (data, "VST3") && data.getSize() >= 48)
            return { Kind::vst3Preset, data };

        // The plug-in's own blob: the framework's binary XML holding its settings.
        if (startsWith (data, "VC2!"))
            if (auto xml = juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize()))
                if (xml->hasTagName ("MYPLUGINSETTINGS"))
                    return { Kind::rawState, data };

        throw Cli::failed (name (file) + " is not a Lumarin preset (neither a .vstpreset file nor the plug-in's saved state)");
    }

    void load (HostedPlugin& plugin, const Contents& contents)
    {
        if (contents.kind == Kind::vst3Preset)
        {
            withVst3 (plugin, [&] (const juce::ExtensionsVisitor::VST3Client& vst3)
            {
                // The file names the plug-in class it belongs to.
                const auto ours = vst3.getPreset();
                // Contents from read hold at least 48 bytes, so the file's class id is in range;
                // the plug-in's preset comes from outside that check, so its size is tested first.
                const auto* theirs = static_cast<const char*> (contents.data.getData());

                if (ours.getSize() < classIdOffset + classIdLength
                     || std::memcmp (static_cast<const char*> (ours.getData()) + classIdOffset, theirs + classIdOffset, classIdLength) != 0)
                    throw Cli::failed ("the preset belongs to another plug-in (class " + std::string (theirs + classIdOffset, classIdLength) + ")");

                if (! vst3.setPreset (contents.data))
                    throw Cli::failed ("the plug-in refused the preset");
            });
        }
        else
        {
            // The host keeps the component's state as base64 in its own
            // record; the plug-in's wrapper takes a raw blob as it is.
            juce::XmlElement record ("VST3PluginState");
            // The record is a "VST3PluginState" element whose "IComponent" child carries the blob
            // as base64 text.
            record.createNewChildElement ("IComponent")->addTextElement (contents.data.toBase64Encoding());
            juce::MemoryBlock hostState;
            juce::AudioProcessor::copyXmlToBinary (record, hostState);
            // The host instance reads the record and passes the decoded bytes on to the plug-in's
            // component.
            plugin.instance().setStateInformation (hostState.getData(), (int) hostState.getSize());
        }

        // Gives messages posted during the load up to 10 ms to be dispatched before returning.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    juce::MemoryBlock save (HostedPlugin& plugin)
    {
        juce::MemoryBlock data;
        // `data` stays empty if the client returns nothing, which the check below reports.
        withVst3 (plugin, [&] (const juce::ExtensionsVisitor::VST3Client& vst3) { data = vst3.getPreset(); });

        if (data.isEmpty())
            throw Cli::failed ("the plug-in gave no preset data");

        return data;
    }
}
