// Both plug-in formats as their hosts load them: instantiated with the bus
// layout the plug-in declares (a host that never asks for another), the 25
// parameters found, set and heard through each format's own parameter path,
// and the programs listed by name.

#include "MessageLoop.h"

#include <PluginHost.h>
#include <dsp/ParameterTable.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <map>

namespace
{
    struct Format
    {
        const char* name;
        const char* bundle;
    };

    const Format formats[] =
    {
        { "VST3", LUMARIN_VST3_BUNDLE },
        { "LV2",  LUMARIN_LV2_BUNDLE },
    };

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    /** Output level over input level in dB for a sine at `frequency` on both
        channels, measured after the filters have settled. */
    double gainInDecibels (juce::AudioPluginInstance& plugin, double frequency, int channel)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        double inPower = 0.0, outPower = 0.0;
        int n = 0;

        for (int block = 0; block < 40; ++block)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i, ++n)
                    buffer.setSample (c, i, 0.25f * (float) std::sin (juce::MathConstants<double>::twoPi * frequency
                                                                      * (double) (block * blockSize + i) / sampleRate));

            const juce::AudioBuffer<float> input (buffer);
            plugin.processBlock (buffer, midi);

            if (block >= 20)
            {
                for (int i = 0; i < blockSize; ++i)
                {
                    inPower  += juce::square ((double) input.getSample (channel, i));
                    outPower += juce::square ((double) buffer.getSample (channel, i));
                }
            }
        }

        return 10.0 * std::log10 (outPower / inPower);
    }
}

class FormatTest  : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        juce::String error;
        plugin = PluginHost::instantiate (juce::File (GetParam().bundle), sampleRate, blockSize, error);
        ASSERT_NE (plugin, nullptr) << error;
    }

    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->releaseResources();

        plugin.reset();
        TestSupport::runPendingMessages();
    }

    /** The host's parameter object for one of the plug-in's own parameters.
        The host's bypass is skipped: LV2 hosting calls it "Bypass" too. */
    juce::AudioProcessorParameter* parameterNamed (const char* name)
    {
        for (auto* p : plugin->getParameters())
            if (p->getName (100) == name && p != plugin->getBypassParameter())
                return p;

        return nullptr;
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_P (FormatTest, DefaultLayoutIsStereoAndTheAudioComesOutEqualised)
{
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);

    plugin->prepareToPlay (sampleRate, blockSize);

    auto* midGain = parameterNamed ("MidGain");
    auto* bypass = parameterNamed ("Bypass");
    ASSERT_NE (midGain, nullptr);
    ASSERT_NE (bypass, nullptr);

    // Flat at the defaults (every gain at 0 dB).
    EXPECT_NEAR (gainInDecibels (*plugin, 1415.0, 0), 0.0, 0.2);

    // +12 dB on the mid bell, set through the host: heard on both channels.
    midGain->setValueNotifyingHost (1.0f);
    EXPECT_NEAR (gainInDecibels (*plugin, 1415.0, 0), 12.0, 0.3);
    EXPECT_NEAR (gainInDecibels (*plugin, 1415.0, 1), 12.0, 0.3);

    // The plug-in's own Bypass skips the filters.
    bypass->setValueNotifyingHost (1.0f);
    EXPECT_NEAR (gainInDecibels (*plugin, 1415.0, 1), 0.0, 0.2);
}

TEST_P (FormatTest, OffersTheTwentyFiveParametersUnderDistinctIdentifiers)
{
    const bool isVst3 = juce::String (GetParam().name) == "VST3";
    std::set<juce::String> identifiers;

    for (int i = 0; i < ParameterTable::numParameters; ++i)
    {
        const auto& entry = ParameterTable::entries[i];
        SCOPED_TRACE (entry.name);
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameterNamed (entry.name));
        ASSERT_NE (hosted, nullptr);

        EXPECT_NEAR (hosted->getDefaultValue(), (float) entry.defaultValue, 1.0e-6f);
        EXPECT_NEAR (hosted->getValue(), (float) entry.defaultValue, 1.0e-6f);
        EXPECT_TRUE (hosted->isAutomatable());
        identifiers.insert (hosted->getParameterID());

        // VST3 hosts address them by the VST2 indices, in index order; LV2
        // hosts by their control ports' symbols, the names (the framework's
        // LV2 hosting marks port symbols with "sym:").
        if (isVst3)
        {
            EXPECT_EQ (hosted->getParameterID(), juce::String (i));
            EXPECT_EQ (plugin->getParameters()[i], hosted);
        }
        else
        {
            EXPECT_EQ (hosted->getParameterID(), "sym:" + juce::String (entry.name));
        }
    }

    EXPECT_EQ (identifiers.size(), 25u);
}

namespace
{
    /** The magnitude response in dB at log-spaced probes from 10 Hz to
        20 kHz: an impulse (small, so the colouring stays far below) after a
        second of silence that lets the previous setting's tails die out. */
    std::vector<double> responseInDecibels (juce::AudioPluginInstance& plugin)
    {
        constexpr int silence = 94 * blockSize, length = 32 * blockSize;
        constexpr float amplitude = 1.0e-3f;
        std::vector<float> output;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int done = 0; done < silence + length; done += blockSize)
        {
            buffer.clear();

            if (done == silence)
                buffer.setSample (0, 0, amplitude);

            plugin.processBlock (buffer, midi);

            if (done >= silence)
                output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }

        std::vector<double> decibels;

        for (double f = 10.0; f < 20000.0; f *= 1.12)
        {
            std::complex<double> sum;

            for (size_t n = 0; n < output.size(); ++n)
                sum += (double) output[n] * std::polar (1.0, -juce::MathConstants<double>::twoPi * f * (double) n / sampleRate);

            decibels.push_back (20.0 * std::log10 (std::abs (sum) / amplitude));
        }

        return decibels;
    }

    double largestDifference (const std::vector<double>& a, const std::vector<double>& b)
    {
        double largest = 0.0;

        for (size_t i = 0; i < a.size(); ++i)
            largest = std::max (largest, std::abs (a[i] - b[i]));

        return largest;
    }
}

// Each of the 25 parameters, set through the format's own parameter path,
// changes what the plug-in does to the sound; set back, the sound returns.
TEST_P (FormatTest, EveryParameterSetThroughTheHostIsHeard)
{
    using namespace ParameterTable;
    plugin->prepareToPlay (sampleRate, blockSize);

    // A setting in which every parameter matters: every band lifted, the
    // pass filters in and well inside the audio band.
    std::map<int, float> setting;

    for (const int gain : { lowGain, lowMidGain, midGain, highMidGain, highGain })
        setting[gain] = 0.75f;   // +6 dB

    setting[lphpIn] = 1.0f;
    setting[highpassFreq] = 0.5f;   // 105 Hz
    setting[lowpassFreq] = 0.5f;    // 13.5 kHz

    std::vector<float> base ((size_t) numParameters);

    for (int i = 0; i < numParameters; ++i)
    {
        base[(size_t) i] = setting.count (i) != 0 ? setting[i] : (float) entries[i].defaultValue;
        auto* p = parameterNamed (entries[i].name);
        ASSERT_NE (p, nullptr) << entries[i].name;
        p->setValueNotifyingHost (base[(size_t) i]);
    }

    const auto reference = responseInDecibels (*plugin);

    for (const double level : reference)
        ASSERT_TRUE (std::isfinite (level));

    EXPECT_LT (largestDifference (reference, responseInDecibels (*plugin)), 0.01);

    for (int i = 0; i < numParameters; ++i)
    {
        SCOPED_TRACE (entries[i].name);
        auto* p = parameterNamed (entries[i].name);
        const float was = base[(size_t) i];
        const float other = isKnob (i) ? (was >= 0.5f ? 0.1f : 0.9f) : (was == 1.0f ? 0.0f : 1.0f);

        p->setValueNotifyingHost (other);
        EXPECT_GT (largestDifference (reference, responseInDecibels (*plugin)), 1.0);

        p->setValueNotifyingHost (was);
        EXPECT_LT (largestDifference (reference, responseInDecibels (*plugin)), 0.01);
    }
}

TEST_P (FormatTest, AValueSetThroughTheHostIsReadBack)
{
    plugin->prepareToPlay (sampleRate, blockSize);
    auto* midFreq = parameterNamed ("MidFreq");
    ASSERT_NE (midFreq, nullptr);

    midFreq->setValueNotifyingHost (0.2f);
    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    plugin->processBlock (buffer, midi);
    TestSupport::runPendingMessages();

    EXPECT_NEAR (midFreq->getValue(), 0.2f, 1.0e-6f);

    // VST3 carries the plug-in's value texts (LV2 has no way to ask).
    if (juce::String (GetParam().name) == "VST3")
    {
        EXPECT_EQ (midFreq->getCurrentValueAsText(), "764.0 Hz");
        EXPECT_EQ (midFreq->getText (0.5f, 100), "1415.0 Hz");
    }
}

TEST_P (FormatTest, ListsTenNamedPrograms)
{
    // Numbered with two digits in both formats, so that hosts sorting by
    // name keep the order; LV2 hosts list them among the presets
    // (HostValuesTests.cpp).
    const bool isVst3 = juce::String (GetParam().name) == "VST3";
    ASSERT_EQ (plugin->getNumPrograms(), isVst3 ? 10 : 21);

    std::set<juce::String> names;

    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        names.insert (plugin->getProgramName (i));

    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (names.count ("Program " + juce::String (i + 1).paddedLeft ('0', 2)), 1u) << i;

    if (isVst3)
    {
        juce::StringArray inHostOrder;

        for (int i = 0; i < plugin->getNumPrograms(); ++i)
            inHostOrder.add (plugin->getProgramName (i));

        auto sorted = inHostOrder;
        sorted.sort (false);
        EXPECT_EQ (sorted, inHostOrder);
        EXPECT_EQ (plugin->getProgramName (3), "Program 04");
    }
}

TEST_P (FormatTest, RefusesLayoutsItCannotFill)
{
    using Set = juce::AudioChannelSet;

    const auto layoutOf = [] (Set in, Set out)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return layout;
    };

    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layoutOf (Set::mono(), Set::stereo())));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layoutOf (Set::create5point1(), Set::create5point1())));
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layoutOf (Set::stereo(), Set::stereo())));

    // Mono to mono is supported and comes out equalised.
    if (juce::String (GetParam().name) == "VST3")
    {
        ASSERT_TRUE (plugin->setBusesLayout (layoutOf (Set::mono(), Set::mono())));
        EXPECT_EQ (plugin->getTotalNumOutputChannels(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, FormatTest, ::testing::ValuesIn (formats),
                          [] (const auto& info) { return std::string (info.param.name); });

// A user's installed copy of the plug-in (here in ~/.vst3 and ~/.lv2 of a
// home made for the test) must never stand in for the bundle under test:
// the binary the host maps is the bundle's own, and the copy's is not mapped.
class InstalledCopyTest  : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        home.createDirectory();
        previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});

        for (const char* folder : { ".vst3", ".lv2" })
        {
            const auto copy = home.getChildFile (folder).getChildFile (bundle.getFileName());
            ASSERT_TRUE (bundle.copyDirectoryTo (copy));
            copies.add (copy);
        }

        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        setenv ("HOME", previousHome.toRawUTF8(), 1);
        home.deleteRecursively();
    }

    /** Whether any shared object under `folder` is mapped into this process. */
    static bool anythingMappedFrom (const juce::File& folder)
    {
        juce::StringArray maps;
        maps.addLines (juce::File ("/proc/self/maps").loadFileAsString());

        for (const auto& line : maps)
            if (line.contains (folder.getFullPathName() + "/") && line.endsWith (".so"))
                return true;

        return false;
    }

    const juce::File bundle { GetParam().bundle };
    const juce::File home = juce::File::createTempFile ("installed-copies");
    juce::String previousHome;
    juce::Array<juce::File> copies;
};

TEST_P (InstalledCopyTest, TheBuildsBundleIsTheOneLoaded)
{
    juce::String error;
    auto plugin = PluginHost::instantiate (bundle, sampleRate, blockSize, error);
    ASSERT_NE (plugin, nullptr) << error;

    EXPECT_TRUE (anythingMappedFrom (bundle));
    for (const auto& copy : copies)
        EXPECT_FALSE (anythingMappedFrom (copy)) << copy.getFullPathName();

    plugin.reset();
    TestSupport::runPendingMessages();
}

INSTANTIATE_TEST_SUITE_P (Formats, InstalledCopyTest, ::testing::ValuesIn (formats),
                          [] (const auto& info) { return std::string (info.param.name); });

// What an LV2 host reads from the bundle's own files, as Debian's lilv
// tools show it: each parameter an input control port under its own name as
// the symbol, with its default and range, in parameter order; the maker's
// page and address; its class, an equaliser; the ten programs among the presets.
TEST (Lv2Bundle, DeclaresEveryParameterUnderItsNameTheMakersAddressesAndAnEqualiser)
{
    const juce::File bundle (LUMARIN_LV2_BUNDLE);

    // Debian's LV2 core bundle follows, as in any host: it names the
    // plug-in classes.
    juce::ChildProcess lv2info;
    ASSERT_TRUE (lv2info.start (juce::StringArray { "env", "LV2_PATH=" + bundle.getParentDirectory().getFullPathName() + ":/usr/lib/lv2",
                                                     "lv2info", "urn:qorv:lumarin" }))
        << "lv2info (lilv-utils) is needed";
    const auto info = lv2info.readAllProcessOutput();
    int previousPort = -1;

    for (const auto& entry : ParameterTable::entries)
    {
        SCOPED_TRACE (entry.name);
        const auto symbolAt = info.indexOf ("Symbol:      " + juce::String (entry.name) + "\n");
        ASSERT_GE (symbolAt, 0) << info;

        const auto portAt = info.substring (0, symbolAt).lastIndexOf ("\tPort ");
        const auto port = info.substring (portAt, info.indexOf (symbolAt, "\n\n"));
        const auto portNumber = port.fromFirstOccurrenceOf ("Port ", false, false).getIntValue();
        EXPECT_GT (portNumber, previousPort) << port;
        previousPort = portNumber;

        EXPECT_TRUE (port.contains ("lv2core#ControlPort")) << port;
        EXPECT_TRUE (port.contains ("lv2core#InputPort")) << port;
        EXPECT_TRUE (port.contains ("Name:        " + juce::String (entry.name) + "\n")) << port;

        // Physical values, frequencies in hertz (HostValuesTests.cpp has each one).
        const int i = ParameterTable::indexOf (entry.name);
        const auto physical = [i] (double v) { return ParameterTable::hertzValue (i, v); };
        const auto tolerance = 1.0e-4 * std::max (1.0, std::abs (physical (1.0)));
        EXPECT_NEAR (port.fromFirstOccurrenceOf ("Default:", false, false).trimStart().getDoubleValue(), physical (entry.defaultValue), tolerance);
        EXPECT_NEAR (port.fromFirstOccurrenceOf ("Minimum:", false, false).trimStart().getDoubleValue(), physical (0.0), tolerance);
        EXPECT_NEAR (port.fromFirstOccurrenceOf ("Maximum:", false, false).trimStart().getDoubleValue(), physical (1.0), tolerance);
    }

    EXPECT_TRUE (info.contains ("Author:            Qorv")) << info;
    EXPECT_TRUE (info.contains ("Class:             Parametric EQ Plugin")) << info;   // hosts list it among equalisers
    EXPECT_TRUE (info.contains ("Author Homepage:   https://")) << info;
    EXPECT_TRUE (info.contains ("Author Email:      mailto:")) << info;
    EXPECT_FALSE (info.contains ("Author Email:      file:")) << info;

    for (int i = 1; i <= 10; ++i)
        EXPECT_TRUE (info.contains ("Program " + juce::String (i).paddedLeft ('0', 2) + "\n")) << i;
}
