#pragma once

#include <juce_core/juce_core.h>

#include <array>

#include <sys/stat.h>
#include <unistd.h>

/** Things that can stand where a program expects a regular file: each must be read as no file,
    and a plain open of the first (a FIFO without writer) would wait for ever. */
namespace NotRegularFiles
{
enum class Kind
{
    fifo,
    directory,
    linkToDevice,   ///< a symbolic link to /dev/zero, endless when read
    linkLoop        ///< a symbolic link to itself
};

struct Case
{
    const char* name;
    Kind kind;
};

inline constexpr std::array<Case, 4> all { { { "Fifo", Kind::fifo },
                                             { "Directory", Kind::directory },
                                             { "LinkToDevZero", Kind::linkToDevice },
                                             { "LinkLoop", Kind::linkLoop } } };

/** Makes one of the kind at the path, which must not exist yet; false when that fails. */
inline bool make (Kind kind, const juce::File& path)
{
    const auto name = path.getFullPathName().toStdString();

    switch (kind)
    {
        case Kind::fifo:            return ::mkfifo (name.c_str(), 0600) == 0;
        case Kind::directory:       return path.createDirectory().wasOk();
        case Kind::linkToDevice:    return ::symlink ("/dev/zero", name.c_str()) == 0;
        case Kind::linkLoop:        return ::symlink (name.c_str(), name.c_str()) == 0;
    }

    return false;
}

/** Removes whatever stands at the path (a link, not what it points to). */
inline void remove (const juce::File& path)
{
    const auto name = path.getFullPathName().toStdString();

    if (::unlink (name.c_str()) != 0)
        ::rmdir (name.c_str());
}

/** A new empty folder in the temporary folder, of this process alone (test cases run side by
    side in processes of their own), removed with everything in it at the end. */
class ScratchFolder
{
public:
    ScratchFolder()     { folder.createDirectory(); }
    ~ScratchFolder()    { folder.deleteRecursively(); }

    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("tamsel-files-" + juce::String ((int) ::getpid()), "", false);
};
} // namespace NotRegularFiles
