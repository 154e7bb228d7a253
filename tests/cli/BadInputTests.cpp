// Every kind of bad input ends the command with its exit code and a one-line
// reason on stderr, and leaves no output file (and no temporary) behind.

#include "CliFixture.h"

namespace
{
    // One command that must fail: its arguments, run in the fixture's folder, the exit code
    // expected, text the stderr line must contain, and a file that must not exist afterwards.
    struct BadInputCase
    {
        const char* what;
        std::vector<std::string> args;
        // The table uses 2 for rejected arguments and options (an existing output without --force
        // included) and 1 for inputs, presets, folders or the plug-in that cannot be found, read,
        // written or loaded.
        int exitCode;
        const char* message;      ///< part of the reason
        const char* output;       ///< the file that must not appear ("" when none is named)
        // False for the two cases that pass their own --plugin path instead of the built bundle.
        bool withPlugin = true;
    };

    // Every row runs in the same folder, so no case may create anything: after each run the
    // listing is compared with the one taken before the first.
    const std::vector<BadInputCase> badInputCases =
    {
        { "missing input",          { "render", "nothere.wav", "-o", "out.wav" }, 1, "does not exist", "out.wav" },
        { "input that is no audio", { "render", "text.wav", "-o", "out.wav" }, 1, "cannot read", "out.wav" },
        { "input with 3 channels",  { "render", "three.wav", "-o", "out.wav" }, 1, "mono and stereo", "out.wav" },
        { "unknown parameter",      { "render", "in.wav", "-o", "out.wav", "--set", "Loudness=3" }, 2,
                                    "unknown parameter \"Loudness\"; valid names: LowFreq, LowGain", "out.wav" },
        { "malformed value",        { "render", "in.wav", "-o", "out.wav", "--set", "LowGain=loud" }, 2, "malformed value", "out.wav" },
        { "setting without =",      { "render", "in.wav", "-o", "out.wav", "--set", "LowGain" }, 2, "NAME=VALUE", "out.wav" },
        { "unit of another kind",   { "render", "in.wav", "-o", "out.wav", "--set", "HighMidFreq=3.5dB" }, 2, "HighMidFreq is set in kHz or Hz (1.8 kHz to 16.0 kHz)", "out.wav" },
        { "frequency beyond range", { "render", "in.wav", "-o", "out.wav", "--set", "LowpassFreq=23000Hz" }, 2,
                                    "LowpassFreq goes from 5.0 kHz to 22.0 kHz", "out.wav" },
        { "on/off for a knob",      { "render", "in.wav", "-o", "out.wav", "--set", "MidGain=on" }, 2, "malformed value", "out.wav" },
        { "beyond the range",       { "render", "in.wav", "-o", "out.wav", "--set", "LowGain=30" }, 2,
                                    "LowGain goes from -12.0 dB to 12.0 dB", "out.wav" },
        { "bad value, new out-dir", { "render", "in.wav", "--out-dir", "newdir", "--set", "LowGain=30" }, 2,
                                    "out of range", "newdir" },
        { "normalised beyond 1",    { "render", "in.wav", "-o", "out.wav", "--set", "MidGain=1.5n" }, 2, "out of range", "out.wav" },
        { "preset that is not one", { "render", "in.wav", "-o", "out.wav", "--preset", "text.wav" }, 1, "not a Lumarin preset", "out.wav" },
        { "preset of another one",  { "render", "in.wav", "-o", "out.wav", "--preset", "other.vstpreset" }, 1,
                                    "belongs to another plug-in", "out.wav" },
        { "missing preset",         { "render", "in.wav", "-o", "out.wav", "--preset", "none.vstpreset" }, 1, "does not exist", "out.wav" },
        { "output folder missing",  { "render", "in.wav", "-o", "no/such/folder/out.wav" }, 1, "does not exist", "" },
        { "output over the input",  { "render", "in.wav", "-o", "in.wav", "--force" }, 2, "would overwrite an input", "" },
        { "output over the preset", { "preset", "save", "p.vstpreset", "--preset", "p.vstpreset", "--force" }, 2,
                                    "would overwrite an input", "" },
        { "output exists",          { "render", "in.wav", "-o", "exists.wav" }, 2, "use --force", "" },
        { "unknown output format",  { "render", "in.wav", "-o", "out.xyz" }, 2, "unknown audio extension", "out.xyz" },
        { "two inputs to one -o",   { "render", "in.wav", "in2.wav", "-o", "out.wav" }, 2, "--out-dir", "out.wav" },
        { "plot that is no PNG",    { "response", "-o", "plot.txt" }, 2, "PNG", "plot.txt" },
        { "response bad setting",   { "response", "-o", "plot.png", "--compare", "Nonsense=1" }, 2, "unknown parameter", "plot.png" },
        { "bad screenshot size",    { "screenshot", "-o", "shot.png", "--size", "big" }, 2, "WIDTHxHEIGHT", "shot.png" },
        { "screenshot zoom too big", { "screenshot", "-o", "shot.png", "--zoom", "9" }, 2, "--zoom", "shot.png" },
        { "unknown subcommand",     { "equalise" }, 2, "lumarin --help", "" },
        { "not a subcommand",       { "bogus" }, 2,
                                    "\"bogus\" is not a subcommand of lumarin; the subcommands are info, render, response, screenshot, preset, demo, match", "" },
        { "not a preset subcommand", { "preset", "bogus" }, 2,
                                    "\"bogus\" is not a subcommand of lumarin preset; the subcommands are save, show, list", "" },
        { "no such preset to compare", { "response", "-o", "plot.png", "--compare", "No Such Preset" }, 1,
                                    "there is no factory preset or file named \"No Such Preset\"", "plot.png" },
        { "no such preset to start", { "render", "in.wav", "-o", "out.wav", "--preset", "Vocal Presents" }, 1,
                                    "; the factory presets are \"Vocal Presence\", \"Tight Kick\"", "out.wav" },
        { "no jobs",                { "render", "in.wav", "-o", "out.wav", "--jobs", "0" }, 2, "--jobs must be 1 or more", "out.wav" },
        { "negative jobs",          { "render", "in.wav", "-o", "out.wav", "--jobs", "-3" }, 2, "--jobs must be 1 or more", "out.wav" },
        { "quality beyond 10",      { "render", "in.wav", "-o", "out.mp3", "--quality", "11" }, 2,
                                    "--quality must be between 0 and 10", "out.mp3" },
        // A folder the system refuses (even to root): the file asked for is
        // named, with the system's reason, by every command that writes.
        { "unwritable folder, audio", { "render", "in.wav", "-o", "/sys/lumarin-cli-test.wav" }, 1,
                                    "cannot write /sys/lumarin-cli-test.wav: Permission denied", "" },
        { "unwritable folder, preset", { "preset", "save", "/sys/lumarin-cli-test.vstpreset" }, 1,
                                    "cannot write /sys/lumarin-cli-test.vstpreset: Permission denied", "" },
        { "unwritable folder, plot", { "response", "-o", "/sys/lumarin-cli-test.png" }, 1,
                                    "cannot write /sys/lumarin-cli-test.png: Permission denied", "" },
        { "unwritable out-dir",     { "render", "in.wav", "--out-dir", "/sys/lumarin-cli-test" }, 1,
                                    "cannot create folder /sys/lumarin-cli-test: ", "" },   // EPERM for root
        { "unknown option",         { "render", "in.wav", "-o", "out.wav", "--loud" }, 2, "--loud", "out.wav" },
        { "no plug-in there",       { "--plugin", "nowhere/Lumarin.vst3", "render", "in.wav", "-o", "out.wav" }, 1,
                                    "no Lumarin plug-in found (looked in", "out.wav", false },
        { "bundle that won't load", { "--plugin", "Fake.vst3", "render", "in.wav", "-o", "out.wav" }, 1,
                                    "cannot load the plug-in", "out.wav", false },
    };
}

// Prepares every input the table names, then runs each case and checks its exit code, its stderr
// and that the folder is unchanged; a final forced render checks that an existing output can still
// be replaced.
TEST_F (CliFixture, BadInputExitsWithAReasonAndLeavesNoOutput)
{
    // in.wav is stereo and in2.wav mono, both 4800 samples at 48 kHz (0.1 s), so the forced render
    // at the end must give 4800 samples too.
    writeWav ("in.wav", testSignal (2, 4800, 48000.0, 0.5f, 1), 48000.0);
    writeWav ("in2.wav", testSignal (1, 4800, 48000.0, 0.5f, 2), 48000.0);
    // Three channels, for the case where only mono and stereo are accepted.
    writeWav ("three.wav", testSignal (3, 4800, 48000.0, 0.5f, 3), 48000.0);
    ASSERT_TRUE (file ("text.wav").replaceWithText ("this is not audio\n"));
    ASSERT_TRUE (file ("exists.wav").replaceWithText ("keep me"));
    // A valid preset made by the tool itself; the cases that need one use it, and its bytes are
    // kept to check that no case rewrites it.
    ASSERT_EQ (run ({ "preset", "save", "p.vstpreset", "--set", "MidGain=0.7n" }).exitCode, 0);
    juce::MemoryBlock preset;
    ASSERT_TRUE (file ("p.vstpreset").loadFileAsData (preset));

    // The same file with another plug-in's class in its header.
    auto other = preset;
    // Setting the byte to whichever of 'A' and 'B' it is not guarantees a change even when it
    // already holds one of them.
    static_cast<char*> (other.getData())[8] = static_cast<char*> (other.getData())[8] == 'A' ? 'B' : 'A';
    ASSERT_TRUE (file ("other.vstpreset").replaceWithData (other.getData(), other.getSize()));
    // A folder shaped like a bundle, with the platform folder inside but nothing in it, for the
    // case whose bundle cannot load.
    ASSERT_TRUE (file ("Fake.vst3/Contents/x86_64-linux").createDirectory());

    // Taken after all setup; run deletes its .stdout and .stderr files, so they never show in this
    // listing.
    const auto before = filesInDir();

    for (const auto& c : badInputCases)
    {
        SCOPED_TRACE (c.what);
        const auto r = run (c.args, c.withPlugin);

        EXPECT_EQ (r.exitCode, c.exitCode) << r.err;
        // The reason text must appear somewhere in stderr; it need not be the whole line.
        EXPECT_NE (r.err.find (c.message), std::string::npos) << r.err;

        // One line, naming the tool, and no temporary file's name.
        EXPECT_EQ (r.err.rfind ("lumarin: ", 0), 0u) << r.err;
        // Exactly one newline: the reason ends its line and no second line, such as a usage text,
        // follows.
        EXPECT_EQ (std::count (r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ (r.err.find (".partial"), std::string::npos) << r.err;

        // An empty output string marks cases with no file to check, such as those whose output
        // already exists or cannot be written.
        if (*c.output != 0)
            EXPECT_FALSE (file (c.output).exists());

        // Nothing written, nothing half-written, nothing changed.
        EXPECT_EQ (filesInDir(), before);
        // exists.wav is also the output of the 'output exists' case, so its text must survive
        // every run.
        EXPECT_EQ (file ("exists.wav").loadFileAsString(), "keep me");
        juce::MemoryBlock presetNow;
        // Compared byte for byte: the output-over-the-preset case names p.vstpreset as both preset
        // and output and must leave it as written.
        EXPECT_TRUE (file ("p.vstpreset").loadFileAsData (presetNow) && presetNow == preset);
    }

    // With --force the existing output is replaced, by a complete file.
    const auto forced = run ({ "render", "in.wav", "-o", "exists.wav", "--force" });
    // After all the failing runs exists.wav still holds its text, so this checks that --force
    // really overwrites it.
    EXPECT_EQ (forced.exitCode, 0) << forced.err;
    // 4800 is the sample count of in.wav, so the replacement holds the whole render, not a
    // truncated one.
    EXPECT_EQ (readAudio ("exists.wav").getNumSamples(), 4800);
}

// Each subcommand's --help exits 0 and prints a usage naming "lumarin <command>" on stdout.
TEST_F (CliFixture, EveryCommandHasHelp)
{
    // The same seven subcommands that the 'not a subcommand' case lists in its message.
    for (const auto& command : { "info", "render", "response", "screenshot", "preset", "demo", "match" })
    {
        SCOPED_TRACE (command);
        const auto r = run ({ command, "--help" });
        EXPECT_EQ (r.exitCode, 0) << r.err;
        EXPECT_NE (r.out.find (std::string ("lumarin ") + command), std::string::npos) << r.out;
    }

    // --help wins over a full set of other arguments: in.wav does not exist in this test's fresh
    // folder, yet the render usage with its --set option is expected on stdout.
    const auto usage = run ({ "render", "in.wav", "-o", "o.wav", "--help" });
    EXPECT_NE (usage.out.find ("--set NAME=VALUE"), std::string::npos) << usage.out;
}
