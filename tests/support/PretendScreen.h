#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace TestSupport
{
    /** Every display the framework knows of pretends to have this area
        (total and usable, in the desktop's units) while this lives; the real
        ones come back after. The panel opens no larger than its screen: the
        tests of zooms beyond the test display's 1280 × 1024 pixels give it
        room, and the tests of fitting give it screens of their choosing. */
    class PretendScreen
    {
    public:
        explicit PretendScreen (juce::Rectangle<int> area)
            : displays (const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays())),
              real (displays.displays)
        {
            for (auto& d : displays.displays)
                d.totalArea = d.userArea = area;
        }

        ~PretendScreen()  { restore(); }

        /** The real displays again, before this goes. */
        void restore()  { displays.displays = real; }

    private:
        juce::Displays& displays;
        juce::Array<juce::Displays::Display> real;
    };
}
