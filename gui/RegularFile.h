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

    Any thread; open() allocates the stream.
*/
class RegularFile
{
public:
    /** Whether the path names a regular file, links followed; nothing is opened. */
    static bool exists (const juce::File& file);

    /** A stream over the file from its start, or null when the path names no regular file or
        the file cannot be opened for reading. */
    static std::unique_ptr<juce::InputStream> open (const juce::File& file);
};
} // namespace vf::gui
