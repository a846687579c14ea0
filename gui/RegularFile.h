#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace vf::gui
{
/**
    Opens the files that the library reads on its own, without the user choosing them (template
    files, the colours theme beside the module, images beside the template), only when they are
    regular files, links followed. Anything else, a FIFO, a device, a socket, a directory, a
    link loop or a missing path, counts as no file at all.

    A plain open of a FIFO waits for a writer, for ever if none comes, and a device may never
    answer: on the message thread that freezes the host. So the path is looked at first, then
    opened without waiting (O_NONBLOCK), and the opened descriptor is looked at again, which
    also refuses a file swapped for something else in between. A path on a file system that
    does not answer at all can still hold the first look.

    A file's size is taken from the opened descriptor, so readAll() can refuse a file larger
    than its caller's limit before anything is read, and never reads beyond that size.

    Any thread; open() allocates the stream, readAll() the bytes.
*/
class RegularFile
{
public:
    /** What readAll() found at the path. */
    enum class Reading
    {
        read,           ///< the bytes hold the file
        noFile,         ///< the path names no regular file
        unreadable,     ///< a regular file that could not be opened, or whose reading failed
        tooLarge        ///< a regular file larger than the limit, of which nothing was read
    };

    /** Whether the path names a regular file, links followed; nothing is opened. */
    static bool exists (const juce::File& file);

    /** A stream over the file from its start, or null when the path names no regular file or
        the file cannot be opened for reading. */
    static std::unique_ptr<juce::InputStream> open (const juce::File& file);

    /** Reads the file into bytes, replacing what they held, when the path names a regular file
        of at most maxBytes; otherwise the bytes are left empty. No more is read than the size
        the file had when it was opened: a file that grows meanwhile is read as far as it was
        long, one that shrinks to its new end. */
    static Reading readAll (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes);
};
} // namespace vf::gui
