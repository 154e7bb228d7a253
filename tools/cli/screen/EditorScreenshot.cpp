#include "screen/EditorScreenshot.h"

#include "plugin/HostedPlugin.h"
#include "screen/ScreenCapture.h"
#include "util/CliError.h"

#include <set>

namespace EditorScreenshot
{
    namespace
    {
        void pump (int milliseconds)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
        }

        /** How many pixels differ between two same-sized images. */
        int differingPixels (const juce::Image& a, const juce::Image& b)
        {
            if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
                return -1;

            int count = 0;

            for (int y = 0; y < a.getHeight(); y += 2)
                for (int x = 0; x < a.getWidth(); x += 2)
                    count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

            return count;
        }

        /** How many colours (quantised) an image shows: an unpainted window
            has one or two, the panel hundreds. */
        int distinctColours (const juce::Image& image)
        {
            std::set<juce::uint32> seen;

            for (int y = 0; y < image.getHeight(); y += 2)
                for (int x = 0; x < image.getWidth(); x += 2)
                    seen.insert (image.getPixelAt (x, y).getARGB() & 0x00f0f0f0);

            return (int) seen.size();
        }

        /** The part of the window inside the screen, once the plug-in has
            painted it: drawn (not a blank or flat window) and two reads in a
            row agree. On a busy machine the window is mapped and painted
            late: this waits for it, up to 30 s, and then takes what shows. */
        juce::Image settledView (juce::Rectangle<int> visible)
        {
            juce::Image previous, shot;
            const auto deadline = juce::Time::getMillisecondCounter() + 30000;

            while (juce::Time::getMillisecondCounter() < deadline)
            {
                pump (50);
                shot = ScreenCapture::grab (visible);

                if (differingPixels (previous, shot) == 0 && distinctColours (shot) > 16)
                    break;

                previous = shot;
            }

            return shot;
        }
    }

    juce::Image capture (HostedPlugin& plugin, float zoom)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.instance().createEditorIfNeeded());

        if (editor == nullptr)
            throw Cli::failed ("the plug-in has no editor");

        if (zoom != 1.0f)
            editor->setScaleFactor (zoom);

        // A plain top-level window, as a host's plug-in window.
        const juce::Point<int> margin (20, 20);
        editor->setTopLeftPosition (margin);
        editor->addToDesktop (0);
        editor->setVisible (true);
        editor->toFront (false);

        // A window larger than the screen is read in pieces, moved so that
        // each piece in turn lies on the screen.
        const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
        const auto whole = editor->getScreenBounds().withZeroOrigin();
        const auto piece = juce::Rectangle<int> (screen.getWidth() - margin.x, screen.getHeight() - margin.y);
        juce::Image shot (juce::Image::RGB, whole.getWidth(), whole.getHeight(), true);

        for (int top = 0; top < whole.getHeight(); top += piece.getHeight())
            for (int left = 0; left < whole.getWidth(); left += piece.getWidth())
            {
                editor->setTopLeftPosition (margin - juce::Point<int> (left, top));
                const auto visible = editor->getScreenBounds().getIntersection (screen);
                const auto part = settledView (visible);

                if (! part.isValid())
                    throw Cli::failed ("could not read the editor back from the display");

                const auto at = visible.getPosition() - editor->getScreenPosition();
                juce::Graphics (shot).drawImageAt (part, at.x, at.y);
            }

        // Closed as a host closes it: the plug-in's view is detached while
        // the window still exists.
        editor.reset();
        pump (50);

        return shot;
    }
}
