#include "audio/FileRenderer.h"

#include "audio/AudioFileReader.h"
#include "audio/AudioFileWriter.h"
#include "audio/LoudnessMeter.h"
#include "plugin/HostedPlugin.h"
#include "plugin/MessageThread.h"
#include "util/AtomicOutput.h"
#include "util/CliError.h"

juce::int64 FileRenderer::checkInput (const juce::File& input)
{
    AudioFileReader reader (input);

    if (reader.numChannels() < 1 || reader.numChannels() > 2)
        throw Cli::failed ("input " + input.getFullPathName().toStdString() + " has " + std::to_string (reader.numChannels())
                           + " channels; lumarin renders mono and stereo files");

    return reader.lengthInFrames();
}

RenderResult FileRenderer::render (const juce::File& input, const juce::File& output, std::atomic<juce::int64>& progress) const
{
    const auto start = juce::Time::getMillisecondCounterHiRes();

    checkInput (input);
    AudioFileReader reader (input);
    const int channels = reader.numChannels();
    const double rate = reader.sampleRate();

    // Whatever happens from here on, a setting that fails to apply included,
    // the instance goes on the message thread: the framework's VST3 hosting
    // tears an instance down in two halves, and a restart the plug-in asked
    // for could otherwise run between them and find the instance half gone.
    std::unique_ptr<HostedPlugin> plugin;
    struct Release
    {
        std::unique_ptr<HostedPlugin>& p;
        ~Release() { runOnMessageThread ([this] { p.reset(); }); }
    } release { plugin };

    runOnMessageThread ([&]
    {
        plugin = std::make_unique<HostedPlugin> (bundle, rate, channels, blockSize);
        setting.applyTo (*plugin);
    });

    AtomicOutput out (output, force, inputs);
    AudioFileWriter writer (out.temporary(), output, channels, rate, quality);
    LoudnessMeter before (channels, rate), after (channels, rate);

    juce::AudioBuffer<float> block (channels, blockSize);
    juce::int64 frames = 0;

    for (;;)
    {
        const int got = reader.read (block);

        if (got == 0)
            break;

        if (got < blockSize)
            for (int c = 0; c < channels; ++c)
                block.clear (c, got, blockSize - got);

        before.add (block, got);

        // The host's last block may be short: hand the plug-in just the frames there are.
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), channels, got);
        plugin->process (view);

        after.add (block, got);
        writer.write (block, got);
        frames += got;
        progress += got;
    }

    writer.close();
    out.commit();

    RenderResult r;
    r.input = input;
    r.output = output;
    r.audioSeconds = (double) frames / rate;
    r.wallSeconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    r.peakInDb = before.peakDb();
    r.peakOutDb = after.peakDb();
    r.loudnessIn = before.integratedLufs();
    r.loudnessOut = after.integratedLufs();
    return r;
}
