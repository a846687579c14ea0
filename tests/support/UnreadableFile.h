#pragma once

#include <juce_core/juce_core.h>

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

/**
    Makes an existing file unreadable for the calling thread while it lives, and readable again
    afterwards. The file loses all its permissions; when the process runs as root, whose
    capabilities read such a file all the same, the thread's file-system user also becomes
    "nobody" (setfsuid), which drops those capabilities, for this thread alone, until it is set
    back. A root without the right to change its file-system user (some containers) can still
    read the file: isUnreadable() tells, and a test skips itself then.

    Test thread only; allocates nothing once made.
*/
class ScopedUnreadableFile
{
public:
    explicit ScopedUnreadableFile (const juce::File& fileToLock)
        : path (fileToLock.getFullPathName().toStdString())
    {
        struct stat info {};

        if (::stat (path.c_str(), &info) == 0)
            originalMode = info.st_mode & 07777;

        ::chmod (path.c_str(), 0);

        if (::geteuid() == 0)
        {
            // setfsuid answers the id that was set before the call, whether or not it changed it.
            previousUser = (uid_t) ::setfsuid (nobody);
            switchedUser = (uid_t) ::setfsuid (nobody) == nobody;
        }
    }

    ~ScopedUnreadableFile()
    {
        if (switchedUser)
            ::setfsuid (previousUser);

        ::chmod (path.c_str(), originalMode);
    }

    /** Whether opening the file for reading fails on this thread for want of permission. */
    bool isUnreadable() const
    {
        const auto descriptor = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

        if (descriptor < 0)
            return errno == EACCES;

        ::close (descriptor);
        return false;
    }

private:
    static constexpr uid_t nobody = 65534;

    const std::string path;
    mode_t originalMode = 0600;
    uid_t previousUser = 0;
    bool switchedUser = false;

    ScopedUnreadableFile (const ScopedUnreadableFile&) = delete;
    ScopedUnreadableFile& operator= (const ScopedUnreadableFile&) = delete;
};
