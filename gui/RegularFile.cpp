#include "gui/RegularFile.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace vf::gui
{
#if ! JUCE_WINDOWS
namespace
{
bool isRegular (const struct stat& info) noexcept
{
    return S_ISREG (info.st_mode);
}

/** The descriptor of the path opened for reading, or -1. Without O_NONBLOCK, opening a FIFO
    would wait for a writer. */
int openWithoutWaiting (const juce::File& file)
{
    return ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

/** Reads what the descriptor holds, up to its size when it was looked at, into the bytes. */
RegularFile::Reading readOpened (int descriptor, juce::int64 maxBytes, juce::MemoryBlock& bytes)
{
    // What was opened may not be what was looked at a moment ago.
    struct stat info {};

    if (::fstat (descriptor, &info) != 0)
        return RegularFile::Reading::unreadable;

    if (! isRegular (info))
        return RegularFile::Reading::noFile;

    if ((juce::int64) info.st_size > maxBytes)
        return RegularFile::Reading::tooLarge;

    const auto wanted = (size_t) info.st_size;
    bytes.setSize (wanted);
    auto* out = static_cast<char*> (bytes.getData());
    size_t total = 0;

    // The descriptor is non-blocking: a read that would have to wait (a mandatory lock) fails.
    while (total < wanted)
    {
        const auto got = ::read (descriptor, out + total, wanted - total);

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
            return RegularFile::Reading::unreadable;

        if (got == 0)
            break;

        total += (size_t) got;
    }

    bytes.setSize (total);
    return RegularFile::Reading::read;
}

/** Reads an open regular file. The descriptor stays non-blocking: a read that would have to
    wait (a mandatory lock) ends the data instead. */
class DescriptorInputStream : public juce::InputStream
{
public:
    DescriptorInputStream (int descriptorToOwn, juce::int64 length)
        : descriptor (descriptorToOwn), totalLength (length)
    {
    }

    ~DescriptorInputStream() override
    {
        ::close (descriptor);
    }

    juce::int64 getTotalLength() override   { return totalLength; }
    bool isExhausted() override             { return position >= totalLength; }
    juce::int64 getPosition() override      { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        if (newPosition < 0 || ::lseek (descriptor, (off_t) newPosition, SEEK_SET) < 0)
            return false;

        position = newPosition;
        return true;
    }

    int read (void* destination, int maxBytes) override
    {
        auto* out = static_cast<char*> (destination);
        int total = 0;

        while (total < maxBytes)
        {
            const auto got = ::read (descriptor, out + total, (size_t) (maxBytes - total));

            if (got < 0 && errno == EINTR)
                continue;

            if (got <= 0)
                break;

            total += (int) got;
        }

        position += total;
        return total;
    }

private:
    const int descriptor;
    const juce::int64 totalLength;
    juce::int64 position = 0;

    JUCE_DECLARE_NON_COPYABLE (DescriptorInputStream)
};
} // namespace

bool RegularFile::exists (const juce::File& file)
{
    const auto path = file.getFullPathName();
    struct stat info {};

    return path.isNotEmpty() && ::stat (path.toRawUTF8(), &info) == 0 && isRegular (info);
}

std::unique_ptr<juce::InputStream> RegularFile::open (const juce::File& file)
{
    if (! exists (file))
        return {};

    const auto descriptor = openWithoutWaiting (file);

    if (descriptor < 0)
        return {};

    // What was opened may not be what was looked at a moment ago.
    struct stat info {};

    if (::fstat (descriptor, &info) != 0 || ! isRegular (info))
    {
        ::close (descriptor);
        return {};
    }

    return std::make_unique<DescriptorInputStream> (descriptor, (juce::int64) info.st_size);
}

RegularFile::Reading RegularFile::readAll (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes)
{
    bytes.reset();

    if (! exists (file))
        return Reading::noFile;

    const auto descriptor = openWithoutWaiting (file);

    if (descriptor < 0)
        return Reading::unreadable;

    const auto result = readOpened (descriptor, maxBytes, bytes);
    ::close (descriptor);

    if (result != Reading::read)
        bytes.reset();

    return result;
}

#else

// Not built on these machines: the framework's own check and stream stand in for the look at
// the path and the non-blocking open.
bool RegularFile::exists (const juce::File& file)
{
    return file.existsAsFile();
}

std::unique_ptr<juce::InputStream> RegularFile::open (const juce::File& file)
{
    if (! exists (file))
        return {};

    auto stream = std::make_unique<juce::FileInputStream> (file);

    if (! stream->openedOk())
        return {};

    return stream;
}

RegularFile::Reading RegularFile::readAll (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes)
{
    bytes.reset();

    if (! exists (file))
        return Reading::noFile;

    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return Reading::unreadable;

    const auto length = stream.getTotalLength();

    if (length > maxBytes)
        return Reading::tooLarge;

    stream.readIntoMemoryBlock (bytes, (ssize_t) length);

    if (stream.getStatus().failed())
    {
        bytes.reset();
        return Reading::unreadable;
    }

    return Reading::read;
}

#endif
} // namespace vf::gui
