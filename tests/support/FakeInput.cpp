/*
 * Drives an X display as a user would, for tests: synthetic pointer and key events go through the
 * XTest extension, and queries of the window tree find windows by position, title or ancestry and
 * read their screen bounds. All methods share one display connection, opened when the object is
 * built and closed when it is destroyed, kept behind a small struct so Xlib's macros stay in this
 * file. The other methods use that display without checking it, so isAvailable is the check to
 * make first.
 */
#include "FakeInput.h"

// Xlib's macros (None, Bool, Status…) stay in this file.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

struct FakeInput::Connection
{
    // Opens the display named by the DISPLAY environment variable, or stays null if none can be
    // reached.
    Display* display = XOpenDisplay (nullptr);
};

FakeInput::FakeInput()  : connection (new Connection) {}

FakeInput::~FakeInput()
{
    // The display may be null when no server was reachable; the struct is deleted either way.
    if (connection->display != nullptr)
        XCloseDisplay (connection->display);

    delete connection;
}

bool FakeInput::isAvailable() const
{
    int event, error, major, minor;
    // True only with an open display whose server has XTest; the four version and code outputs go
    // unused.
    return connection->display != nullptr
        && XTestQueryExtension (connection->display, &event, &error, &major, &minor);
}

void FakeInput::click (int x, int y, int holdMs)
{
    auto* d = connection->display;
    // A screen of -1 moves the pointer on whichever screen it is on now.
    XTestFakeMotionEvent (d, -1, x, y, CurrentTime);
    XTestFakeButtonEvent (d, 1, True, CurrentTime);
    // XTest's last argument is a delay in milliseconds, so the release comes holdMs after the
    // press.
    XTestFakeButtonEvent (d, 1, False, (unsigned long) holdMs);
    XFlush (d);
}

void FakeInput::moveTo (int x, int y)
{
    XTestFakeMotionEvent (connection->display, -1, x, y, CurrentTime);
    XFlush (connection->display);
}

void FakeInput::rightClick (int x, int y)
{
    auto* d = connection->display;
    XTestFakeMotionEvent (d, -1, x, y, CurrentTime);
    XTestFakeButtonEvent (d, 3, True, CurrentTime);
    XTestFakeButtonEvent (d, 3, False, CurrentTime);
    XFlush (d);
}

void FakeInput::doubleClick (int x, int y)
{
    click (x, y);
    click (x, y);
}

void FakeInput::drag (int fromX, int fromY, int toX, int toY)
{
    auto* d = connection->display;
    XTestFakeMotionEvent (d, -1, fromX, fromY, CurrentTime);
    XTestFakeButtonEvent (d, 1, True, CurrentTime);
    XFlush (d);

    // Eight moves, each 20 ms after the last, give the receiver a path rather than a jump. Integer
    // steps end exactly on the target: from x 0 to 100 they give 12, 25, 37, 50, 62, 75, 87, 100.
    constexpr int steps = 8;

    for (int i = 1; i <= steps; ++i)
    {
        XTestFakeMotionEvent (d, -1, fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps, 20);
        XFlush (d);
    }

    XTestFakeButtonEvent (d, 1, False, 20);
    XFlush (d);
}

unsigned long FakeInput::focusedWindow() const
{
    Window window = 0;
    int revertTo = 0;
    XGetInputFocus (connection->display, &window, &revertTo);
    // Focus that follows the pointer is reported as 0, the same as no window.
    return window == PointerRoot ? 0 : window;
}

void FakeInput::focus (unsigned long window)
{
    XSetInputFocus (connection->display, window, RevertToParent, CurrentTime);
    XSync (connection->display, False);
}

void FakeInput::focusNone()
{
    XSetInputFocus (connection->display, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync (connection->display, False);
}

bool FakeInput::isWithin (unsigned long window, unsigned long ancestor) const
{
    // Walks up through parents. A top-level window is still compared with ancestor before the walk
    // stops at it, and a failed query also gives false.
    while (window != 0)
    {
        if (window == ancestor)
            return true;

        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (connection->display, window, &root, &parent, &children, &count) == 0)
            return false;

        if (children != nullptr)
            XFree (children);

        if (parent == root)
            return false;

        window = parent;
    }

    return false;
}

unsigned long FakeInput::windowAt (int x, int y) const
{
    auto* d = connection->display;
    Window window = DefaultRootWindow (d);

    for (;;)
    {
        Window child = 0;
        int childX = 0, childY = 0;

        // Each step asks which child of the current window holds the root-relative point. The walk
        // stops when there is none, so the deepest such window is returned.
        if (! XTranslateCoordinates (d, DefaultRootWindow (d), window, x, y, &childX, &childY, &child) || child == 0)
            return window;

        window = child;
    }
}

unsigned long FakeInput::topLevelWindowAt (int x, int y) const
{
    auto* d = connection->display;
    Window child = 0;
    int childX = 0, childY = 0;
    // Translating from the root to itself still fills child with the top-level window under the
    // point, or 0.
    XTranslateCoordinates (d, DefaultRootWindow (d), DefaultRootWindow (d), x, y, &childX, &childY, &child);
    return child;
}

unsigned long FakeInput::topLevelWindowNamed (const juce::String& title) const
{
    auto* d = connection->display;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    unsigned long found = 0;

    if (XQueryTree (d, DefaultRootWindow (d), &root, &parent, &children, &count) == 0)
        return 0;

    // Only mapped, viewable top-level windows are compared, and the loop stops at the first title
    // that matches.
    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        XWindowAttributes attributes;
        XTextProperty name {};

        // The framework stores titles as UTF8_STRING, which XFetchName refuses.
        if (XGetWindowAttributes (d, children[i], &attributes) != 0 && attributes.map_state == IsViewable
            && XGetWMName (d, children[i], &name) != 0 && name.value != nullptr)
        {
            // With an 8-bit text property, nitems is the title's length in bytes.
            if (juce::String::fromUTF8 ((const char*) name.value, (int) name.nitems) == title)
                found = children[i];

            XFree (name.value);
        }
    }

    if (children != nullptr)
        XFree (children);

    return found;
}

void FakeInput::press (Key key)
{
    auto* d = connection->display;
    // Any key other than these three sends Escape.
    const auto code = XKeysymToKeycode (d, key == Key::returnKey ? XK_Return
                                         : key == Key::tab       ? XK_Tab
                                         : key == Key::down      ? XK_Down
                                                                 : XK_Escape);
    XTestFakeKeyEvent (d, code, True, CurrentTime);
    XTestFakeKeyEvent (d, code, False, CurrentTime);
    XFlush (d);
}

void FakeInput::type (const juce::String& text)
{
    auto* d = connection->display;

    for (const auto c : text)
    {
        // These characters' key symbols are their own codes (Latin-1).
        jassert (juce::CharacterFunctions::isDigit (c) || juce::CharacterFunctions::isLowerCase (c) || c == '.' || c == ' ');
        const auto code = XKeysymToKeycode (d, (KeySym) c);
        XTestFakeKeyEvent (d, code, True, CurrentTime);
        XTestFakeKeyEvent (d, code, False, CurrentTime);
    }

    XFlush (d);
}

unsigned long FakeInput::topLevelOf (unsigned long window) const
{
    while (window != 0)
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (connection->display, window, &root, &parent, &children, &count) == 0)
            return 0;

        if (children != nullptr)
            XFree (children);

        // The ancestor whose parent is the root is the top-level window; a failed query gives 0.
        if (parent == root)
            return window;

        window = parent;
    }

    return 0;
}

juce::Rectangle<int> FakeInput::screenBounds (unsigned long window) const
{
    auto* d = connection->display;
    XWindowAttributes attributes {};
    Window child = 0;
    int x = 0, y = 0;

    // The window may be gone (a menu that closed): an error then means no
    // bounds, not the end of the program (Xlib's own handler exits).
    XSync (d, False);
    // The first sync sends errors from earlier requests to the previous handler. The second makes
    // errors from these calls arrive while the silent handler is in place.
    const auto previous = XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    const bool known = window != 0 && XGetWindowAttributes (d, window, &attributes) && attributes.map_state == IsViewable
                        && XTranslateCoordinates (d, window, DefaultRootWindow (d), 0, 0, &x, &y, &child);
    XSync (d, False);
    XSetErrorHandler (previous);

    if (! known)
        return {};

    return { x, y, attributes.width, attributes.height };
}
