/*
 * Copies a screen rectangle from the X display into an RGB image. Each call opens a fresh
 * connection, reads the root window with XGetImage and converts every pixel through the image's
 * colour masks. An invalid image is returned when the display can't be opened or the read yields
 * nothing.
 */
#include "screen/ScreenCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace ScreenCapture
{
    namespace
    {
        /** The bit position and width of a colour mask, for 8-bit scaling. */
        juce::uint8 channel (unsigned long pixel, unsigned long mask)
        {
            // A zero mask gives 0 for that channel.
            if (mask == 0)
                return 0;

            int shift = 0;
            // shift finds the mask's lowest set bit, and max is the mask's field with all bits
            // set. For a mask of 0xff0000, shift is 16 and max 255. A 5-bit field would scale 31
            // up to 255.
            while (((mask >> shift) & 1ul) == 0)
                ++shift;

            const auto max = mask >> shift;
            return (juce::uint8) (((pixel & mask) >> shift) * 255ul / max);
        }
    }

    juce::Image grab (juce::Rectangle<int> area)
    {
        Display* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return {};

        // XSync completes pending requests before the pixels are read.
        XSync (display, False);
        const auto root = DefaultRootWindow (display);
        XImage* shot = XGetImage (display, root, area.getX(), area.getY(), (unsigned) area.getWidth(),
                                  (unsigned) area.getHeight(), AllPlanes, ZPixmap);

        juce::Image image;

        if (shot != nullptr)
        {
            image = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
            juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

            for (int y = 0; y < area.getHeight(); ++y)
                for (int x = 0; x < area.getWidth(); ++x)
                {
                    const auto p = XGetPixel (shot, x, y);
                    pixels.setPixelColour (x, y, juce::Colour (channel (p, shot->red_mask), channel (p, shot->green_mask),
                                                               channel (p, shot->blue_mask)));
                }

            XDestroyImage (shot);
        }

        XCloseDisplay (display);
        return image;
    }
}
