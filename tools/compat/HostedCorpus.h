#pragma once

#include "CorpusValues.h"

#include <PluginHost.h>

/** Loading a preset file of the compatibility corpus into a fresh instance of
    a built bundle, through the framework's hosting as a DAW does, and what
    the plug-in then holds (its own saved state, as CorpusValues lines).
    tools/compat/presets.cpp records a release's values with it; the host
    tests load every release's files with it. Call on the message thread with
    the framework initialised.
*/
namespace HostedCorpus
{
    /** The plug-in's own state inside a host's record of a VST3 instance
        (the host keeps the component's state base64-encoded). */
    inline juce::MemoryBlock vst3ComponentState (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock record, component;
        plugin.getStateInformation (record);

        if (auto xml = juce::AudioProcessor::getXmlFromBinary (record.getData(), (int) record.getSize()))
            if (auto* child = xml->getChildByName ("IComponent"))
                component.fromBase64Encoding (child->getAllSubText());

        return component;
    }

    /** The plug-in's own state inside a host's record of an LV2 instance: the
        state property the framework's LV2 wrapper stores, in the framework's
        base64 text ("<size>.<characters>"). */
    inline juce::MemoryBlock lv2PluginState (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock record, blob;
        plugin.getStateInformation (record);
        const auto text = record.toString();
        const auto key = text.indexOf ("StateString>");

        if (key >= 0)
        {
            const auto open = text.indexOf (key, "\"");
            const auto close = text.indexOf (open + 1, "\"");

            if (open >= 0 && close > open)
                blob.fromBase64Encoding (text.substring (open + 1, close));
        }

        return blob;
    }

    /** Loads a .vstpreset file (through the host's VST3 preset call) into a
        fresh instance of the VST3 bundle and returns what the plug-in holds;
        empty with `error` set when a step fails. */
    inline juce::String heldAfterVst3Preset (const juce::File& bundle, const juce::File& preset, juce::String& error)
    {
        auto plugin = PluginHost::load (bundle, 48000.0, 512, error);

        if (plugin == nullptr)
            return {};

        juce::MemoryBlock data;

        if (! preset.loadFileAsData (data))
        {
            error = "cannot read " + preset.getFullPathName();
            return {};
        }

        struct Visitor  : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override   { loaded = client.setPreset (*data); visited = true; }
            const juce::MemoryBlock* data = nullptr;
            bool visited = false, loaded = false;
        } visitor;

        visitor.data = &data;
        plugin->getExtensions (visitor);

        if (! visitor.visited || ! visitor.loaded)
        {
            error = visitor.visited ? "the plug-in refused " + preset.getFileName() : juce::String ("the bundle is no VST3 plug-in");
            return {};
        }

        const auto state = vst3ComponentState (*plugin);
        return CorpusValues::fromStateBytes (state.getData(), state.getSize());
    }

    /** Loads an LV2 preset (a Turtle file with one pset:Preset) into a fresh
        instance of the LV2 bundle, as a host restores a preset's state, and
        returns what the plug-in holds. */
    inline juce::String heldAfterLv2Preset (const juce::File& bundle, const juce::File& preset, juce::String& error)
    {
        auto plugin = PluginHost::load (bundle, 48000.0, 512, error);

        if (plugin == nullptr)
            return {};

        const auto text = preset.loadFileAsString();

        if (! text.contains ("pset:Preset"))
        {
            error = preset.getFileName() + " holds no LV2 preset";
            return {};
        }

        plugin->setStateInformation (text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
        const auto state = lv2PluginState (*plugin);
        return CorpusValues::fromStateBytes (state.getData(), state.getSize());
    }

    /** Either kind, by the file's extension. */
    inline juce::String heldAfterPreset (const juce::File& vst3Bundle, const juce::File& lv2Bundle,
                                         const juce::File& preset, juce::String& error)
    {
        return preset.hasFileExtension (".vstpreset") ? heldAfterVst3Preset (vst3Bundle, preset, error)
                                                      : heldAfterLv2Preset (lv2Bundle, preset, error);
    }
}
