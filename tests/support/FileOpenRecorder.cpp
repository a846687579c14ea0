/*
 * Stands in for the C library's open, open64, openat, openat64, their checked variants, fopen,
 * fopen64 and opendir in this process, and records which opens land in watched paths. The open
 * hooks call the kernel directly; fopen, fopen64 and opendir call the next definition found
 * through dlsym. After each call, note() tests the name that was asked for and the file that was
 * reached against the watched table, and claims a record slot for each match. watch() rewrites the
 * watched table and clears the records, while count() and opened() read them. All state sits in
 * fixed arrays and atomics, so the open hooks need no allocation and no lock.
 */
#include "tests/support/FileOpenRecorder.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
constexpr int maxWatched = 32;
constexpr int maxRecords = 256;
// A kept path holds at most 511 bytes plus its terminator.
constexpr size_t maxPath = 512;

// Constant-initialised: the hooks may run before any constructor of this program has.
char watched[maxWatched][maxPath];
std::atomic<int> numWatched { 0 };

char records[maxRecords][maxPath];
// A slot's flag is set only after its path is written, so opened() skips a slot that numRecorded
// has already claimed but whose text is still being copied.
std::atomic<bool> recordReady[maxRecords];
std::atomic<int> numRecorded { 0 };

/** destination = first + second + third, when it fits. */
bool copyInto (char (&destination)[maxPath], const char* first, const char* second = "", const char* third = "")
{
    size_t length = 0;

    for (const auto* part : { first, second, third })
    {
        const auto partLength = std::strlen (part);

        // The >= keeps a byte for the terminator: parts totalling 511 bytes fit, while 512 bytes
        // return false.
        if (length + partLength >= maxPath)
            return false;

        std::memcpy (destination + length, part, partLength);
        length += partLength;
    }

    destination[length] = '\0';
    return true;
}

bool isWithin (const char* path, const char* folder)
{
    const auto length = std::strlen (folder);
    // The match must end at a path boundary: with folder "/tmp/a", "/tmp/a" and "/tmp/a/x" match,
    // "/tmp/ab" does not, and an empty folder matches nothing.
    return length > 0 && std::strncmp (path, folder, length) == 0 && (path[length] == '\0' || path[length] == '/');
}

bool isWatched (const char* path)
{
    // Acquire pairs with the release in watch(), so the first count entries are fully written when
    // they are read.
    const auto count = numWatched.load (std::memory_order_acquire);

    for (int i = 0; i < count; ++i)
        if (isWithin (path, watched[i]))
            return true;

    return false;
}

/** The target of /proc/self/fd/<fd>: the path of an open file or folder. Raw system calls:
    nothing here may be intercepted in turn, or allocate. */
bool pathOfDescriptor (int fd, char (&destination)[maxPath])
{
    char link[32] = "/proc/self/fd/";
    char digits[12];
    int numDigits = 0;

    // Digits come out lowest first: fd 47 gives '7', '4', which the loop below copies back in
    // reverse; the numDigits == 0 test makes fd 0 produce "0".
    for (auto value = (unsigned) fd; numDigits == 0 || value > 0; value /= 10)
        digits[numDigits++] = (char) ('0' + value % 10);

    auto end = std::strlen (link);

    while (numDigits > 0)
        link[end++] = digits[--numDigits];

    link[end] = '\0';

    // readlink writes no terminator, so one byte of the buffer is kept back for it.
    const auto length = syscall (SYS_readlink, link, destination, maxPath - 1);

    if (length <= 0)
        return false;

    destination[length] = '\0';
    return true;
}

/** The absolute form of a path given to openat (dirfd, path). */
bool absolutePath (int dirfd, const char* path, char (&destination)[maxPath])
{
    if (path[0] == '/')
        return copyInto (destination, path);

    char folder[maxPath];

    if (dirfd == AT_FDCWD)
    {
        if (syscall (SYS_getcwd, folder, maxPath) <= 0)
            return false;
    }
    else if (! pathOfDescriptor (dirfd, folder))
    {
        return false;
    }

    // Nothing is normalised: "sub/../x" is compared as written, and only the descriptor check can
    // catch where it really led.
    return copyInto (destination, folder, "/", path);
}

/** Notes an open (successful or not) by the name it was asked for and by what it opened. */
void note (int dirfd, const char* path, int fd)
{
    if (path == nullptr || numWatched.load (std::memory_order_acquire) == 0)
        return;

    // The lookups here can overwrite errno, and the open's caller must still see the errno that
    // the open itself set.
    const auto savedErrno = errno;
    char asked[maxPath], resolved[maxPath];

    // A failed open (fd below 0) can count only by the name it was asked for.
    const auto counts = (absolutePath (dirfd, path, asked) && isWatched (asked))
                     || (fd >= 0 && pathOfDescriptor (fd, resolved) && isWatched (resolved));

    if (counts)
    {
        // The counter keeps growing past maxRecords, so count() reports every match while only the
        // first 256 are stored.
        const auto index = numRecorded.fetch_add (1);

        if (index < maxRecords)
        {
            if (! copyInto (records[index], path))
                copyInto (records[index], "(a path too long to keep)");

            recordReady[index].store (true, std::memory_order_release);
        }
    }

    errno = savedErrno;
}

bool needsMode (int flags)
{
    // O_TMPFILE shares bits with O_DIRECTORY, so every one of its bits must be set, not just any
    // of them.
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

int openAndNote (int dirfd, const char* path, int flags, mode_t mode)
{
    // The raw system call bypasses the C library, so this call never reaches these hooks again.
    const auto fd = (int) syscall (SYS_openat, dirfd, path, flags, mode);
    note (dirfd, path, fd);
    return fd;
}

template <typename Function>
Function next (const char* name)
{
    // RTLD_NEXT skips this program's definition and finds the next one, normally the C library's.
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}
} // namespace

namespace FileOpenRecorder
{
void watch (const std::vector<std::string>& paths)
{
    // Publishing 0 first makes the hooks see no watched paths while the entries are rewritten.
    numWatched.store (0, std::memory_order_release);
    int count = 0;

    for (const auto& path : paths)
    {
        if (count < maxWatched && copyInto (watched[count], path.c_str()))
            ++count;

        char real[PATH_MAX];

        // A path reached through a symbolic link is also watched by its real path, but only when
        // that path differs from the one given.
        if (count < maxWatched && realpath (path.c_str(), real) != nullptr && path != real
            && copyInto (watched[count], real))
            ++count;
    }

    numRecorded.store (0);

    for (auto& ready : recordReady)
        ready.store (false);

    // The count is published last, after the records are cleared, so hooks see the new table only
    // once it is complete.
    numWatched.store (count, std::memory_order_release);
}

int count()
{
    return numRecorded.load();
}

std::vector<std::string> opened()
{
    std::vector<std::string> paths;
    const auto count = numRecorded.load();

    // The count can exceed maxRecords, and a claimed slot may not be ready yet.
    for (int i = 0; i < count && i < maxRecords; ++i)
        if (recordReady[i].load (std::memory_order_acquire))
            paths.emplace_back (records[i]);

    return paths;
}
} // namespace FileOpenRecorder

//==============================================================================
// The hooks. Each takes the mode argument only where the C library's function reads it.
#define TAMSEL_MODE_ARGUMENT(flags, mode)          \
    mode_t mode = 0;                                \
    if (needsMode (flags))                          \
    {                                               \
        va_list arguments;                          \
        va_start (arguments, flags);                \
        mode = (mode_t) va_arg (arguments, int);    \
        va_end (arguments);                         \
    }

extern "C"
{
int open (const char* path, int flags, ...)
{
    // The mode is read only when the flags say it was passed, since reading a variadic argument
    // that is not there is undefined.
    TAMSEL_MODE_ARGUMENT (flags, mode)
    return openAndNote (AT_FDCWD, path, flags, mode);
}

int open64 (const char* path, int flags, ...)
{
    TAMSEL_MODE_ARGUMENT (flags, mode)
    return openAndNote (AT_FDCWD, path, flags, mode);
}

int openat (int dirfd, const char* path, int flags, ...)
{
    TAMSEL_MODE_ARGUMENT (flags, mode)
    return openAndNote (dirfd, path, flags, mode);
}

int openat64 (int dirfd, const char* path, int flags, ...)
{
    TAMSEL_MODE_ARGUMENT (flags, mode)
    return openAndNote (dirfd, path, flags, mode);
}

// The checked variants that _FORTIFY_SOURCE builds call.
int __open_2 (const char* path, int flags);
int __open64_2 (const char* path, int flags);
int __openat_2 (int dirfd, const char* path, int flags);
int __openat64_2 (int dirfd, const char* path, int flags);

// The checked variants receive no mode, so 0 is passed on.
int __open_2 (const char* path, int flags)                  { return openAndNote (AT_FDCWD, path, flags, 0); }
int __open64_2 (const char* path, int flags)                { return openAndNote (AT_FDCWD, path, flags, 0); }
int __openat_2 (int dirfd, const char* path, int flags)     { return openAndNote (dirfd, path, flags, 0); }
int __openat64_2 (int dirfd, const char* path, int flags)   { return openAndNote (dirfd, path, flags, 0); }

FILE* fopen (const char* path, const char* mode)
{
    // The function-local static makes the dlsym lookup happen once, and its initialisation is
    // thread-safe.
    static const auto real = next<FILE* (*) (const char*, const char*)> ("fopen");
    auto* file = real (path, mode);
    note (AT_FDCWD, path, file != nullptr ? fileno (file) : -1);
    return file;
}

FILE* fopen64 (const char* path, const char* mode)
{
    static const auto real = next<FILE* (*) (const char*, const char*)> ("fopen64");
    auto* file = real (path, mode);
    note (AT_FDCWD, path, file != nullptr ? fileno (file) : -1);
    return file;
}

DIR* opendir (const char* path)
{
    static const auto real = next<DIR* (*) (const char*)> ("opendir");
    auto* folder = real (path);
    note (AT_FDCWD, path, folder != nullptr ? dirfd (folder) : -1);
    return folder;
}
}
