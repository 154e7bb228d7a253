/*
 * Opens the plug-in's editor with one setting in a display big enough for the zoom asked for,
 * captures it and writes it as a PNG. The picture can then be rescaled to fit a requested size.
 * run() checks the options and prepares the display. writeScreenshot() hides the user's saved
 * configuration, captures, optionally rescales and commits the file through AtomicOutput.
 */
#include "commands/ScreenshotCommand.h"

#include "editor/PanelLayout.h"

#include "plugin/Framework.h"
#include "plugin/HostedPlugin.h"
#include "plugin/PluginLocator.h"
#include "response/PngFile.h"
#include "screen/EditorScreenshot.h"
#include "screen/VirtualDisplay.h"
#include "util/AtomicOutput.h"
#include "util/CliError.h"

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <regex>

namespace
{
    struct ScreenshotOptions
    {
        std::string output, size;
        double zoom = 1.0;
    };


    // An empty text returns an empty rectangle, which writeScreenshot reads as "keep the captured
    // size"; "800x163" or "800X163" give 800 by 163.
    juce::Rectangle<int> parseSize (const std::string& text)
    {
        if (text.empty())
            return {};

        std::smatch m;

        // At most five digits per side keeps std::stoi within int range; larger values then fail
        // the bounds check below.
        if (! std::regex_match (text, m, std::regex (R"((\d{1,5})[xX](\d{1,5}))")))
            throw Cli::usage ("screenshot: --size takes WIDTHxHEIGHT, e.g. 800x163");

        const int w = std::stoi (m[1]), h = std::stoi (m[2]);

        if (w < 100 || h < 20 || w > 4096 || h > 4096)
            throw Cli::usage ("screenshot: --size must be between 100x20 and 4096x4096");

        // Width and height at the origin; only the size is used.
        return { w, h };
    }

    void run (const ScreenshotOptions& o, const CommonOptions& common)
    {
        const auto png = resolve (o.output);

        if (! png.hasFileExtension ("png"))
            throw Cli::usage ("screenshot: the picture is a PNG file (-o FILE.png)");

        const auto size = parseSize (o.size);
        const Setting setting (common.sets, common.preset);
        juce::Array<juce::File> inputs;

        if (! common.preset.empty())
            inputs.add (resolve (common.preset));

        // The plug-in opens no larger than the screen it is on: the picture
        // at the zoom asked for needs a screen with room for it (and the
        // window's margin, EditorScreenshot).
        VirtualDisplay::ensureRoomFor ((int) std::ceil (PanelLayout::width * o.zoom) + 40, (int) std::ceil (PanelLayout::height * o.zoom) + 40);
        // After ensureRoomFor, so the framework connects to a display that can hold the window.
        // With the 1024x209 panel named in the --size help and --zoom 2, the screen needs 2088 by
        // 458.
        Framework::start (true);
        writeScreenshot (PluginLocator::locate (common.plugin), setting, png, size, common.force, inputs, (float) o.zoom);
    }
}

void writeScreenshot (const juce::File& bundle, const Setting& setting, const juce::File& png,
                      juce::Rectangle<int> size, bool force, const juce::Array<juce::File>& inputs,
                      float zoom)
{
    // Checked before the plug-in is loaded, so a refused output costs no capture.
    AtomicOutput::check (png, force, inputs);

    // The picture's size is the panel's times the zoom asked for here,
    // whatever zoom the user last chose in the plug-in (it keeps that in the
    // user's configuration folder): the plug-in is shown a folder with none.
    const auto noSettings = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("lumarin-screenshot-settings", {}, false);
    // The last argument (1) overwrites any XDG_CONFIG_HOME already set.
    setenv ("XDG_CONFIG_HOME", noSettings.getFullPathName().toRawUTF8(), 1);

    HostedPlugin plugin (bundle, 48000.0, 2);
    setting.applyTo (plugin);
    auto image = EditorScreenshot::capture (plugin, zoom);
    // Kept before any rescale, for the "scaled from" note in the message.
    const auto shown = image.getBounds();

    // Another size is the picture scaled to fit, keeping its proportions.
    if (! size.isEmpty() && size.getWidth() > 0)
    {
        // The smaller ratio makes the picture fit inside both limits. For a 2048x418 capture and
        // --size 800x163: 800/2048 ≈ 0.3906 and 163/418 ≈ 0.3900. The result is 0.3900, giving
        // 799x163.
        const double scale = juce::jmin (size.getWidth() / (double) shown.getWidth(), size.getHeight() / (double) shown.getHeight());
        // jmax keeps each side at least one pixel when a very uneven shape rounds a side to zero.
        image = image.rescaled (juce::jmax (1, juce::roundToInt (shown.getWidth() * scale)),
                                juce::jmax (1, juce::roundToInt (shown.getHeight() * scale)),
                                juce::Graphics::highResamplingQuality);
    }

    AtomicOutput out (png, force, inputs);
    out.write (encodePng (image));
    out.commit();
    // "scaled from" appears only when the rescale changed the bounds.
    std::cout << "wrote " << png.getFullPathName() << " (" << image.getWidth() << "x" << image.getHeight()
              << (image.getBounds() != shown ? ", scaled from " + juce::String (shown.getWidth()) + "x" + juce::String (shown.getHeight()) : juce::String())
              << ")" << std::endl;
}

void addScreenshotCommand (CLI::App& app, CommonOptions& common)
{
    auto options = std::make_shared<ScreenshotOptions>();
    auto* command = app.add_subcommand ("screenshot", "Open the editor with a setting and save what it shows");

    command->add_option ("-o,--output", options->output, "The picture to write")->required()->type_name ("FILE.png");
    common.addSettingOptions (*command);
    // CLI11 rejects a zoom outside 0.5 to 4 during parsing, so run() does not check it again;
    // --size is checked later, by parseSize().
    command->add_option ("--zoom", options->zoom,
                         "Show the panel this many times larger, as a host scales it for its screen (2: 2048x418, drawn from the double-density artwork)")
        ->check (CLI::Range (0.5, 4.0))->type_name ("Z");
    command->add_option ("--size", options->size, "Scale the picture to fit WIDTHxHEIGHT (the panel shows at 1024x209 times the zoom)")->type_name ("WxH");
    common.addForceOption (*command);

    command->callback ([options, &common] { run (*options, common); });
}
