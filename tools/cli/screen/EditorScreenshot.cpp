#include "screen/EditorScreenshot.h"

#include "plugin/HostedPlugin.h"
#include "screen/ScreenCapture.h"
#include "util/CliError.h"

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
    }

    juce::Image capture (HostedPlugin& plugin)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.instance().createEditorIfNeeded());

        if (editor == nullptr)
            throw Cli::failed ("the plug-in has no editor");

        // A plain top-level window, as a host's plug-in window.
        editor->setTopLeftPosition (20, 20);
        editor->addToDesktop (0);
        editor->setVisible (true);
        editor->toFront (false);

        // Wait until the plug-in has painted: two reads in a row agree (and
        // at least half a second went by).
        pump (500);
        juce::Image previous, shot;

        for (int attempt = 0; attempt < 40; ++attempt)
        {
            pump (100);
            shot = ScreenCapture::grab (editor->getScreenBounds());

            if (differingPixels (previous, shot) == 0)
                break;

            previous = shot;
        }

        // Closed as a host closes it: the plug-in's view is detached while
        // the window still exists.
        editor.reset();
        pump (50);

        if (! shot.isValid())
            throw Cli::failed ("could not read the editor back from the display");

        return shot;
    }
}
