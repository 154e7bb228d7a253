#pragma once

#include "WaitFor.h"

#include <PluginHost.h>

#include <gtest/gtest.h>

/** A fresh instance of the built bundle with a preset file loaded the
    way a DAW loads one, through the framework's VST3 hosting. */
inline std::unique_ptr<juce::AudioPluginInstance> loadWithPreset (const juce::File& preset)
{
    juce::String error;
    auto plugin = PluginHost::load (juce::File (LUMARIN_VST3_BUNDLE), 48000.0, 512, error);
    EXPECT_NE (plugin, nullptr) << error;

    juce::MemoryBlock data;
    EXPECT_TRUE (preset.loadFileAsData (data)) << preset.getFullPathName();

    struct PresetLoader  : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override   { loaded = client.setPreset (*data); }
        const juce::MemoryBlock* data = nullptr;
        bool loaded = false;
    } loader;

    loader.data = &data;

    // The host shows the loaded values once the plug-in's restart (asked
    // for after the host's call returns) has reached it.
    struct RestartCounter  : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override  { ++restarts; }
        int restarts = 0;
    } host;

    if (plugin != nullptr)
    {
        plugin->addListener (&host);
        plugin->getExtensions (loader);
        EXPECT_TRUE (loader.loaded);
        EXPECT_TRUE (TestSupport::waitFor ("the plug-in's restart after the preset", [&] { return host.restarts >= 1; }));
        plugin->removeListener (&host);
    }

    return plugin;
}

inline float valueOf (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (100) == name && p != plugin.getBypassParameter())
            return p->getValue();

    ADD_FAILURE() << "no parameter " << name;
    return -1.0f;
}
