#pragma once

/** The framework (message thread, and a display when windows are needed),
    started on first use by a command and stopped by main before it returns. */
namespace Framework
{
    /** Starts the framework on this thread, which becomes its message
        thread. With `withDisplay`, first makes sure windows can open. */
    void start (bool withDisplay = false);

    /** Stops what start() started. */
    void stop();
}
