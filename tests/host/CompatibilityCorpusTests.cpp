// Presets made by earlier releases (tests/compat/<release>/presets: the
// factory presets as .vstpreset files and the LV2 bundle's presets) load
// through the host into this build's bundles with exactly the values that
// release held after loading them.

#include "CompatCorpus.h"
#include "HostedCorpus.h"

#include <gtest/gtest.h>

TEST (CompatibilityCorpus, EveryReleasesPresetsLoadWithTheirValuesInBothFormats)
{
    const auto entries = CompatCorpus::entries ("presets");
    ASSERT_FALSE (entries.empty()) << "no presets under " << CompatCorpus::root().getFullPathName();

    int vst3 = 0, lv2 = 0;

    for (const auto& entry : entries)
    {
        SCOPED_TRACE ((entry.release + "/presets/" + entry.file.getFileName()).toStdString());
        ASSERT_TRUE (entry.file.existsAsFile()) << "values.txt lists a file that is missing";

        juce::String error;
        const auto held = HostedCorpus::heldAfterPreset (juce::File (LUMARIN_VST3_BUNDLE), juce::File (LUMARIN_LV2_BUNDLE),
                                                         entry.file, error);
        EXPECT_EQ (error, "");
        EXPECT_EQ (CorpusValues::differences (entry.recorded, held), "");
        ++(entry.file.hasFileExtension (".vstpreset") ? vst3 : lv2);
    }

    // Both kinds are in every release's corpus.
    EXPECT_GT (vst3, 0);
    EXPECT_GT (lv2, 0);
}
