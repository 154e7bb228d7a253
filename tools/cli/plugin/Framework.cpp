/*
 * Starts and stops the framework's GUI initialiser once per process, bringing up the virtual
 * display first when windows are needed.
 */
#include "plugin/Framework.h"

#include "screen/VirtualDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Framework
{
    namespace
    {
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
    }

    void start (bool withDisplay)
    {
        // The display comes first: the framework connects to it once.
        if (withDisplay)
            VirtualDisplay::ensure();

        // A second start() keeps the existing initialiser, so commands may call start() freely.
        if (initialiser == nullptr)
            initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void stop()
    {
        initialiser.reset();
        // The initialiser goes before the display it may be connected to.
        VirtualDisplay::shutdown();
    }
}
