#pragma once

#include "Screenshot.h"
#include "WaitFor.h"

/** Mouse clicks and key presses on the test display (Xvfb), made through the
    XTest extension so they reach windows exactly as a user's would: through
    the X server, to whatever window is under the pointer or has the focus. */
class FakeInput
{
public:
    enum class Key { returnKey, tab, escape, down };

    FakeInput();
    ~FakeInput();

    /** True when the display is open and offers XTest. */
    bool isAvailable() const;

    /** A left click at a screen position; the button held for a moment (as
        a hand holds it; the X server waits, not the caller) if asked. */
    void click (int x, int y, int holdMs = 0);

    /** A right click (the pop-up menu's button) at a screen position. */
    void rightClick (int x, int y);

    /** Moves the pointer to a screen position, no button held. */
    void moveTo (int x, int y);

    /** Two left clicks in quick succession at a screen position. */
    void doubleClick (int x, int y);

    /** A left-button drag from one screen position to another, in steps. */
    void drag (int fromX, int fromY, int toX, int toY);

    /** Presses and releases one key. */
    void press (Key key);

    /** Types text made of digits, lower-case letters, points and spaces, a
        key for each character, into the window with the keyboard focus. */
    void type (const juce::String& text);

    /** The window that holds the X input focus (0 for none or the pointer
        root), as `xdotool getwindowfocus` reports it. */
    unsigned long focusedWindow() const;

    /** Gives the X input focus to a window, as a window manager does when the
        user activates it. */
    void focus (unsigned long window);

    /** Leaves the input focus with no window in particular (PointerRoot),
        as a desktop where no window is active does. */
    void focusNone();

    /** True when a window is the given one or inside it. */
    bool isWithin (unsigned long window, unsigned long ancestor) const;

    /** The innermost window at a screen position: the one a click there
        goes to. */
    unsigned long windowAt (int x, int y) const;

    /** The top-level window at a screen position (a child of the root), 0
        over the bare root. */
    unsigned long topLevelWindowAt (int x, int y) const;

    /** A mapped top-level window with this title (WM_NAME), 0 while there is none. */
    unsigned long topLevelWindowNamed (const juce::String& title) const;

    /** The top-level window (a child of the root) that holds a window. */
    unsigned long topLevelOf (unsigned long window) const;

    /** A window's place on the screen; empty if it is gone. */
    juce::Rectangle<int> screenBounds (unsigned long window) const;

private:
    struct Connection;
    Connection* connection;
};

/** Waits until a click at a screen position would reach the plug-in's
    panel: the window there is the plug-in's own, inside the host's window,
    and the panel is drawn in it (so the plug-in's controls are in place). */
inline ::testing::AssertionResult waitForPluginWindowAt (FakeInput& input, juce::Component& hostWindow, int x, int y)
{
    const auto host = (unsigned long) (juce::pointer_sized_uint) hostWindow.getWindowHandle();
    int looks = 0;

    return TestSupport::waitFor ("the plug-in's panel drawn in its own window", [&]
    {
        // A plug-in reads its X events when its connection has news: one its
        // toolkit already took in waits for the next (the LV2 panel's first
        // paint, now and then). The pointer stirs a pixel at the point now
        // and then, as a hand on the way there does.
        if (++looks % 64 == 0)
            input.moveTo (x + (looks / 64) % 2, y);

        const auto window = input.windowAt (x, y);

        return window != 0 && window != host && input.isWithin (window, host)
                && Screenshot::distinctColours (Screenshot::captureScreen().getClippedImage (hostWindow.getScreenBounds())) > 80;
    });
}
