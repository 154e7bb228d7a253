/*
 * Registers the demo subcommand. When run, it writes generated material, renders it through the
 * plug-in with the factory demo preset, and draws the response plot and editor screenshot, all in
 * one folder. Every output name is checked for overwriting, and the setting against an instance,
 * before the first file is written. A refusal therefore stops the run with nothing written.
 */
#include "commands/DemoCommand.h"

#include "audio/AudioFileWriter.h"
#include "audio/DemoMaterial.h"
#include "audio/FileRenderer.h"
#include "audio/LoudnessMeter.h"
#include "commands/ResponseCommand.h"
#include "commands/ScreenshotCommand.h"
#include "plugin/Framework.h"
#include "plugin/HostedPlugin.h"
#include "plugin/PluginLocator.h"
#include "preset/FactoryPresets.h"
#include "util/AtomicOutput.h"
#include "util/CliError.h"

#include <iostream>

namespace
{
    constexpr double demoRate = 48000.0, demoSeconds = 8.0;

    void writeMaterial (const juce::File& file, bool force)
    {
        const auto material = makeDemoMaterial (demoRate, demoSeconds);
        AtomicOutput out (file, force);
        {
            // The writer lives in its own scope so it is closed and destroyed before commit moves
            // the temporary file into place; the final name picks the format, float WAV here.
            AudioFileWriter writer (out.temporary(), file, material.getNumChannels(), demoRate);
            writer.write (material, material.getNumSamples());
            writer.close();
        }
        out.commit();
    }

    void run (const std::string& dir, const CommonOptions& common)
    {
        const auto folder = resolve (dir);
        const auto* preset = FactoryPresets::find (FactoryPresets::demoPreset);
        const auto setting = Setting::fromText (preset->settings, preset->name);

        const auto input = folder.getChildFile ("demo-in.wav"), output = folder.getChildFile ("demo-out.wav"),
                   plot = folder.getChildFile ("response.png"), screenshot = folder.getChildFile ("editor.png");

        AtomicOutput::createFolder (folder);

        for (const auto& f : { input, output, plot, screenshot })
            AtomicOutput::check (f, common.force);

        Framework::start (true);
        const auto bundle = PluginLocator::locate (common.plugin);
        // The check uses a temporary 48 kHz stereo instance, the same rate and layout the material
        // is rendered at.
        setting.check (HostedPlugin (bundle, demoRate, 2));

        std::cout << "Lumarin demo: \"" << preset->name << "\" " << preset->does << ".\n"
                  << "  settings: " << preset->settings << "\n\n";

        writeMaterial (input, common.force);
        std::cout << "wrote " << input.getFullPathName() << " (" << demoSeconds
                  << " s of test material: plucked bass, kick, hi-hats on pink noise, a 60 Hz to 12 kHz sweep)\n";

        FileRenderer renderer;
        renderer.bundle = bundle;
        renderer.setting = setting;
        renderer.force = common.force;
        // Listing the input keeps the render from writing its output over it.
        renderer.inputs = { input };
        std::atomic<juce::int64> progress { 0 };
        const auto r = renderer.render (input, output, progress);
        // The realtime factor is audio length over wall time, rounded: 8 s rendered in 0.1 s
        // prints 80x.
        std::cout << "wrote " << output.getFullPathName() << " (the material through \"" << preset->name << "\": "
                  << juce::String (juce::roundToInt (r.realtimeFactor())) << "x realtime, loudness " << formatLevel (r.loudnessIn) << " -> "
                  << formatLevel (r.loudnessOut) << " LUFS)\n";

        writeResponse (bundle, { setting }, demoRate, plot, {}, common.force, {});
        writeScreenshot (bundle, setting, screenshot, {}, common.force, {});
        std::cout << "\nListen to " << input.getFileName() << " and " << output.getFileName() << " side by side; "
                  << plot.getFileName() << " shows the curve, " << screenshot.getFileName() << " the panel." << std::endl;
    }
}

void addDemoCommand (CLI::App& app, CommonOptions& common)
{
    // The option stores a reference to this string, and the callback copies the shared pointer, so
    // the string lives as long as the callback.
    auto dir = std::make_shared<std::string> ("lumarin-demo");
    auto* command = app.add_subcommand ("demo", "Equalise built-in test material with a factory preset and show the result");
    command->add_option ("-o,--output", *dir, "Folder for demo-in.wav, demo-out.wav, response.png, editor.png")
           ->capture_default_str()->type_name ("DIR");
    common.addForceOption (*command);
    // Common is captured by reference, so it must outlive the app's parsing and callbacks.
    command->callback ([dir, &common] { run (*dir, common); });
}
