// `lumarin render` end to end: the files it writes equal the plug-in's own
// chain run in this process on the same samples, up to the colouring stage's
// random draws; several files at once equal one after the other.

#include "CliFixture.h"
#include "InProcessReference.h"

namespace
{
    // One command-line render per case: the input's channel count and sample rate, the block size
    // passed with --block, and the parameter values that both the in-process reference and the
    // command line are given.
    struct RenderCase
    {
        const char* what;
        int channels;
        double rate;
        int block;
        std::map<std::string, float> overrides;
    };

    // The block sizes leave different tails. At 44.1 kHz the 66150 input frames make 129 full
    // 512-frame blocks and a last block of 102. At 96 kHz, 144000 frames make 140 blocks of 1024
    // and a tail of 640.
    const RenderCase renderCases[] =
    {
        { "stereo 44.1 kHz, most sections, gain up", 2, 44100.0, 512,
          { { "MidGain", 0.75f }, { "LowGain", 0.3f }, { "HighMidGain", 0.7f }, { "HighMidFreq", 0.2f },
            { "Outgain", 0.6f }, { "LPHP_In", 1.0f }, { "HighpassFreq", 0.2f }, { "LowpassFreq", 0.4f } } },
        { "mono 48 kHz, odd block, cuts", 1, 48000.0, 300,
          { { "LowMidGain", 0.2f }, { "LowMidQ", 0.8f }, { "HighGain", 0.8f }, { "MidFreq", 0.1f }, { "MidGain", 0.1f } } },
        { "stereo 96 kHz, plug-in bypass skips the bands", 2, 96000.0, 1024,
          { { "Bypass", 1.0f }, { "MidGain", 0.95f }, { "Outgain", 0.4f } } },
    };
}

TEST_F (CliFixture, RenderedFilesEqualThePluginRunInProcess)
{
    for (const auto& c : renderCases)
    {
        SCOPED_TRACE (c.what);
        // The input is one and a half seconds long, so at 44.1 kHz (int) (44100.0 * 1.5) gives
        // 66150 frames.
        const auto input = testSignal (c.channels, (int) (c.rate * 1.5), c.rate, 0.5f, 3);
        writeWav ("in.wav", input, c.rate);

        // The reference holds the overrides, and arguments() turns them into command-line
        // settings, so the subprocess and the in-process chain run with the same values.
        InProcessReference reference { c.overrides };
        // Every case writes to the same out.wav, so --force lets each later case replace the file
        // left by the one before.
        auto args = std::vector<std::string> { "render", "in.wav", "-o", "out.wav", "--force", "--block", std::to_string (c.block) };
        const auto sets = reference.arguments();
        args.insert (args.end(), sets.begin(), sets.end());

        const auto r = run (args);
        // On failure the message shows the tool's stderr.
        ASSERT_EQ (r.exitCode, 0) << r.err;

        double rate = 0.0;
        const auto rendered = readAudio ("out.wav", &rate);
        ASSERT_EQ (rendered.getNumChannels(), c.channels);
        ASSERT_EQ (rendered.getNumSamples(), input.getNumSamples());
        EXPECT_EQ (rate, c.rate);

        // The reference runs with the same block size as the command line, so both process the
        // same block boundaries.
        const auto expected = reference.render (input, c.rate, c.block);
        // The comparison can only be this close, because the colouring stage draws random values
        // that differ between the two runs.
        const auto bound = reference.colouringBound (input, c.rate);
        EXPECT_LE (maxDifference (rendered, expected), bound);

        // The bound is tight enough to matter: a setting 0.1 dB away on one
        // band, or the input gain 0.1 dB away, is far outside it.
        for (const char* nudged : { "MidGain", "Outgain" })
        {
            // The nudged chain is a copy, so the reference used for the expected output above
            // keeps its settings.
            auto other = reference;
            // A parameter the case does not set is taken as 0.5 here. Nudging adds 0.1/24 on that
            // scale: MidGain 0.75 becomes about 0.754167, and an unset Outgain becomes about
            // 0.504167.
            other.overrides[nudged] = (other.overrides.count (nudged) ? other.overrides[nudged] : 0.5f) + 0.1f / 24.0f;

            // Outgain is still checked in the bypass case, so the test requires the output gain to
            // act even when the bands are bypassed.
            if (std::string (nudged) == "MidGain" && c.overrides.count ("Bypass"))
                continue;   // bypassed: the band makes no difference

            // A far miss is required, more than ten bounds, so a wrong setting cannot pass inside
            // the random tolerance.
            EXPECT_GT (maxDifference (rendered, other.render (input, c.rate, c.block)), 10.0 * bound) << nudged;
        }

        // And the report tells what happened.
        EXPECT_NE (r.out.find ("x realtime"), std::string::npos) << r.out;
        // The report must give the speed as a multiple of real time and a loudness in LUFS.
        EXPECT_NE (r.out.find ("LUFS"), std::string::npos) << r.out;
    }
}

// The same four inputs are rendered twice: once with --jobs 4 into parallel/ and once with --jobs
// 1 into serial/. Each output keeps its input's name.
TEST_F (CliFixture, ParallelRenderingEqualsSerialRendering)
{
    // Different lengths, rates and channel counts, so a mix-up shows.
    struct Input { const char* name; int channels; double rate; double seconds; int seed; };
    // For example, a.wav has 48000 frames and d.wav has 24000. A result swapped between jobs would
    // fail the length, rate or channel checks below.
    const Input inputs[] = { { "a.wav", 2, 48000.0, 1.0, 1 }, { "b.wav", 1, 44100.0, 0.7, 2 },
                             { "c.wav", 2, 44100.0, 1.2, 3 }, { "d.wav", 2, 48000.0, 0.5, 4 } };

    InProcessReference reference { { { "MidGain", 0.8f }, { "LowMidGain", 0.25f }, { "HighGain", 0.7f } } };
    const auto sets = reference.arguments();

    for (const auto& in : inputs)
        writeWav (in.name, testSignal (in.channels, (int) (in.rate * in.seconds), in.rate, 0.5f, in.seed), in.rate);

    // The job count is passed as a string because it goes straight into the argument list.
    for (const auto& [jobs, folder] : { std::pair<const char*, const char*> { "4", "parallel" }, { "1", "serial" } })
    {
        auto args = std::vector<std::string> { "render", "a.wav", "b.wav", "c.wav", "d.wav", "--out-dir", folder, "--jobs", jobs };
        args.insert (args.end(), sets.begin(), sets.end());
        const auto r = run (args);
        ASSERT_EQ (r.exitCode, 0) << r.err;
    }

    for (const auto& in : inputs)
    {
        SCOPED_TRACE (in.name);
        double rate = 0.0;
        // The source is read back from the written file, so the reference processes exactly the
        // samples the command line read.
        const auto source = readAudio (in.name);
        const auto parallel = readAudio (std::string ("parallel/") + in.name, &rate);
        const auto serial = readAudio (std::string ("serial/") + in.name);
        ASSERT_EQ (parallel.getNumSamples(), source.getNumSamples());
        ASSERT_EQ (serial.getNumSamples(), source.getNumSamples());
        ASSERT_EQ (parallel.getNumChannels(), in.channels);
        EXPECT_EQ (rate, in.rate);

        // Both equal the chain run on this very input, so they equal each other.
        const auto expected = reference.render (source, in.rate);
        const auto bound = reference.colouringBound (source, in.rate);
        EXPECT_LE (maxDifference (parallel, expected), bound);
        EXPECT_LE (maxDifference (serial, expected), bound);
        // Each output is within one bound of the reference, so by the triangle inequality the two
        // outputs are within two bounds of each other.
        EXPECT_LE (maxDifference (parallel, serial), 2.0 * bound);
    }
}

TEST_F (CliFixture, RenderWritesTheFormatTheExtensionNamesAndReadsItBack)
{
    writeWav ("in.wav", testSignal (2, 22050, 44100.0, 0.5f, 5), 44100.0);

    struct Format { const char* name; int type, subtype; bool lossy; };
    // The extension alone picks the container and encoding: float for WAV and AIFF, 24-bit PCM for
    // FLAC, Vorbis for .ogg, MPEG layer III for .mp3.
    const Format formats[] = { { "out.wav", SF_FORMAT_WAV, SF_FORMAT_FLOAT, false },
                               { "out.aiff", SF_FORMAT_AIFF, SF_FORMAT_FLOAT, false },
                               { "out.flac", SF_FORMAT_FLAC, SF_FORMAT_PCM_24, false },
                               { "out.ogg", SF_FORMAT_OGG, SF_FORMAT_VORBIS, true },
                               { "out.mp3", SF_FORMAT_MPEG, SF_FORMAT_MPEG_LAYER_III, true } };

    for (const auto& f : formats)
    {
        SCOPED_TRACE (f.name);
        const auto r = run ({ "render", "in.wav", "-o", f.name, "--set", "MidGain=0.6n" });
        ASSERT_EQ (r.exitCode, 0) << r.err;

        SF_INFO info {};
        // The file is opened with libsndfile only to fill SF_INFO, so it is closed at once and the
        // header fields are checked afterwards.
        SNDFILE* handle = sf_open (file (f.name).getFullPathName().toRawUTF8(), SFM_READ, &info);
        ASSERT_NE (handle, nullptr);
        sf_close (handle);
        // The type mask isolates the container and the sub-mask isolates the encoding, so each is
        // checked on its own.
        EXPECT_EQ (info.format & SF_FORMAT_TYPEMASK, f.type);
        EXPECT_EQ (info.format & SF_FORMAT_SUBMASK, f.subtype);
        EXPECT_EQ (info.samplerate, 44100);

        // Every format it writes, it also reads.
        const auto back = run ({ "render", f.name, "-o", std::string ("back-") + f.name + ".wav" });
        // The output is rendered again as an input with no settings. This shows the tool's own
        // reader accepts every format its writer produced.
        ASSERT_EQ (back.exitCode, 0) << back.err;
        const auto audio = readAudio (std::string ("back-") + f.name + ".wav");
        EXPECT_EQ (audio.getNumChannels(), 2);

        if (f.lossy)
            EXPECT_NEAR (audio.getNumSamples(), 22050, 2400);   // codec frames may pad the ends
        else
            EXPECT_EQ (audio.getNumSamples(), 22050);
    }
}

TEST_F (CliFixture, LossyOutputsHaveTheBitrateTheQualityAsksFor)
{
    // Ten seconds of music-like material; the bitrate is the file's size
    // over its length.
    constexpr double seconds = 10.0;
    // Ten seconds at 44.1 kHz is 441000 frames of stereo.
    writeWav ("in.wav", testSignal (2, (int) (44100 * seconds), 44100.0, 0.5f, 6), 44100.0);

    struct Case { const char* name; const char* quality; double minKbps, maxKbps; };
    // Each case allows a window around the nominal rate, because the file size also holds headers
    // and container framing.
    const Case cases[] =
    {
        { "default.mp3",  nullptr, 184.0, 200.0 },   // 192 kbps, constant
        { "q9.mp3",       "9",     310.0, 330.0 },   // 320 kbps
        { "q2.mp3",       "2",      90.0, 100.0 },   // 96 kbps
        { "default.ogg",  nullptr, 160.0, 260.0 },   // Vorbis quality 6, variable
        { "q2.ogg",       "2",      60.0, 140.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<std::string> args { "render", "in.wav", "-o", c.name };

        // With no --quality the tool's defaults apply, which the first MP3 and first Ogg rows
        // check.
        if (c.quality != nullptr)
            args.insert (args.end(), { "--quality", c.quality });

        const auto r = run (args);
        ASSERT_EQ (r.exitCode, 0) << r.err;

        // The rate is the file's bits over its length. A 240000-byte file gives 240000 × 8 / 10 /
        // 1000 = 192 kbps.
        const double kbps = (double) file (c.name).getSize() * 8.0 / seconds / 1000.0;
        EXPECT_GE (kbps, c.minKbps);
        EXPECT_LE (kbps, c.maxKbps);
    }
}
