#include "FakeInput.h"

// Xlib's macros (None, Bool, Status…) stay in this file.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

struct FakeInput::Connection
{
    Display* display = XOpenDisplay (nullptr);
};

FakeInput::FakeInput()  : connection (new Connection) {}

FakeInput::~FakeInput()
{
    if (connection->display != nullptr)
        XCloseDisplay (connection->display);

    delete connection;
}

bool FakeInput::isAvailable() const
{
    int event, error, major, minor;
    return connection->display != nullptr
        && XTestQueryExtension (connection->display, &event, &error, &major, &minor);
}

void FakeInput::click (int x, int y)
{
    auto* d = connection->display;
    XTestFakeMotionEvent (d, -1, x, y, CurrentTime);
    XTestFakeButtonEvent (d, 1, True, CurrentTime);
    XTestFakeButtonEvent (d, 1, False, CurrentTime);
    XFlush (d);
}

void FakeInput::press (Key key)
{
    auto* d = connection->display;
    const auto code = XKeysymToKeycode (d, key == Key::returnKey ? XK_Return : XK_Tab);
    XTestFakeKeyEvent (d, code, True, CurrentTime);
    XTestFakeKeyEvent (d, code, False, CurrentTime);
    XFlush (d);
}
