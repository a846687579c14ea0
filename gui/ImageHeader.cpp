#include "gui/ImageHeader.h"

#include <cstring>

namespace vf::gui
{
namespace
{
using Size = ImageHeader::Size;

/** Reads forwards through the bytes; a read beyond their end fails and leaves the cursor at
    the end, as the framework's memory stream does. */
class Cursor
{
public:
    Cursor (const juce::uint8* start, size_t length) noexcept : bytes (start), size (length) {}

    size_t remaining() const noexcept   { return size - position; }

    /** The next byte, or -1 at the end. */
    int next() noexcept
    {
        return position < size ? bytes[position++] : -1;
    }

    /** Steps over count bytes; false when fewer are left (the cursor then stands at the end). */
    bool skip (size_t count) noexcept
    {
        if (count > remaining())
        {
            position = size;
            return false;
        }

        position += count;
        return true;
    }

    /** Points at the next count bytes and steps over them, or gives null when fewer are left. */
    const juce::uint8* take (size_t count) noexcept
    {
        const auto* start = bytes + position;
        return skip (count) ? start : nullptr;
    }

private:
    const juce::uint8* bytes;
    size_t size;
    size_t position = 0;
};

//==============================================================================
/** The signature, then the IHDR chunk, which libpng requires first: length, type, width and
    height, both big-endian. */
std::optional<Size> pngSize (const juce::uint8* bytes, size_t numBytes) noexcept
{
    if (numBytes < 24 || std::memcmp (bytes + 12, "IHDR", 4) != 0)
        return std::nullopt;

    return Size { juce::ByteOrder::bigEndianInt (bytes + 16), juce::ByteOrder::bigEndianInt (bytes + 20) };
}

//==============================================================================
bool isFrameHeader (int marker) noexcept
{
    // SOF0 to SOF15, except DHT (0xC4), JPG (0xC8) and DAC (0xCC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool standsAlone (int marker) noexcept
{
    // TEM and RST0 to RST7 have no length and no segment.
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

/** libjpeg's next_marker: anything up to the next 0xFF is stepped over, and so are fill bytes
    (further 0xFF) and a stuffed zero (0xFF 0x00). The marker's code, or -1 at the end. */
int nextJpegMarker (Cursor& in) noexcept
{
    for (;;)
    {
        auto c = in.next();

        while (c != 0xFF)
        {
            if (c < 0)
                return -1;

            c = in.next();
        }

        do
            c = in.next();
        while (c == 0xFF);

        if (c != 0)
            return c;
    }
}

/** Start of image, then markers up to the first frame header, whose height and width
    (big-endian, after the segment's length and the sample precision) are the image's. A
    segment is stepped over by its length, which counts its own two bytes; libjpeg steps over
    nothing more when the length is below 2. Start of scan, end of image or a second start of
    image before any frame header: libjpeg stops there with an error. */
std::optional<Size> jpegSize (const juce::uint8* bytes, size_t numBytes) noexcept
{
    Cursor in (bytes, numBytes);

    if (in.next() != 0xFF || in.next() != 0xD8)
        return std::nullopt;

    for (;;)
    {
        const auto marker = nextJpegMarker (in);

        if (marker < 0 || marker == 0xD8 || marker == 0xD9 || marker == 0xDA)
            return std::nullopt;

        if (standsAlone (marker))
            continue;

        const auto* length = in.take (2);

        if (length == nullptr)
            return std::nullopt;

        if (isFrameHeader (marker))
        {
            const auto* frame = in.take (5);

            if (frame == nullptr)
                return std::nullopt;

            return Size { juce::ByteOrder::bigEndianShort (frame + 3), juce::ByteOrder::bigEndianShort (frame + 1) };
        }

        const auto segmentLength = (size_t) juce::ByteOrder::bigEndianShort (length);

        if (segmentLength > 2 && ! in.skip (segmentLength - 2))
            return std::nullopt;
    }
}

//==============================================================================
/** The framework's GIF decoder reads a data sub-block: its length byte, then that many bytes.
    The length, or -1 when the bytes end first. */
int gifDataBlock (Cursor& in) noexcept
{
    const auto length = in.next();

    if (length < 0 || ! in.skip ((size_t) length))
        return -1;

    return length;
}

/** The framework's GIF decoder reads an extension after its "!": the label, then the
    sub-blocks up to the empty one (a graphic control extension's first block read apart).
    Whether it goes on looking for an image afterwards. */
bool gifExtension (Cursor& in) noexcept
{
    const auto label = in.next();

    if (label < 0)
        return false;

    if (label == 0xF9 && gifDataBlock (in) < 0)
        return true;

    int length = 0;

    do
        length = gifDataBlock (in);
    while (length > 0);

    return length >= 0;
}

/** The framework's GIF decoder: the signature, a logical screen of at least 1 by 1, its
    flags, background and aspect bytes, the global colour table when the flags have one, then
    blocks up to the first image descriptor, whose width and height (little-endian, after its
    left and top) are those of the image it makes. A trailer (";") or the end of the bytes
    before it: no image. Bytes between blocks are stepped over one by one. */
std::optional<Size> gifSize (const juce::uint8* bytes, size_t numBytes) noexcept
{
    Cursor in (bytes, numBytes);
    const auto* header = in.take (10);

    if (header == nullptr
        || (std::memcmp (header, "GIF87a", 6) != 0 && std::memcmp (header, "GIF89a", 6) != 0)
        || juce::ByteOrder::littleEndianShort (header + 6) == 0 || juce::ByteOrder::littleEndianShort (header + 8) == 0)
        return std::nullopt;

    const auto* screen = in.take (3);

    if (screen == nullptr)
        return std::nullopt;

    if ((screen[0] & 0x80) != 0)
        in.skip (3 * ((size_t) 2 << (screen[0] & 7)));

    for (;;)
    {
        const auto block = in.next();

        if (block < 0 || block == ';')
            return std::nullopt;

        if (block == '!')
        {
            if (gifExtension (in))
                continue;

            return std::nullopt;
        }

        if (block != ',')
            continue;

        const auto* descriptor = in.take (9);

        if (descriptor == nullptr)
            return std::nullopt;

        return Size { juce::ByteOrder::littleEndianShort (descriptor + 4), juce::ByteOrder::littleEndianShort (descriptor + 6) };
    }
}
} // namespace

//==============================================================================
std::optional<ImageHeader::Size> ImageHeader::declaredSize (const void* data, size_t numBytes) noexcept
{
    const auto* bytes = static_cast<const juce::uint8*> (data);

    // juce::ImageFileFormat::loadFrom takes no more than 4 bytes for no image, then asks the
    // PNG, JPEG and GIF formats in turn whether they understand the start.
    if (bytes == nullptr || numBytes <= 4)
        return std::nullopt;

    if (bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G')
        return pngSize (bytes, numBytes);

    if (numBytes >= 24 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return jpegSize (bytes, numBytes);

    if (bytes[0] == 'G' && bytes[1] == 'I' && bytes[2] == 'F')
        return gifSize (bytes, numBytes);

    return std::nullopt;
}
} // namespace vf::gui
