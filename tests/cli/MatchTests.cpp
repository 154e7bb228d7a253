// lumarin match end to end: a reference rendered from the source through a
// known setting is matched again (rendered error within 0.1 dB), the same
// files always give the same preset, the preset loads through the
// framework's VST3 hosting with the values the printed --set line gives,
// the LV2 preset holds the same values, and bad input is refused without
// writing anything.

#include "CliFixture.h"
#include "HostedPreset.h"
#include "MatchMaterial.h"

#include <regex>

namespace
{
    // Every WAV written here and every call to material uses this one rate, so the source and the
    // reference always agree on it and no case depends on resampling.
    constexpr double rate = 44100.0;

    /** The match tests' material at this file's rate. */
    juce::AudioBuffer<float> material (double seconds, float rms, int seed)
    {
        return MatchMaterial::material (seconds, rate, rms, seed);
    }

    /** The number after `label` in the output ("error: 0.03 dB"); -1 when absent. */
    double numberAfter (const std::string& text, const std::string& label)
    {
        // Only the first occurrence counts, and std::atof stops at the first character that can't
        // be part of a number, so "error: 0.03 dB" gives 0.03.
        const auto at = text.find (label);
        return at == std::string::npos ? -1.0 : std::atof (text.c_str() + at + label.size());
    }

    /** The --set options of the "settings:" line. */
    std::vector<std::string> setOptions (const std::string& out)
    {
        std::vector<std::string> args;
        const auto at = out.find ("settings: ");

        if (at == std::string::npos)
            return args;

        // The 10 skipped characters are "settings: ". If the line has no newline, find returns
        // npos, the length wraps to a huge value, and substr takes the rest of the text.
        const auto line = out.substr (at + 10, out.find ('\n', at) - at - 10);
        // Each match captures one NAME=VALUE token up to the next space. It goes back in as the
        // pair "--set", token, so the list can be put straight into another command's arguments.
        const std::regex option ("--set (\\S+)");

        for (std::sregex_iterator i (line.begin(), line.end(), option), end; i != end; ++i)
            args.insert (args.end(), { "--set", (*i)[1].str() });

        return args;
    }

    // One setting to render and then recover. The strings use the same NAME=VALUE form as --set on
    // the command line.
    struct SelfMatchCase
    {
        const char* what;
        std::vector<std::string> sets;
    };

    /** Between them every band, both cuts and a switched-out section. */
    const std::vector<SelfMatchCase> selfMatchCases =
    {
        { "low, mid and high", { "LowFreq=80", "LowGain=6", "MidFreq=800", "MidGain=-4", "MidQ=1.5", "HighFreq=10", "HighGain=4" } },
        { "low-mid, high-mid, cuts", { "LowMidFreq=200", "LowMidGain=5", "LowMidQ=2", "HighMidFreq=5", "HighMidGain=-6", "HighMidQ=3",
                                       "LPHP_In=on", "HighpassFreq=60", "LowpassFreq=12", "LF_In=off" } },
    };
}

TEST_F (CliFixture, MatchFindsAKnownSettingAgainThroughRendering)
{
    // The source is written once and shared by both cases. The reference and the preset are
    // rewritten on each pass, which is why those commands carry -f.
    writeWav ("source.wav", material (12.0, 0.1f, 1), rate);

    for (const auto& c : selfMatchCases)
    {
        SCOPED_TRACE (c.what);
        std::vector<std::string> render { "render", "source.wav", "-o", "reference.wav", "-f" };

        for (const auto& s : c.sets)
            render.insert (render.end(), { "--set", s });

        // The reference comes from the source through the tool's own render, so a setting that
        // reproduces it exactly does exist.
        ASSERT_EQ (run (render).exitCode, 0);

        const auto matched = run ({ "match", "source.wav", "--reference", "reference.wav", "-o", "match.vstpreset", "-f" });
        ASSERT_EQ (matched.exitCode, 0) << matched.err;
        // Requiring more than 1 dB before the fit shows the setting really changed the sound, so
        // the small error afterwards is something the match achieved.
        EXPECT_GT (numberAfter (matched.out, "error before: "), 1.0) << matched.out;
        EXPECT_LT (numberAfter (matched.out, "after: "), 0.1) << matched.out;

        // What a listener gets: the source rendered through the preset,
        // measured against the reference from the audio.
        ASSERT_EQ (run ({ "render", "source.wav", "-o", "matched.wav", "--preset", "match.vstpreset", "-f" }).exitCode, 0);
        // --error-only measures matched.wav against the reference without fitting or writing a
        // preset. This checks the audio itself and not just the fit's own estimate.
        const auto measured = run ({ "match", "matched.wav", "--reference", "reference.wav", "--error-only" });
        ASSERT_EQ (measured.exitCode, 0) << measured.err;
        EXPECT_LT (numberAfter (measured.out, "error: "), 0.1) << measured.out;
        // The lower bound catches a missing label. numberAfter returns -1 then, and -1 would pass
        // the check above on its own.
        EXPECT_GE (numberAfter (measured.out, "error: "), 0.0) << measured.out;
    }
}

TEST_F (CliFixture, MatchIsDeterministicAndItsPresetLoadsWithThePrintedValues)
{
    writeWav ("source.wav", material (11.0, 0.1f, 2), rate);
    ASSERT_EQ (run ({ "render", "source.wav", "-o", "reference.wav", "--set", "MidGain=5", "--set", "HighGain=-3", "--set", "LowGain=2" }).exitCode, 0);

    // The two runs differ only in their output name, so any difference between them comes from the
    // match itself.
    const auto first = run ({ "match", "source.wav", "--reference", "reference.wav", "-o", "a.vstpreset" });
    const auto second = run ({ "match", "source.wav", "--reference", "reference.wav", "-o", "b.vstpreset" });
    ASSERT_EQ (first.exitCode, 0) << first.err;
    ASSERT_EQ (second.exitCode, 0) << second.err;

    juce::MemoryBlock a, b;
    ASSERT_TRUE (file ("a.vstpreset").loadFileAsData (a) && file ("b.vstpreset").loadFileAsData (b));
    // The two presets must be identical byte for byte, not just close in value.
    EXPECT_TRUE (a == b);
    auto secondOut = second.out;
    // 11 is the length of "b.vstpreset". Swapping in the other name lets the rest of the output be
    // compared exactly. If the name is missing, find gives npos and replace throws
    // std::out_of_range.
    secondOut.replace (secondOut.find ("b.vstpreset"), 11, "a.vstpreset");
    EXPECT_EQ (first.out, secondOut);

    // The printed line, pasted into another command, gives the preset's values.
    auto save = setOptions (first.out);
    ASSERT_FALSE (save.empty()) << first.out;
    // "preset save FILE" goes in front of the pasted --set pairs, giving a complete command.
    save.insert (save.begin(), { "preset", "save", "from-line.vstpreset" });
    ASSERT_EQ (run (save).exitCode, 0);

    auto fitted = loadWithPreset (file ("a.vstpreset"));
    auto pasted = loadWithPreset (file ("from-line.vstpreset"));
    ASSERT_NE (fitted, nullptr);
    ASSERT_NE (pasted, nullptr);
    int changed = 0;

    for (auto* p : fitted->getParameters())
    {
        // The bypass and "Program" parameters are left out; only the fitted settings are compared.
        if (p == fitted->getBypassParameter() || p->getName (100) == "Program")
            continue;

        const auto name = p->getName (100);
        // The tolerance of 1e-4 on normalised values leaves room for the rounding of the numbers
        // printed on the --set line.
        EXPECT_NEAR (p->getValue(), valueOf (*pasted, name), 1.0e-4) << name;
        // This counts parameters away from their defaults, to show that both presets carry a
        // fitted setting rather than agreeing only because both are defaults.
        changed += std::abs (p->getValue() - p->getDefaultValue()) > 1.0e-4f ? 1 : 0;
    }

    EXPECT_GE (changed, 2);   // a real fit, not the defaults
}

TEST_F (CliFixture, MatchRefusesBadInputAndWritesNothing)
{
    writeWav ("music.wav", material (11.0, 0.1f, 3), rate);
    // The silence is the same 11 seconds as the music, so only the missing sound, not the length,
    // can cause the refusal.
    juce::AudioBuffer<float> silence (2, (int) (11 * rate));
    silence.clear();
    writeWav ("silent.wav", silence, rate);
    writeWav ("faint.wav", material (11.0, 0.0002f, 4), rate);     // below -60 dBFS throughout
    // This file is readable but shorter than the others. The expected message pins only its start.
    writeWav ("short.wav", material (6.0, 0.1f, 5), rate);
    // This file has a .wav name but text content, so it can't be read as audio.
    ASSERT_TRUE (file ("text.wav").replaceWithText ("this is not audio\n"));
    ASSERT_TRUE (file ("folder.wav").createDirectory());
    // An existing output file. Every refused run must leave its text untouched.
    ASSERT_TRUE (file ("exists.vstpreset").replaceWithText ("keep me"));

    struct Case
    {
        const char* what;
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };

    const std::string out = "out.vstpreset";
    // In this table, exit code 1 goes with files that fail when read or written, and 2 with
    // arguments or outputs refused before any audio work.
    const std::vector<Case> cases =
    {
        { "silent source",       { "match", "silent.wav", "--reference", "music.wav", "-o", out }, 1, "silent.wav has no sound above -60 dBFS" },
        { "near-silent reference", { "match", "music.wav", "--reference", "faint.wav", "-o", out }, 1, "faint.wav has no sound above -60 dBFS" },
        { "too short",           { "match", "short.wav", "--reference", "music.wav", "-o", out }, 1, "short.wav has only 5." },
        { "not audio",           { "match", "music.wav", "--reference", "text.wav", "-o", out }, 1, "cannot read" },
        { "missing",             { "match", "nothere.wav", "--reference", "music.wav", "-o", out }, 1, "nothere.wav does not exist" },
        { "a directory",         { "match", "folder.wav", "--reference", "music.wav", "-o", out }, 1, "folder.wav is a directory" },
        { "amount 140",          { "match", "music.wav", "--reference", "music.wav", "-o", out, "--amount", "140" }, 2, "--amount must be between 0 and 100" },
        { "range below 10 Hz",   { "match", "music.wav", "--reference", "music.wav", "-o", out, "--range", "5:16000" }, 2, "--range must lie within 10 Hz to 24 kHz" },
        { "range above 24 kHz",  { "match", "music.wav", "--reference", "music.wav", "-o", out, "--range", "30:30k" }, 2, "--range must lie within" },
        { "range reversed",      { "match", "music.wav", "--reference", "music.wav", "-o", out, "--range", "16000:30" }, 2, "--range needs LO below HI" },
        { "range malformed",     { "match", "music.wav", "--reference", "music.wav", "-o", out, "--range", "30-16000" }, 2, "--range takes LO:HI" },
        { "bad smoothing",       { "match", "music.wav", "--reference", "music.wav", "-o", out, "--smoothing", "1/100" }, 2, "--smoothing takes" },
        { "no reference",        { "match", "music.wav", "-o", out }, 2, "--reference" },
        { "no output",           { "match", "music.wav", "--reference", "music.wav" }, 2, "-o PRESET.vstpreset" },
        { "not a preset name",   { "match", "music.wav", "--reference", "music.wav", "-o", "out.wav" }, 2, ".vstpreset" },
        { "output exists",       { "match", "music.wav", "--reference", "music.wav", "-o", "exists.vstpreset" }, 2, "use --force" },
        { "plot that is no PNG", { "match", "music.wav", "--reference", "music.wav", "-o", out, "--plot", "plot.jpg" }, 2, "PNG" },
        { "unwritable plot",     { "match", "music.wav", "--reference", "music.wav", "-o", out, "--plot", "/sys/lumarin-match.png" }, 1,
                                 "cannot write /sys/lumarin-match.png" },
    };

    // This directory listing is taken once. Each refused run must leave it unchanged, so no
    // partial preset or plot may remain.
    const auto before = filesInDir();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto r = run (c.args);
        EXPECT_EQ (r.exitCode, c.exitCode) << r.err;
        EXPECT_NE (r.err.find (c.message), std::string::npos) << r.err;
        // rfind from position 0 acts as a starts-with test.
        EXPECT_EQ (r.err.rfind ("lumarin: ", 0), 0u) << r.err;
        // Exactly one newline means the refusal is a single line.
        EXPECT_EQ (std::count (r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ (filesInDir(), before);
        EXPECT_EQ (file ("exists.vstpreset").loadFileAsString(), "keep me");
    }

    // With --force the existing preset is replaced by a real one.
    const auto forced = run ({ "match", "music.wav", "--reference", "music.wav", "-o", "exists.vstpreset", "-f" });
    EXPECT_EQ (forced.exitCode, 0) << forced.err;
    // A VST3 preset file begins with the "VST3" chunk ID, so this shows the placeholder text was
    // replaced by a real preset.
    EXPECT_TRUE (file ("exists.vstpreset").loadFileAsString().startsWith ("VST3"));
}

TEST_F (CliFixture, MatchWritesTheSameSettingAsAnLv2PresetInTheUsersFolder)
{
    writeWav ("source.wav", material (11.0, 0.1f, 6), rate);
    ASSERT_EQ (run ({ "render", "source.wav", "-o", "reference.wav", "--set", "LowMidGain=4", "--set", "HighGain=5" }).exitCode, 0);

    const std::vector<std::string> args { "--plugin", LUMARIN_VST3_BUNDLE, "match", "source.wav", "--reference", "reference.wav",
                                          "-o", "m.vstpreset", "--lv2", "Like The Reference" };
    // HOME points at the test directory, so the LV2 preset lands under the test's own .lv2 folder
    // rather than the real user's.
    const std::string home = "HOME=" + dir.getFullPathName().toStdString();
    // runWith sets the environment and starts the CLI binary, with the bundle named explicitly
    // through --plugin.
    const auto r = runWith ({ home }, LUMARIN_CLI_BINARY, args);
    ASSERT_EQ (r.exitCode, 0) << r.err;

    // The bundle name comes from the label: "Like The Reference" becomes "like-the-reference",
    // with ".preset.lv2" added.
    const auto bundle = file (".lv2/like-the-reference.preset.lv2");
    EXPECT_TRUE (bundle.getChildFile ("manifest.ttl").loadFileAsString().contains ("rdfs:seeAlso <like-the-reference.ttl>"));
    const auto ttl = bundle.getChildFile ("like-the-reference.ttl").loadFileAsString();
    EXPECT_TRUE (ttl.contains ("lv2:appliesTo <urn:qorv:lumarin>"));
    EXPECT_TRUE (ttl.contains ("rdfs:label \"Like The Reference\""));

    // The state the framework's LV2 wrapper restores: the saved state with
    // the values the VST3 preset gives through hosting.
    const auto base64 = ttl.fromFirstOccurrenceOf ("StateString> \"", false, false).upToFirstOccurrenceOf ("\"", false, false);
    juce::MemoryBlock blob;
    // The state string is base64. Once decoded it must be the framework's binary XML state, or the
    // next check fails.
    ASSERT_TRUE (blob.fromBase64Encoding (base64));
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);
    // No current_program attribute is stored, so restoring the state selects no program.
    EXPECT_FALSE (xml->hasAttribute ("current_program"));

    auto plugin = loadWithPreset (file ("m.vstpreset"));
    ASSERT_NE (plugin, nullptr);

    for (auto* p : plugin->getParameters())
    {
        if (p == plugin->getBypassParameter() || p->getName (100) == "Program")
            continue;

        // The hosted plug-in's parameters are the reference: each one must appear as an attribute
        // of the same name, holding the value the VST3 preset loaded.
        ASSERT_TRUE (xml->hasAttribute (p->getName (100))) << p->getName (100);
        EXPECT_NEAR (xml->getDoubleAttribute (p->getName (100)), p->getValue(), 1.0e-6) << p->getName (100);
    }

    // An existing preset is replaced only with --force.
    const auto again = runWith ({ home }, LUMARIN_CLI_BINARY, args);
    // The same arguments again, without --force. This time the existing bundle is refused with a
    // usage error.
    EXPECT_EQ (again.exitCode, 2);
    EXPECT_NE (again.err.find ("like-the-reference.preset.lv2 exists; use --force"), std::string::npos) << again.err;
}
