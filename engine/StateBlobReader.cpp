#include "engine/StateBlobReader.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
// Type markers of the framework's binary var form.
enum VarMarker : uint8_t
{
    markerInt = 1,
    markerBoolTrue = 2,
    markerBoolFalse = 3,
    markerDouble = 4,
    markerString = 5,
    markerInt64 = 6,
    markerArray = 7,
    markerBinary = 8
};

/** True for well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates or code
    points beyond U+10FFFF. The framework writes every string so; anything else would be decoded
    into a different string and would not survive the next save. */
bool isWellFormedUtf8 (const uint8_t* text, size_t length)
{
    size_t i = 0;

    while (i < length)
    {
        const auto lead = text[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        size_t extra = 0;
        uint32_t codePoint = 0;

        if (lead >= 0xc2 && lead <= 0xdf)      { extra = 1; codePoint = lead & 0x1fu; }
        else if (lead >= 0xe0 && lead <= 0xef) { extra = 2; codePoint = lead & 0x0fu; }
        else if (lead >= 0xf0 && lead <= 0xf4) { extra = 3; codePoint = lead & 0x07u; }
        else                                   return false;

        if (extra > length - i - 1)
            return false;

        for (size_t k = 1; k <= extra; ++k)
        {
            const auto next = text[i + k];

            if ((next & 0xc0) != 0x80)
                return false;

            codePoint = (codePoint << 6) | (next & 0x3fu);
        }

        const uint32_t smallest[] = { 0, 0x80, 0x800, 0x10000 };

        if (codePoint < smallest[extra] || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;

        i += extra + 1;
    }

    return true;
}

/** Walks the bytes exactly as the framework's reader consumes them, failing instead of guessing. */
class TreeWalker
{
public:
    TreeWalker (const uint8_t* bytes, size_t size) : data (bytes), end (size) {}

    bool walkTree (int depth)
    {
        if (depth > StateBlobReader::maxNestingDepth)
            return false;

        size_t typeLength = 0;

        if (! readString (typeLength) || typeLength == 0)
            return false;

        int64_t numProperties = 0;

        if (! readCount (numProperties))
            return false;

        for (int64_t i = 0; i < numProperties; ++i)
        {
            size_t nameLength = 0;

            // The framework skips an unnamed property without reading its value, which would
            // leave the rest of the data misaligned.
            if (! readString (nameLength) || nameLength == 0)
                return false;

            if (! walkVar (depth + 1))
                return false;
        }

        int64_t numChildren = 0;

        if (! readCount (numChildren))
            return false;

        for (int64_t i = 0; i < numChildren; ++i)
            if (! walkTree (depth + 1))
                return false;

        return true;
    }

private:
    size_t remaining() const { return end - position; }

    bool skip (size_t numBytes)
    {
        if (numBytes > remaining())
            return false;

        position += numBytes;
        return true;
    }

    bool readByte (uint8_t& result)
    {
        if (remaining() < 1)
            return false;

        result = data[position++];
        return true;
    }

    /** A zero-terminated UTF-8 string; the terminator must lie inside the data. */
    bool readString (size_t& length)
    {
        auto* start = data + position;
        auto* terminator = static_cast<const uint8_t*> (std::memchr (start, 0, remaining()));

        if (terminator == nullptr)
            return false;

        length = (size_t) (terminator - start);

        if (! isWellFormedUtf8 (start, length))
            return false;

        position += length + 1;
        return true;
    }

    /** A string value's bytes: the text ends at the first zero byte or with the payload. */
    bool skipStringPayload (size_t payload)
    {
        if (payload > remaining())
            return false;

        auto* start = data + position;
        auto* terminator = static_cast<const uint8_t*> (std::memchr (start, 0, payload));
        const auto textLength = terminator != nullptr ? (size_t) (terminator - start) : payload;

        return isWellFormedUtf8 (start, textLength) && skip (payload);
    }

    /** The framework's compressed int: a size byte (top bit = negative), then up to four bytes. */
    bool readCompressedInt (int64_t& result)
    {
        uint8_t sizeByte = 0;

        if (! readByte (sizeByte))
            return false;

        const int numBytes = sizeByte & 0x7f;

        if (numBytes > 4 || (size_t) numBytes > remaining())
            return false;

        uint32_t magnitude = 0;

        for (int i = 0; i < numBytes; ++i)
            magnitude |= (uint32_t) data[position++] << (8 * i);

        const auto asInt = (int64_t) (int32_t) magnitude;
        result = (sizeByte & 0x80) != 0 ? -asInt : asInt;
        return true;
    }

    /** A count of items that each take at least one byte: it cannot exceed the bytes left. */
    bool readCount (int64_t& count)
    {
        return readCompressedInt (count)
            && count >= 0
            && count <= std::numeric_limits<int32_t>::max()
            && (uint64_t) count <= remaining();
    }

    bool walkVar (int depth)
    {
        if (depth > StateBlobReader::maxNestingDepth)
            return false;

        int64_t numBytes = 0;

        if (! readCompressedInt (numBytes) || numBytes < 0 || numBytes > std::numeric_limits<int32_t>::max())
            return false;

        if (numBytes == 0)
            return true; // void

        if ((uint64_t) numBytes > remaining())
            return false;

        uint8_t marker = 0;
        readByte (marker);
        const auto payload = (size_t) numBytes - 1;

        switch (marker)
        {
            case markerInt:       return payload == 4 && skip (4);
            case markerInt64:
            case markerDouble:    return payload == 8 && skip (8);
            case markerBoolTrue:
            case markerBoolFalse: return payload == 0;
            case markerString:    return skipStringPayload (payload);
            case markerBinary:    return skip (payload);

            case markerArray:
            {
                const auto arrayEnd = position + payload;
                int64_t numElements = 0;

                if (! readCount (numElements))
                    return false;

                for (int64_t i = 0; i < numElements; ++i)
                    if (position >= arrayEnd || ! walkVar (depth + 1))
                        return false;

                return position == arrayEnd;
            }

            default:              return skip (payload); // read as void
        }
    }

    const uint8_t* data;
    size_t end;
    size_t position = 0;
};
} // namespace

bool StateBlobReader::holdsCompleteTree (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return false;

    TreeWalker walker (static_cast<const uint8_t*> (data), numBytes);
    return walker.walkTree (0);
}

juce::ValueTree StateBlobReader::read (const void* data, size_t numBytes)
{
    if (! holdsCompleteTree (data, numBytes))
        return {};

    return juce::ValueTree::readFromData (data, numBytes);
}

juce::ValueTree tamselReadBoundedValueTree (const void* data, size_t numBytes)
{
    return StateBlobReader::read (data, numBytes);
}
