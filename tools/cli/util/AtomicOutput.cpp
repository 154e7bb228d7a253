#include "util/AtomicOutput.h"

#include "util/CliError.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <unistd.h>

namespace
{
    std::string pathOf (const juce::File& f)   { return f.getFullPathName().toStdString(); }

    /** The temporary files not yet committed, for cleanup on a signal. */
    struct Pending
    {
        std::mutex lock;
        std::set<std::string> paths;
    };

    Pending& pending()
    {
        static Pending p;
        return p;
    }
}

bool AtomicOutput::sameFile (const juce::File& a, const juce::File& b)
{
    std::error_code e1, e2;
    const auto ca = std::filesystem::weakly_canonical (pathOf (a), e1);
    const auto cb = std::filesystem::weakly_canonical (pathOf (b), e2);
    return ! e1 && ! e2 ? ca == cb : a == b;
}

void AtomicOutput::check (const juce::File& target, bool force, const juce::Array<juce::File>& inputs)
{
    for (const auto& input : inputs)
        if (sameFile (target, input))
            throw Cli::usage ("output " + pathOf (target) + " would overwrite an input; choose another name");

    if (target.isDirectory())
        throw Cli::failed ("output " + pathOf (target) + " is a directory");

    if (target.exists() && ! force)
        throw Cli::usage ("output " + pathOf (target) + " exists; use --force to overwrite it");

    const auto folder = target.getParentDirectory();

    if (! folder.isDirectory())
        throw Cli::failed ("cannot write " + pathOf (target) + ": folder " + pathOf (folder) + " does not exist");

    if (! folder.hasWriteAccess())
        throw Cli::failed ("cannot write " + pathOf (target) + ": " + std::strerror (EACCES)
                           + " (folder " + pathOf (folder) + " is not writable)");
}

void AtomicOutput::createFolder (const juce::File& folder)
{
    if (folder.isDirectory())
        return;

    if (const auto result = folder.createDirectory(); result.failed())
        throw Cli::failed ("cannot create folder " + pathOf (folder) + ": " + result.getErrorMessage().toStdString());
}

AtomicOutput::AtomicOutput (const juce::File& target, bool force, const juce::Array<juce::File>& inputs)
    : final (target)
{
    check (target, force, inputs);

    // Hidden, beside the target (so the rename stays on one file system),
    // and unique to this process and object.
    temp = target.getSiblingFile ("." + target.getFileName() + ".partial-" + juce::String (getpid())
                                  + "-" + juce::String::toHexString ((juce::pointer_sized_int) this));

    const std::lock_guard<std::mutex> guard (pending().lock);
    pending().paths.insert (pathOf (temp));
}

AtomicOutput::~AtomicOutput()
{
    if (! committed)
        temp.deleteFile();

    const std::lock_guard<std::mutex> guard (pending().lock);
    pending().paths.erase (pathOf (temp));
}

void AtomicOutput::write (const juce::MemoryBlock& data)
{
    // By hand rather than through the framework, to have the system's reason.
    auto* f = std::fopen (pathOf (temp).c_str(), "wb");

    if (f == nullptr)
        throw Cli::cannotWrite (pathOf (final), errno);

    const bool written = std::fwrite (data.getData(), 1, data.getSize(), f) == data.getSize() && std::fflush (f) == 0;
    const int error = errno;

    if (std::fclose (f) != 0 || ! written)
    {
        temp.deleteFile();
        throw Cli::cannotWrite (pathOf (final), written ? errno : error);
    }
}

void AtomicOutput::commit()
{
    if (std::rename (pathOf (temp).c_str(), pathOf (final).c_str()) != 0)
    {
        const int error = errno;
        temp.deleteFile();
        throw Cli::cannotWrite (pathOf (final), error);
    }

    committed = true;
}

void AtomicOutput::removeAllPending() noexcept
{
    // Called from a signal handler: unlink only, no allocation. The set is
    // not modified while the handler runs in the one thread it interrupts;
    // another thread may be mid-change, which at worst leaves one file.
    if (pending().lock.try_lock())
    {
        for (const auto& p : pending().paths)
            ::unlink (p.c_str());

        pending().lock.unlock();
    }
}
