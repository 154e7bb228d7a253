#pragma once

/** Mouse clicks and key presses on the test display (Xvfb), made through the
    XTest extension so they reach windows exactly as a user's would: through
    the X server, to whatever window is under the pointer or has the focus. */
class FakeInput
{
public:
    enum class Key { returnKey, tab };

    FakeInput();
    ~FakeInput();

    /** True when the display is open and offers XTest. */
    bool isAvailable() const;

    /** A left click at a screen position. */
    void click (int x, int y);

    /** Presses and releases one key. */
    void press (Key key);

private:
    struct Connection;
    Connection* connection;
};
