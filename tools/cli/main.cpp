// lumarin: the Lumarin equaliser from the command line. Loads the plug-in
// bundle through the framework's VST3 hosting, as a DAW does, to render
// audio files, plot responses, capture the editor and keep presets.
//
// Exit codes: 0 success, 2 usage error, 1 any other failure; a one-line
// reason on stderr.

#include "AtomicOutput.h"
#include "CliError.h"
#include "CommonOptions.h"
#include "DemoCommand.h"
#include "Framework.h"
#include "InfoCommand.h"
#include "PresetCommand.h"
#include "RenderCommand.h"
#include "ResponseCommand.h"
#include "ScreenshotCommand.h"
#include "VirtualDisplay.h"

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
                  "else the bundle the build made, else ~/.vst3/Lumarin.vst3.", "lumarin");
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

        auto message = std::string (e.what());
        return fail (Cli::usageError, message + " (see lumarin --help)");
    }
    catch (const Cli::Error& e)            { return fail (e.code, e.what()); }
    catch (const std::exception& e)        { return fail (Cli::failure, e.what()); }

    Framework::stop();
    return Cli::success;
}
