/*
 * Renders audio files through the hosted plug-in, several at once. run checks the numeric options,
 * pairs each input with its output, and checks every input and output name. It then fills one
 * FileRenderer with the bundle, the setting and the options, and BatchRenderer runs it over all
 * jobs, o.jobs at a time. A probe instance first checks the setting against the real parameters,
 * and one progress bar counts frames across all files. Each finished file gets a report, and the
 * first failure becomes the command's error once all outcomes are printed.
 */
#include "commands/RenderCommand.h"

#include "audio/AudioFileWriter.h"
#include "audio/BatchRenderer.h"
#include "audio/FileRenderer.h"
#include "audio/LoudnessMeter.h"
#include "plugin/Framework.h"
#include "plugin/HostedPlugin.h"
#include "plugin/PluginLocator.h"
#include "util/AtomicOutput.h"
#include "util/CliError.h"
#include "util/ProgressBar.h"

#include <algorithm>
#include <iostream>
#include <thread>

namespace
{
    struct RenderOptions
    {
        std::vector<std::string> inputs;
        std::string output, outDir;
        int block = 512;
        // hardware_concurrency may return 0, so the default is clamped to at least one job.
        int jobs = std::max (1, (int) std::thread::hardware_concurrency());
        int quality = AudioFileWriter::defaultQuality;
    };


    /** Each input with the output it becomes. */
    std::vector<std::pair<juce::File, juce::File>> plan (const RenderOptions& o)
    {
        // Exactly one of -o and --out-dir must be given, and -o also needs exactly one input.
        if (o.output.empty() == o.outDir.empty())
            throw Cli::usage ("render: give either -o OUT (one input) or --out-dir DIR");

        if (! o.output.empty() && o.inputs.size() != 1)
            throw Cli::usage ("render: -o takes one input; use --out-dir DIR for several");

        std::vector<std::pair<juce::File, juce::File>> pairs;

        for (const auto& in : o.inputs)
        {
            const auto input = resolve (in);
            // With --out-dir, each output is DIR/<input name>.wav, whatever the input's own
            // format.
            const auto output = o.output.empty() ? resolve (o.outDir).getChildFile (input.getFileNameWithoutExtension() + ".wav")
                                                 : resolve (o.output);

            // Two inputs with the same name, such as a/take.flac and b/take.wav under --out-dir
            // out, would both become out/take.wav, so the second one is refused before any work.
            for (const auto& [otherIn, otherOut] : pairs)
                if (AtomicOutput::sameFile (output, otherOut))
                    throw Cli::usage ("render: " + otherIn.getFileName().toStdString() + " and " + input.getFileName().toStdString()
                                      + " would both be written to " + output.getFullPathName().toStdString());

            pairs.emplace_back (input, output);
        }

        return pairs;
    }

    void printResult (const RenderResult& r)
    {
        std::cout << r.input.getFileName() << " -> " << r.output.getFullPathName() << "\n"
                  << "  " << juce::String (r.audioSeconds, 1) << " s of audio in " << juce::String (r.wallSeconds, 2) << " s: "
                  << juce::String (juce::roundToInt (r.realtimeFactor())) << "x realtime\n"
                  << "  peak " << formatLevel (r.peakInDb) << " -> " << formatLevel (r.peakOutDb) << " dBFS, "
                  << "loudness " << formatLevel (r.loudnessIn) << " -> " << formatLevel (r.loudnessOut) << " LUFS\n";

        // Float files keep overs; the others clip them.
        if (r.peakOutDb > 0.0 && (AudioFileWriter::formatFor (r.output) & SF_FORMAT_SUBMASK) != SF_FORMAT_FLOAT)
            std::cout << "  clipped: " << r.output.getFileExtension() << " holds nothing above 0 dBFS; lower Outgain or write .wav\n";
    }

    void run (const RenderOptions& o, const CommonOptions& common)
    {
        if (o.block < 16 || o.block > 65536)
            throw Cli::usage ("render: --block must be between 16 and 65536 samples");

        if (o.jobs < 1)
            throw Cli::usage ("render: --jobs must be 1 or more");

        if (o.quality < AudioFileWriter::minQuality || o.quality > AudioFileWriter::maxQuality)
            throw Cli::usage ("render: --quality must be between " + std::to_string (AudioFileWriter::minQuality)
                              + " and " + std::to_string (AudioFileWriter::maxQuality));

        // The setting is built and the plan made before any file is opened or the plug-in
        // framework started.
        const Setting setting (common.sets, common.preset);
        const auto pairs = plan (o);

        juce::Array<juce::File> inputs;
        for (const auto& p : pairs)
            inputs.add (p.first);

        if (! common.preset.empty())
            inputs.add (resolve (common.preset));

        // Everything that can be checked is checked before anything is written.
        juce::int64 totalFrames = 0;

        for (const auto& [input, output] : pairs)
        {
            // checkInput gives each input's frame count, summed for the progress bar; formatFor's
            // result is unused here, as it is called only to run its check on the output's name
            // before any work.
            totalFrames += FileRenderer::checkInput (input);
            AudioFileWriter::formatFor (output);
        }

        Framework::start();
        FileRenderer renderer;
        renderer.bundle = PluginLocator::locate (common.plugin);
        renderer.setting = setting;
        renderer.blockSize = o.block;
        renderer.quality = o.quality;
        renderer.force = common.force;
        renderer.inputs = inputs;

        {
            // One instance at the chosen block size lets setting.check compare the setting with
            // the real parameters; it is destroyed at the end of the block, before the jobs host
            // their own.
            HostedPlugin probe (renderer.bundle, 48000.0, 2, o.block);
            setting.check (probe);
        }

        // The output folder is created only once the plug-in and setting have passed, just before
        // the per-output checks.
        if (! o.outDir.empty())
            AtomicOutput::createFolder (resolve (o.outDir));

        for (const auto& [input, output] : pairs)
            AtomicOutput::check (output, common.force, inputs);

        std::vector<BatchRenderer::Job> jobs;
        for (const auto& [input, output] : pairs)
            jobs.push_back ({ input, output });

        ProgressBar bar (totalFrames);
        // BatchRenderer runs up to o.jobs files at once; the callback passes each frame count it
        // receives straight to the one shared bar.
        const auto outcomes = BatchRenderer::run (renderer, jobs, o.jobs,
                                                  [&bar] (juce::int64 done) { bar.show (done); });
        bar.finish();

        std::string firstError;

        // Every success prints its report in outcome order; the first error is kept for the throw,
        // and each later one goes straight to stderr with the lumarin prefix.
        for (const auto& outcome : outcomes)
        {
            if (outcome.result.has_value())
                printResult (*outcome.result);
            else if (firstError.empty())
                firstError = outcome.error;
            else
                std::cerr << "lumarin: " << outcome.error << std::endl;
        }

        if (! firstError.empty())
            throw Cli::failed (firstError);
    }
}

void addRenderCommand (CLI::App& app, CommonOptions& common)
{
    // The options live in a shared_ptr that the callback holds, because CLI11 fills them when it
    // parses, after addRenderCommand returns.
    auto options = std::make_shared<RenderOptions>();
    auto* command = app.add_subcommand ("render", "Equalise audio files through the plug-in");

    command->add_option ("inputs", options->inputs, "Audio files to equalise (WAV, AIFF, FLAC, Ogg, MP3; mono or stereo)")
           ->required()->type_name ("IN...");
    command->add_option ("-o,--output", options->output, "The output file (one input); its extension names the format")
           ->type_name ("OUT");
    command->add_option ("--out-dir", options->outDir, "Write each output as DIR/<input name>.wav")->type_name ("DIR");
    common.addSettingOptions (*command);
    command->add_option ("--block", options->block, "Block size the host hands the plug-in")->capture_default_str();
    command->add_option ("--jobs", options->jobs, "Files rendered at once, one plug-in each (default: the number of cores)")
           ->capture_default_str();
    command->add_option ("--quality", options->quality, "Quality of .mp3 and .ogg outputs, 0 (smallest) to 10 (best):"
                                                        " MP3 192 kbps at the default, 320 at 9 and 10; Vorbis quality as oggenc -q")
           ->capture_default_str();
    common.addForceOption (*command);

    command->callback ([options, &common] { run (*options, common); });
}
