#include "WaitFor.h"

#include <X11/Xlib.h>

namespace TestSupport
{
    bool isViewable (juce::Component& component)
    {
        auto* peer = component.getPeer();

        if (peer == nullptr)
            return false;

        // A connection of our own: the framework's is not ours to use, and a
        // round trip on this one asks the server itself.
        static Display* const display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return false;

        XWindowAttributes attributes {};

        if (XGetWindowAttributes (display, (Window) (juce::pointer_sized_uint) peer->getNativeHandle(), &attributes) == 0)
            return false;

        return attributes.map_state == IsViewable;
    }
}
