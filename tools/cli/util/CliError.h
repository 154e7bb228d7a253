#pragma once

#include <cstring>
#include <stdexcept>
#include <string>

/** What the tool reports when it cannot do what it was asked: a one-line
    reason for stderr and the exit code that goes with it. */
namespace Cli
{
    enum ExitCode
    {
        success = 0,
        failure = 1,      ///< a file, the plug-in or the system let us down
        usageError = 2    ///< the command line asks for something impossible
    };

    /** A failure that ends the command. The message is one line, without the
        program's name (main adds it). */
    struct Error  : std::runtime_error
    {
        Error (ExitCode c, const std::string& message)  : std::runtime_error (message), code (c) {}
        ExitCode code;
    };

    /** The arguments are at fault: exit code 2. */
    inline Error usage (const std::string& message)    { return Error (usageError, message); }

    /** Anything else went wrong: exit code 1. */
    inline Error failed (const std::string& message)   { return Error (failure, message); }

    /** A file the user named could not be written, with the system's reason
        ("cannot write out.wav: Permission denied"). */
    inline Error cannotWrite (const std::string& path, int errorNumber)
    {
        return failed ("cannot write " + path + ": " + std::strerror (errorNumber != 0 ? errorNumber : EIO));
    }
}
