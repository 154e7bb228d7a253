// Saved states made by earlier releases (tests/compat/<release>/states) load
// into this build's processor with exactly the values that release held:
// the stored values, the current program, and the values hosts read.

#include "CompatCorpus.h"

#include <dsp/ParameterTable.h>
#include <processor/OstrelEqAudioProcessor.h>

#include <gtest/gtest.h>

TEST (CompatibilityCorpus, EveryReleasesSavedStatesLoadWithTheirValues)
{
    const auto entries = CompatCorpus::entries ("states");
    ASSERT_FALSE (entries.empty()) << "no saved states under " << CompatCorpus::root().getFullPathName();

    for (const auto& entry : entries)
    {
        SCOPED_TRACE ((entry.release + "/states/" + entry.file.getFileName()).toStdString());
        juce::MemoryBlock blob;
        ASSERT_TRUE (entry.file.loadFileAsData (blob)) << "cannot read " << entry.file.getFullPathName();

        OstrelEqAudioProcessor processor;
        processor.setStateInformation (blob.getData(), (int) blob.getSize());

        // What the processor holds, as its own state gives it.
        juce::MemoryBlock now;
        processor.getStateInformation (now);
        EXPECT_EQ (CorpusValues::differences (entry.recorded, CorpusValues::fromStateBytes (now.getData(), now.getSize())), "");

        // What a host reads: each stored value narrowed to 32 bits, and the program.
        const auto recorded = CorpusValues::parse (entry.recorded);
        EXPECT_EQ (juce::String (processor.getCurrentProgram()), recorded["current_program"]);

        for (int i = 0; i < ParameterTable::numParameters; ++i)
        {
            const auto* name = ParameterTable::entries[i].name;
            EXPECT_EQ (processor.getParameters()[i]->getValue(), (float) std::strtod (recorded[name].toRawUTF8(), nullptr)) << name;
        }
    }
}
