// lumarin-compat-states DIR: writes the plug-in's saved state for a table of
// settings into DIR (one <case>.state each, the raw blob a host stores) and
// DIR/values.txt, what this build holds after loading each one into a fresh
// instance (see CorpusValues.h). tools/compat/make-corpus.sh runs it for a
// release's folder of the compatibility corpus; later builds must load every
// file to the same values (tests/processor/CompatibilityCorpusTests.cpp).
//
// Values are written as a host writes them: normalised, as 32-bit floats,
// through the parameter objects; the program is selected first, so the
// values land in it and the state names it.

#include "CorpusValues.h"

#include <dsp/ParameterTable.h>
#include <processor/OstrelEqAudioProcessor.h>

#include <iostream>

namespace
{
    struct Case
    {
        const char* name;
        int program;            ///< selected before the values are written
        const char* settings;   ///< Name=normalised value ..., over the defaults
    };

    // Every band's knobs away from their defaults (and at both ends), every
    // switch the other way, the input gain, values a host writes that are
    // not short decimals, and one state per program slot.
    const Case cases[] =
    {
        { "defaults",            0, "" },
        { "all-zero",            0, "LowFreq=0 LowGain=0 LowMidFreq=0 LowMidGain=0 LowMidQ=0 MidFreq=0 MidGain=0 MidQ=0 "
                                    "HighMidFreq=0 HighMidGain=0 HighMidQ=0 HighFreq=0 HighGain=0 Outgain=0 Bypass=0 LMF_In=0 "
                                    "MF_In=0 HMF_In=0 LPHP_In=0 Lowcut_In=0 LF_In=0 Highcut_In=0 HF_In=0 HighpassFreq=0 LowpassFreq=0" },
        { "all-one",             0, "LowFreq=1 LowGain=1 LowMidFreq=1 LowMidGain=1 LowMidQ=1 MidFreq=1 MidGain=1 MidQ=1 "
                                    "HighMidFreq=1 HighMidGain=1 HighMidQ=1 HighFreq=1 HighGain=1 Outgain=1 Bypass=1 LMF_In=1 "
                                    "MF_In=1 HMF_In=1 LPHP_In=1 Lowcut_In=1 LF_In=1 Highcut_In=1 HF_In=1 HighpassFreq=1 LowpassFreq=1" },
        { "band-low",            0, "LowFreq=0.73 LowGain=0.8125 LF_In=1" },
        { "band-low-mid",        0, "LowMidFreq=0.2 LowMidGain=0.1 LowMidQ=0.9" },
        { "band-mid",            0, "MidFreq=0.3333 MidGain=0.95 MidQ=0.05" },
        { "band-high-mid",       0, "HighMidFreq=0.85 HighMidGain=0.25 HighMidQ=0.61" },
        { "band-high",           0, "HighFreq=0.12 HighGain=0.7" },
        { "pass-filters",        0, "LPHP_In=1 HighpassFreq=0.4 LowpassFreq=0.35" },
        { "input-gain",          0, "Outgain=0.123456789" },
        { "switch-bypass-on",    0, "Bypass=1" },
        { "switch-lmf-off",      0, "LMF_In=0" },
        { "switch-mf-off",       0, "MF_In=0" },
        { "switch-hmf-off",      0, "HMF_In=0" },
        { "switch-lphp-on",      0, "LPHP_In=1" },
        { "switch-lowcut-off",   0, "LPHP_In=1 Lowcut_In=0" },
        { "switch-lf-off",       0, "LF_In=0" },
        { "switch-highcut-off",  0, "LPHP_In=1 Highcut_In=0" },
        { "switch-hf-off",       0, "HF_In=0" },
        { "program-1",           0, "MidGain=0.55" },
        { "program-2",           1, "MidGain=0.6" },
        { "program-3",           2, "MidGain=0.65 LowGain=0.3" },
        { "program-4",           3, "MidGain=0.7 HighGain=0.3" },
        { "program-5",           4, "MidGain=0.75 Bypass=1" },
        { "program-6",           5, "MidGain=0.8 LPHP_In=1" },
        { "program-7",           6, "MidGain=0.85 MidFreq=0.1" },
        { "program-8",           7, "MidGain=0.9 HighMidQ=0.8" },
        { "program-9",           8, "MidGain=0.95 Outgain=0.25" },
        { "program-10",          9, "MidGain=1 HF_In=0" },
    };

    juce::MemoryBlock stateOf (const Case& c)
    {
        OstrelEqAudioProcessor processor;
        processor.setCurrentProgram (c.program);
        // Hosts name the program slots (a host's rename); 1.2.7 keeps the
        // names for the session only, so a state holds none of them.
        processor.changeProgramName (c.program, juce::String ("Slot ") + juce::String (c.program + 1));

        for (const auto& token : juce::StringArray::fromTokens (c.settings, " ", ""))
        {
            const auto name = token.upToFirstOccurrenceOf ("=", false, false);
            const auto index = ParameterTable::indexOf (name.toRawUTF8());

            if (index < 0)
                throw std::runtime_error (("case " + juce::String (c.name) + ": no parameter " + name).toStdString());

            processor.getParameters()[index]->setValue (token.fromFirstOccurrenceOf ("=", false, false).getFloatValue());
        }

        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        return blob;
    }

    /** What a fresh instance holds after loading the blob. */
    juce::String heldAfterLoading (const juce::MemoryBlock& blob)
    {
        OstrelEqAudioProcessor processor;
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
        juce::MemoryBlock now;
        processor.getStateInformation (now);
        return CorpusValues::fromStateBytes (now.getData(), now.getSize());
    }
}

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: lumarin-compat-states DIR" << std::endl;
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    const juce::File dir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    if (! dir.createDirectory())
    {
        std::cerr << "cannot create " << dir.getFullPathName() << std::endl;
        return 1;
    }

    juce::String values;
    values << "# What Lumarin " LUMARIN_VERSION " holds after loading each saved state into a fresh instance\n"
           << "# (the values its own saved state then gives; see tools/compat/CorpusValues.h).\n";

    try
    {
        for (const auto& c : cases)
        {
            const auto blob = stateOf (c);
            const auto file = dir.getChildFile (juce::String (c.name) + ".state");

            if (! file.replaceWithData (blob.getData(), blob.getSize()))
                throw std::runtime_error (("cannot write " + file.getFullPathName()).toStdString());

            values << file.getFileName() << " " << heldAfterLoading (blob) << "\n";
        }
    }
    catch (const std::exception& e)
    {
        std::cerr << "lumarin-compat-states: " << e.what() << std::endl;
        return 1;
    }

    if (! dir.getChildFile ("values.txt").replaceWithText (values, false, false, "\n"))
    {
        std::cerr << "cannot write values.txt" << std::endl;
        return 1;
    }

    std::cout << "wrote " << juce::numElementsInArray (cases) << " saved states into " << dir.getFullPathName() << std::endl;
    return 0;
}
