// lumarin: the Lumarin equaliser from the command line. Loads the plug-in
// bundle through the framework's VST3 hosting, as a DAW does, to render
// audio files, plot responses, capture the editor, keep presets and fit
// its knobs to a reference's tonal balance.
//
// Exit codes: 0 success, 2 usage error, 1 any other failure; a one-line
// reason on stderr.

#include "commands/CommonOptions.h"
#include "commands/DemoCommand.h"
#include "commands/InfoCommand.h"
#include "commands/MatchCommand.h"
#include "commands/PresetCommand.h"
#include "commands/RenderCommand.h"
#include "commands/ResponseCommand.h"
#include "commands/ScreenshotCommand.h"
#include "plugin/Framework.h"
#include "screen/VirtualDisplay.h"
#include "util/AtomicOutput.h"
#include "util/CliError.h"

#include <csignal>
#include <iostream>

namespace
{
    /** Ctrl-C or a kill leaves no half-written output behind. */
    void onSignal (int signal)
    {
        AtomicOutput::removeAllPending();
        VirtualDisplay::stopServerNow();
        std::_Exit (128 + signal);
    }

    /** When the command line stops where a subcommand belongs, the reason
        that names the word found there ("lumarin bogus", "lumarin preset
        bogus"), or that none is, with the list of those there are; empty
        when the error is another. */
    std::string missingSubcommand (CLI::App& app)
    {
        CLI::App* level = &app;
        std::string path = "lumarin";

        for (auto parsed = level->get_subcommands(); ! parsed.empty(); parsed = level->get_subcommands())
        {
            level = parsed.front();
            path += " " + level->get_name();
        }

        if (level->get_require_subcommand_min() == 0)
            return {};

        std::string names;

        for (const auto* sub : level->get_subcommands ([] (CLI::App*) { return true; }))
            names += (names.empty() ? "" : ", ") + sub->get_name();

        // A word the subcommand did not take falls through to the top.
        for (const auto& word : app.remaining (true))
            if (! word.empty() && word[0] != '-')
                return "\"" + word + "\" is not a subcommand of " + path + "; the subcommands are " + names
                       + " (see " + path + " --help)";

        return (level == &app ? std::string ("a subcommand is needed") : level->get_name() + " needs a subcommand")
               + ": " + names + " (see " + path + " --help)";
    }

    int fail (int code, const std::string& message)
    {
        Framework::stop();
        std::cerr << "lumarin: " << message << std::endl;
        return code;
    }
}

int main (int argc, char** argv)
{
    std::signal (SIGINT, onSignal);
    std::signal (SIGTERM, onSignal);
    std::signal (SIGHUP, onSignal);

    CLI::App app ("Lumarin, a stereo channel equaliser, from the command line.\n"
                  "The plug-in is loaded as a DAW loads it: --plugin PATH, else $LUMARIN_PLUGIN,\n"
                  "else (run from the build tree) the bundle the build made, else the installed\n"
                  "~/.vst3/Lumarin.vst3, else /usr/local/lib/vst3 or /usr/lib/vst3. lumarin info\n"
                  "shows which it loaded.", "lumarin");
    app.require_subcommand (1);
    app.fallthrough();
    app.set_version_flag ("--version", "lumarin " LUMARIN_VERSION);

    CommonOptions common;
    app.add_option ("--plugin", common.plugin, "The plug-in bundle to load (a Lumarin.vst3 folder)")->type_name ("PATH");

    addInfoCommand (app, common);
    addRenderCommand (app, common);
    addResponseCommand (app, common);
    addScreenshotCommand (app, common);
    addPresetCommand (app, common);
    addDemoCommand (app, common);
    addMatchCommand (app, common);

    try
    {
        app.parse (argc, argv);
    }
    catch (const CLI::CallForHelp&)        { std::cout << app.help(); return Cli::success; }
    catch (const CLI::CallForAllHelp&)     { std::cout << app.help ("", CLI::AppFormatMode::All); return Cli::success; }
    catch (const CLI::CallForVersion&)     { std::cout << "lumarin " LUMARIN_VERSION << std::endl; return Cli::success; }
    catch (const CLI::ParseError& e)
    {
        // CLI11 answers help for a subcommand through the same path.
        if (e.get_exit_code() == 0)
        {
            app.exit (e);
            return Cli::success;
        }

        if (const auto reason = missingSubcommand (app); ! reason.empty() && dynamic_cast<const CLI::RequiredError*> (&e) != nullptr)
            return fail (Cli::usageError, reason);

        auto message = std::string (e.what());
        return fail (Cli::usageError, message + " (see lumarin --help)");
    }
    catch (const Cli::Error& e)            { return fail (e.code, e.what()); }
    catch (const std::exception& e)        { return fail (Cli::failure, e.what()); }

    Framework::stop();
    return Cli::success;
}
