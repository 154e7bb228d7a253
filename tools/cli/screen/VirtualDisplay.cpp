/*
 * Keeps one shared X connection and, when it has to, a private Xvfb server, both in file-level
 * state. ensureRoomFor reuses an open connection, or tries an inherited DISPLAY, or else starts
 * Xvfb on a free display number, points DISPLAY at it and connects. shutdown closes the connection
 * and terminates and reaps the server. stopServerNow only sends the signal. After shutdown, the
 * next ensure call starts over.
 */
#include "screen/VirtualDisplay.h"

#include "util/CliError.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace VirtualDisplay
{
    namespace
    {
        Display* connection = nullptr;
        // 0 means no server of ours is running.
        volatile pid_t server = 0;

        void internWindowManagerAtoms()
        {
            // XInternAtom with False creates any atom the server lacks. The XSync below waits
            // until the server has handled them all.
            for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                      "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                      "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE_SKIP_TASKBAR",
                                      "_NET_WM_STATE_ABOVE", "_NET_WM_ICON", "_NET_WM_NAME", "_NET_FRAME_EXTENTS",
                                      "_NET_REQUEST_FRAME_EXTENTS", "_MOTIF_WM_HINTS", "_NET_WM_ALLOWED_ACTIONS" })
                XInternAtom (connection, name, False);

            XSync (connection, False);
        }

        /** Starts Xvfb on display `number`; true once it reports that it
            is ready (on a pipe), false when it cannot have that display. */
        bool tryServer (int number, int width, int height)
        {
            int fds[2];

            if (pipe (fds) != 0)
                return false;

            // The child sends its standard streams to /dev/null and replaces itself with Xvfb. The
            // -displayfd option gives Xvfb the pipe's write end, where it reports the display
            // number and a newline once ready.
            server = fork();

            if (server == 0)
            {
                close (fds[0]);
                const int devNull = open ("/dev/null", O_RDWR);
                dup2 (devNull, STDIN_FILENO);
                dup2 (devNull, STDOUT_FILENO);
                dup2 (devNull, STDERR_FILENO);
                const auto display = ":" + std::to_string (number);
                const auto fd = std::to_string (fds[1]);
                const auto screen = std::to_string (width) + "x" + std::to_string (height) + "x24";
                execlp ("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                        "-nolisten", "tcp", (char*) nullptr);
                // Runs only when exec fails, so the child never returns into this code.
                _exit (127);
            }

            // Once the parent closes its write end, a read sees end-of-file if the child exits
            // without reporting.
            close (fds[1]);

            // A negative pid means fork failed, so no child exists.
            if (server < 0)
            {
                server = 0;
                close (fds[0]);
                return false;
            }

            std::string reply;
            pollfd p { fds[0], POLLIN, 0 };

            // Reading stops at a newline, at end-of-file or error, or after 10 s with no data.
            while (reply.find ('\n') == std::string::npos && poll (&p, 1, 10000) > 0)
            {
                char buffer[16];
                const auto n = read (fds[0], buffer, sizeof (buffer));

                if (n <= 0)
                    break;

                reply.append (buffer, (size_t) n);
            }

            close (fds[0]);

            if (reply.find ('\n') != std::string::npos)
                return true;

            // shutdown terminates and reaps the failed child and resets server, so the next
            // attempt starts clean.
            shutdown();   // display taken, or Xvfb missing
            return false;
        }

        /** Starts Xvfb on a free display. The numbers start high: with no
            DISPLAY the framework falls back to :0, and a display of ours
            there would vanish under other processes when we stop it. */
        std::string startServer (int width, int height)
        {
            for (int attempt = 0; attempt < 32; ++attempt)
            {
                // Display numbers run from 100 to 899. They are offset by the process id, so
                // separate processes tend to pick different numbers, and each retry steps 37
                // further. Example: pid 1000 tries 300, then 337, then 374.
                const int number = 100 + (int) ((getpid() + 37 * attempt) % 800);

                if (tryServer (number, width, height))
                    return ":" + std::to_string (number);
            }

            throw Cli::failed ("no display ($DISPLAY is unset) and Xvfb did not start; install it (apt-get install xvfb)"
                               " or run under a display");
        }
    }

    void ensure()
    {
        // A size of zero fits any display, so an inherited DISPLAY is kept whenever it opens.
        ensureRoomFor (0, 0);
    }

    void ensureRoomFor (int width, int height)
    {
        // Once connected, later calls return at once, even if they ask for more room than the
        // current display has.
        if (connection != nullptr)
            return;

        // The inherited display is tried only when DISPLAY is set.
        if (std::getenv ("DISPLAY") != nullptr)
            connection = XOpenDisplay (nullptr);

        // The plug-in opens no larger than its screen: a window that needs
        // more room gets a virtual display of its own.
        if (connection != nullptr
             && (DisplayWidth (connection, DefaultScreen (connection)) < width
                  || DisplayHeight (connection, DefaultScreen (connection)) < height))
        {
            XCloseDisplay (connection);
            connection = nullptr;
        }

        if (connection == nullptr)
        {
            // The virtual screen is at least 1280x1024; a request for 2000x900 gets 2000x1024.
            const auto name = startServer (std::max (width, 1280), std::max (height, 1024));
            // Setting DISPLAY makes this XOpenDisplay, later XOpenDisplay(nullptr) calls in the
            // process and any child processes use the new server.
            setenv ("DISPLAY", name.c_str(), 1);
            connection = XOpenDisplay (nullptr);

            if (connection == nullptr)
            {
                shutdown();
                throw Cli::failed ("cannot open the virtual display " + name);
            }
        }

        internWindowManagerAtoms();
    }

    void stopServerNow() noexcept
    {
        // Sends SIGTERM only; it neither waits for the server nor resets any state.
        if (server > 0)
            kill (server, SIGTERM);
    }

    void shutdown()
    {
        if (connection != nullptr)
        {
            XCloseDisplay (connection);
            connection = nullptr;
        }

        if (server > 0)
        {
            kill (server, SIGTERM);
            // Waiting for the server to exit reaps it, so no zombie process is left.
            waitpid (server, nullptr, 0);
            server = 0;
        }
    }
}
