#pragma once

/** A display for windows: the one in $DISPLAY when it can be opened, else a
    virtual one (Xvfb) started here and stopped at exit. Either way a
    connection stays open holding the window-manager atoms, because a bare
    X server without a window manager lacks atoms the framework only looks
    up, and setting a property with a missing atom is fatal in Xlib.
*/
namespace VirtualDisplay
{
    /** Makes sure windows can open; sets DISPLAY when it starts Xvfb. Throws
        a failure when there is no display and Xvfb cannot start. */
    void ensure();

    /** The same, with a screen of at least this many pixels each way: the
        one in $DISPLAY when it is that large, else a virtual one of that
        size. */
    void ensureRoomFor (int width, int height);

    /** Stops the Xvfb this process started, if any. */
    void shutdown();

    /** Only signals the Xvfb this process started to stop; safe in a signal
        handler. */
    void stopServerNow() noexcept;
}
