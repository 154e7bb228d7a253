/*
 * Turns the response subcommand's options into a list of settings, measures each one in its own
 * plug-in instance and writes a PNG plot and, if asked, a CSV through AtomicOutput. run() checks
 * the options, gathers the settings and the files they are read from, and starts the framework
 * without a display. writeResponse() then checks both outputs before any measuring and commits
 * them last.
 */
#include "commands/ResponseCommand.h"

#include "plugin/Framework.h"
#include "plugin/HostedPlugin.h"
#include "plugin/PluginLocator.h"
#include "response/PngFile.h"
#include "response/ResponseMeasurement.h"
#include "response/ResponsePlot.h"
#include "util/AtomicOutput.h"
#include "util/CliError.h"

#include <iostream>

namespace
{
    struct ResponseOptions
    {
        std::string output, csv;
        double rate = 48000.0;
        std::vector<std::string> compare;
    };


    void run (const ResponseOptions& o, const CommonOptions& common)
    {
        if (o.rate < 22050.0 || o.rate > 384000.0)
            throw Cli::usage ("response: --rate must be between 22050 and 384000 Hz");

        if (! resolve (o.output).hasFileExtension ("png"))
            throw Cli::usage ("response: the plot is a PNG file (-o FILE.png)");

        std::vector<Setting> settings;
        juce::Array<juce::File> inputs;

        // The --set/--preset setting is measured when either is given, and also when --compare is
        // absent, so a bare command still measures one setting; with only --compare, just the
        // compared settings are drawn.
        if (! common.sets.empty() || ! common.preset.empty() || o.compare.empty())
            settings.emplace_back (common.sets, common.preset);

        if (! common.preset.empty())
            inputs.add (resolve (common.preset));

        for (const auto& argument : o.compare)
        {
            settings.push_back (Setting::fromArgument (argument));

            // An argument with '=' is NAME=VALUE text, and a word naming no existing file is taken
            // as a factory preset name; only a real file joins the inputs handed to AtomicOutput.
            if (! juce::String (argument).containsChar ('=') && resolve (argument).existsAsFile())
                inputs.add (resolve (argument));
        }

        // No display is started: measuring opens no window.
        Framework::start();
        writeResponse (PluginLocator::locate (common.plugin), settings, o.rate, resolve (o.output),
                       o.csv.empty() ? juce::File() : resolve (o.csv), common.force, inputs);
    }
}

void writeResponse (const juce::File& bundle, const std::vector<Setting>& settings, double sampleRate,
                    const juce::File& png, const juce::File& csv, bool force, const juce::Array<juce::File>& inputs)
{
    // Both outputs are checked before the plug-in is loaded, so a refused output fails fast.
    AtomicOutput::check (png, force, inputs);

    if (csv != juce::File())
    {
        AtomicOutput::check (csv, force, inputs);

        if (AtomicOutput::sameFile (png, csv))
            throw Cli::usage ("response: the plot and the CSV need different names");
    }

    // All settings share these 480 frequencies, so their curves line up point for point in the
    // plot and in the CSV rows.
    const auto frequencies = ResponseMeasurement::logFrequencies (sampleRate, 480);
    std::vector<Response> responses;

    for (const auto& setting : settings)
    {
        // A fresh stereo instance per setting keeps one setting's parameter values from carrying
        // into the next.
        HostedPlugin plugin (bundle, sampleRate, 2);
        setting.applyTo (plugin);
        responses.push_back (ResponseMeasurement::measure (plugin, frequencies));
        responses.back().label = setting.describe();
    }

    // The plot is committed only after the CSV, so a throw while writing the CSV comes before the
    // plot is committed.
    AtomicOutput plot (png, force, inputs);
    plot.write (encodePng (ResponsePlot::draw (responses, sampleRate)));

    if (csv != juce::File())
    {
        AtomicOutput table (csv, force, inputs);
        const auto text = ResponsePlot::toCsv (responses);
        table.write (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
        table.commit();
        std::cout << "wrote " << csv.getFullPathName() << "\n";
    }

    plot.commit();
    std::cout << "wrote " << png.getFullPathName() << std::endl;
}

void addResponseCommand (CLI::App& app, CommonOptions& common)
{
    // Shared so the options outlive this function; the callback reads them after CLI11 has parsed
    // the line, which also means the CommonOptions captured by reference must live until parsing
    // ends.
    auto options = std::make_shared<ResponseOptions>();
    auto* command = app.add_subcommand ("response", "Measure a setting's magnitude and phase response and plot it");

    command->add_option ("-o,--output", options->output, "The plot to write")->required()->type_name ("FILE.png");
    common.addSettingOptions (*command);
    command->add_option ("--rate", options->rate, "Sample rate to measure at")->capture_default_str()->type_name ("R");
    command->add_option ("--csv", options->csv, "Also write the numbers: frequency, dB, degrees")->type_name ("FILE");
    command->add_option ("--compare", options->compare,
                         "Further settings to overlay: \"NAME=VALUE ...\", a preset file or a factory preset name")
           ->type_name ("SETTING");
    common.addForceOption (*command);

    command->callback ([options, &common] { run (*options, common); });
}
