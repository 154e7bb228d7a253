// Which bundle the tool loads without --plugin: the build's for the tool in
// the build tree, the installed one for an installed copy of the tool, and
// $LUMARIN_PLUGIN over both. `lumarin info` says which it loaded.

#include "CliFixture.h"

TEST_F (CliFixture, AnInstalledToolLoadsTheInstalledPlugin)
{
    // A home directory inside the test folder holds both the installed tool and the installed
    // bundle, away from the real user's.
    const auto home = file ("home");
    const auto installedTool = home.getChildFile (".local/bin/lumarin");
    const auto installedBundle = home.getChildFile (".vst3/Lumarin.vst3");
    ASSERT_TRUE (installedTool.getParentDirectory().createDirectory());
    // The installed tool is a copy of the built binary, so only its location differs between the
    // built and installed cases. Its execute permission is set explicitly so that it can be
    // started.
    ASSERT_TRUE (juce::File (LUMARIN_CLI_BINARY).copyFileTo (installedTool));
    ASSERT_TRUE (installedTool.setExecutePermission (true));

    const std::string homeVar = "HOME=" + home.getFullPathName().toStdString();
    const std::string built = LUMARIN_CLI_BINARY, installed = installedTool.getFullPathName().toStdString();
    // Started by name, found on the PATH, as a user starts it.
    const std::string builtOnPath = "PATH=" + juce::File (LUMARIN_CLI_BINARY).getParentDirectory().getFullPathName().toStdString() + ":/usr/bin:/bin";
    // Only the installed tool's directory and the system directories are searched, so the plain
    // name "lumarin" starts the installed copy.
    const std::string installedOnPath = "PATH=" + installedTool.getParentDirectory().getFullPathName().toStdString() + ":/usr/bin:/bin";
    const std::string builtBundle = juce::File (LUMARIN_VST3_BUNDLE).getFullPathName().toStdString();
    const std::string installedPath = installedBundle.getFullPathName().toStdString();

    struct Case
    {
        const char* what;
        bool bundleInstalled;
        std::vector<std::string> environment;
        std::string binary;
        int exitCode;
        std::string says;
    };

    // Each case pairs an environment and a binary with the line info must print. The last case's
    // message lists every place the installed tool searched.
    const Case cases[] =
    {
        { "built tool, nothing installed",   false, { homeVar, "-u LUMARIN_PLUGIN" }, built, 0,
          "Bundle:   " + builtBundle + " (this build's)" },
        { "built tool beside an install",    true,  { homeVar, "-u LUMARIN_PLUGIN" }, built, 0,
          "Bundle:   " + builtBundle + " (this build's)" },
        { "built tool on the PATH",          true,  { homeVar, "-u LUMARIN_PLUGIN", builtOnPath }, "lumarin", 0,
          "Bundle:   " + builtBundle + " (this build's)" },
        { "installed tool",                  true,  { homeVar, "-u LUMARIN_PLUGIN" }, installed, 0,
          "Bundle:   " + installedPath + " (installed)" },
        { "installed tool on the PATH",      true,  { homeVar, "-u LUMARIN_PLUGIN", installedOnPath }, "lumarin", 0,
          "Bundle:   " + installedPath + " (installed)" },
        { "installed tool, told otherwise",  true,  { homeVar, "LUMARIN_PLUGIN=" + builtBundle }, installed, 0,
          "Bundle:   " + builtBundle + " ($LUMARIN_PLUGIN)" },
        { "installed tool, no plug-in",      false, { homeVar, "-u LUMARIN_PLUGIN" }, installed, 1,
          "no Lumarin plug-in found (looked in " + installedPath + ", /usr/local/lib/vst3/Lumarin.vst3, /usr/lib/vst3/Lumarin.vst3)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The installed bundle is removed before every case, so one case's install never carries
        // into the next.
        installedBundle.deleteRecursively();

        // The installed plug-in is the build's bundle under the installed name.
        if (c.bundleInstalled)
            ASSERT_TRUE (juce::File (LUMARIN_VST3_BUNDLE).copyDirectoryTo (installedBundle));

        const auto r = runWith (c.environment, c.binary, { "info" });
        EXPECT_EQ (r.exitCode, c.exitCode) << r.err;
        // Output and errors are searched together, because a failing case reports on a different
        // stream from a successful one.
        EXPECT_NE ((r.out + r.err).find (c.says), std::string::npos) << r.out << r.err;
    }
}
