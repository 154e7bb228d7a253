// lumarin-compat-presets VST3_BUNDLE LV2_BUNDLE DIR: loads every preset file
// in DIR (*.vstpreset through the VST3 bundle, *.ttl LV2 presets through the
// LV2 bundle) into a fresh instance, as a DAW does, and writes DIR/values.txt:
// what the plug-in held after each (see CorpusValues.h).
// tools/compat/make-corpus.sh runs it for a release's folder of the
// compatibility corpus; the host tests load the same files with later builds.

#include "HostedCorpus.h"

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc != 4)
    {
        std::cerr << "usage: lumarin-compat-presets VST3_BUNDLE LV2_BUNDLE DIR" << std::endl;
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto vst3 = cwd.getChildFile (argv[1]), lv2 = cwd.getChildFile (argv[2]), dir = cwd.getChildFile (argv[3]);

    auto files = dir.findChildFiles (juce::File::findFiles, false, "*.vstpreset;*.ttl");
    files.sort();

    if (files.isEmpty())
    {
        std::cerr << "no presets in " << dir.getFullPathName() << std::endl;
        return 1;
    }

    juce::String values;
    values << "# What Lumarin " LUMARIN_VERSION " holds after loading each preset into a fresh instance\n"
           << "# (.vstpreset through its VST3 bundle, .ttl through its LV2 bundle; see tools/compat/CorpusValues.h).\n";

    for (const auto& file : files)
    {
        juce::String error;
        const auto held = HostedCorpus::heldAfterPreset (vst3, lv2, file, error);

        if (held.isEmpty())
        {
            std::cerr << file.getFileName() << ": " << (error.isNotEmpty() ? error : juce::String ("the plug-in holds no readable state")) << std::endl;
            return 1;
        }

        values << file.getFileName().replace (" ", "%20") << " " << held << "\n";
    }

    if (! dir.getChildFile ("values.txt").replaceWithText (values, false, false, "\n"))
    {
        std::cerr << "cannot write values.txt" << std::endl;
        return 1;
    }

    std::cout << "recorded " << files.size() << " presets in " << dir.getChildFile ("values.txt").getFullPathName() << std::endl;
    return 0;
}
