#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdlib>
#include <unistd.h>
#include <string>
#include <sys/wait.h>
#include <vector>

/** Runs the built `lumarin` executable end to end, in a fresh folder per
    test, against the built bundle. */
struct CliFixture  : ::testing::Test
{
    struct Run
    {
        int exitCode = -1;
        std::string out, err;
    };

    void SetUp() override
    {
        // Created atomically: CTest runs tests in parallel processes.
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("lumarin-cli-test-XXXXXX").getFullPathName().toStdString();
        ASSERT_NE (mkdtemp (pattern.data()), nullptr);
        dir = juce::File (pattern);
    }

    void TearDown() override
    {
        dir.deleteRecursively();
    }

    static std::string quote (const std::string& s)
    {
        std::string q = "'";

        for (const char c : s)
            q += c == '\'' ? std::string ("'\\''") : std::string (1, c);

        return q + "'";
    }

    /** Runs lumarin with the arguments (and the built bundle), in `dir`.
        Without a display: a command that opens windows starts its own
        virtual one, so no other test's window can cover it or be covered. */
    Run run (const std::vector<std::string>& args, bool withPlugin = true) const
    {
        auto all = args;

        if (withPlugin)
            all.insert (all.begin(), { "--plugin", LUMARIN_VST3_BUNDLE });

        return runWith ({}, LUMARIN_CLI_BINARY, all);
    }

    /** Runs a lumarin executable as given, with these environment changes
        (env's arguments: "NAME=VALUE", "-u NAME"), in `dir`. */
    Run runWith (const std::vector<std::string>& environment, const std::string& binary,
                 const std::vector<std::string>& args) const
    {
        std::string command = "cd " + quote (dir.getFullPathName().toStdString()) + " && env -u DISPLAY";

        // env takes its options before the assignments.
        for (const auto& e : environment)
            if (e.rfind ("-u ", 0) == 0)
                command += " -u " + quote (e.substr (3));

        for (const auto& e : environment)
            if (e.rfind ("-u ", 0) != 0)
                command += " " + quote (e);

        command += " " + quote (binary);

        for (const auto& a : args)
            command += " " + quote (a);

        const auto outFile = dir.getChildFile (".stdout"), errFile = dir.getChildFile (".stderr");
        command += " > " + quote (outFile.getFullPathName().toStdString()) + " 2> " + quote (errFile.getFullPathName().toStdString());

        Run r;
        const int status = std::system (command.c_str());
        r.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        r.out = outFile.loadFileAsString().toStdString();
        r.err = errFile.loadFileAsString().toStdString();
        outFile.deleteFile();
        errFile.deleteFile();
        return r;
    }

    juce::File file (const std::string& name) const   { return dir.getChildFile (name); }

    /** Writes a float WAV through libsndfile. */
    void writeWav (const std::string& name, const juce::AudioBuffer<float>& audio, double rate) const
    {
        SF_INFO info {};
        info.samplerate = (int) rate;
        info.channels = audio.getNumChannels();
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE* f = sf_open (file (name).getFullPathName().toRawUTF8(), SFM_WRITE, &info);
        ASSERT_NE (f, nullptr);

        std::vector<float> frames ((size_t) audio.getNumSamples() * (size_t) info.channels);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            for (int c = 0; c < info.channels; ++c)
                frames[(size_t) (i * info.channels + c)] = audio.getSample (c, i);

        sf_writef_float (f, frames.data(), audio.getNumSamples());
        sf_close (f);
    }

    /** Reads a file through libsndfile; an empty buffer when it cannot. */
    juce::AudioBuffer<float> readAudio (const std::string& name, double* rate = nullptr) const
    {
        SF_INFO info {};
        SNDFILE* f = sf_open (file (name).getFullPathName().toRawUTF8(), SFM_READ, &info);

        if (f == nullptr)
            return {};

        std::vector<float> frames ((size_t) info.frames * (size_t) info.channels);
        sf_readf_float (f, frames.data(), info.frames);
        sf_close (f);

        juce::AudioBuffer<float> audio (info.channels, (int) info.frames);
        for (int i = 0; i < (int) info.frames; ++i)
            for (int c = 0; c < info.channels; ++c)
                audio.setSample (c, i, frames[(size_t) (i * info.channels + c)]);

        if (rate != nullptr)
            *rate = info.samplerate;

        return audio;
    }

    /** Music-like test signal: a few partials and noise, at a given peak. */
    static juce::AudioBuffer<float> testSignal (int channels, int length, double rate, float peak, int seed)
    {
        juce::AudioBuffer<float> audio (channels, length);
        juce::Random random (seed);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
            {
                const double t = i / rate;
                const double v = 0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * (110.0 + 30.0 * seed) * t)
                               + 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * (1415.0 + 7.0 * c) * t)
                               + 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 7000.0 * t)
                               + 0.1 * (random.nextFloat() * 2.0 - 1.0);
                audio.setSample (c, i, (float) (peak * v));
            }

        return audio;
    }

    /** The largest sample difference between two same-shaped buffers. */
    static float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        float worst = 0.0f;

        for (int c = 0; c < a.getNumChannels(); ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                worst = std::max (worst, std::abs (a.getSample (c, i) - b.getSample (c, i)));

        return worst;
    }

    /** The names in the folder, temporaries included. */
    juce::StringArray filesInDir() const
    {
        juce::StringArray names;

        for (const auto& f : dir.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
            names.add (f.getFileName());

        names.sort (false);
        return names;
    }

    juce::File dir;
};
