/*
 * Writes a user LV2 preset as a bundle under ~/.lv2: a manifest naming the preset file and the
 * plug-in, and a preset file whose state holds the saved-state blob as base64. check rejects an
 * empty name and refuses an existing bundle unless forced. write repeats that check, builds both
 * files in a sibling ".partial" folder, then removes any old bundle and moves the new folder into
 * place; on any exception it deletes the temporary folder and rethrows.
 */
#include "preset/Lv2UserPreset.h"

#include "preset/Lv2Preset.h"
#include "util/AtomicOutput.h"
#include "util/CliError.h"

#include <processor/SavedState.h>

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
    // Used both as the preset's lv2:appliesTo target and as the base of the state key.
    const juce::String pluginUri (LUMARIN_LV2_URI);

    // Both files start with these prefixes, so each one parses on its own.
    const char* prefixes =
        "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
        "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
        "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
        "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n";

    /** The saved state with the values and no program index, so loading the
        preset changes the current program's values, not which one is current. */
    juce::MemoryBlock stateBlob (const ParameterValues& values)
    {
        auto xml = SavedState::createElement (values, 0);
        xml->removeAttribute (SavedState::programAttribute);
        juce::MemoryBlock blob;
        // The framework's binary XML form, which stateProperty then writes as base64.
        juce::AudioProcessor::copyXmlToBinary (*xml, blob);
        return blob;
    }

    void writeText (const juce::File& file, const juce::String& text)
    {
        // Written as plain text without a byte-order mark and with "\n" line endings on every
        // platform.
        if (! file.replaceWithText (text, false, false, "\n"))
            throw Cli::cannotWrite (file.getFullPathName().toStdString(), errno);
    }
}

juce::File Lv2UserPreset::bundleFor (const juce::String& name)
{
    // For example "Warm Vocal" becomes ~/.lv2/warm-vocal.preset.lv2; names that differ only in
    // case or punctuation share one bundle.
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
               .getChildFile (".lv2").getChildFile (Lv2Preset::slug (name) + ".preset.lv2");
}

void Lv2UserPreset::check (const juce::String& name, bool force)
{
    // A name of only spaces is rejected too, before anything is created.
    if (name.trim().isEmpty())
        throw Cli::usage ("match: --lv2 needs a preset name");

    const auto bundle = bundleFor (name);

    if (bundle.exists() && ! force)
        throw Cli::usage ("LV2 preset " + bundle.getFullPathName().toStdString() + " exists; use --force to replace it");
}

void Lv2UserPreset::write (const juce::String& name, const ParameterValues& values, bool force)
{
    // Repeated here so that write never replaces a bundle unless `force` is given.
    check (name, force);
    const auto bundle = bundleFor (name);
    const auto fileName = Lv2Preset::slug (name) + ".ttl";
    AtomicOutput::createFolder (bundle.getParentDirectory());

    // Clears a ".partial" folder left over from an earlier interrupted write.
    const auto temporary = bundle.getSiblingFile (bundle.getFileName() + ".partial");
    temporary.deleteRecursively();
    AtomicOutput::createFolder (temporary);

    try
    {
        // The relative <fileName> resolves inside the bundle; rdfs:seeAlso points the host at the
        // file holding the full preset.
        writeText (temporary.getChildFile ("manifest.ttl"),
                   juce::String (prefixes) + "<" + fileName + ">\n"
                   "\ta pset:Preset ;\n"
                   "\tlv2:appliesTo <" + pluginUri + "> ;\n"
                   "\trdfs:seeAlso <" + fileName + "> .\n");
        // The subject "<>" is the preset file itself; no port values are given, so the host
        // restores only the state.
        writeText (temporary.getChildFile (fileName),
                   juce::String (prefixes) + Lv2Preset::presetStatement ("<>", pluginUri, name,
                                                                          Lv2Preset::stateProperty (pluginUri, stateBlob (values))));

        // The old bundle is removed only after both new files are written, so an error before this
        // point leaves it untouched.
        if (bundle.exists() && ! bundle.deleteRecursively())
            throw Cli::failed ("cannot replace " + bundle.getFullPathName().toStdString());

        if (! temporary.moveFileTo (bundle))
            throw Cli::failed ("cannot write " + bundle.getFullPathName().toStdString());
    }
    catch (...)
    {
        // Removes the half-built folder so the next run starts clean, then passes the error on.
        temporary.deleteRecursively();
        throw;
    }
}
