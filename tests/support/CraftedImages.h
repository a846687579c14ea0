#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <utility>
#include <vector>

/**
    Image files made byte by byte, for tests of what happens to files from outside: PNG, GIF
    and JPEG headers that declare any size, and image data that is whole, cut short or damaged.
    Nothing is compressed: a PNG's image data is kept in stored blocks of its zlib stream, a
    GIF's codes are written one by one.

    Any thread; allocates the bytes.
*/
namespace CraftedImages
{
using Bytes = std::vector<juce::uint8>;

inline void append (Bytes& bytes, std::initializer_list<int> values)
{
    for (const auto value : values)
        bytes.push_back ((juce::uint8) value);
}

inline void append (Bytes& bytes, const Bytes& more)
{
    bytes.insert (bytes.end(), more.begin(), more.end());
}

inline void appendBigEndian (Bytes& bytes, juce::uint32 value)
{
    append (bytes, { (int) (value >> 24) & 0xFF, (int) (value >> 16) & 0xFF, (int) (value >> 8) & 0xFF, (int) value & 0xFF });
}

inline void appendLittleEndian16 (Bytes& bytes, int value)
{
    append (bytes, { value & 0xFF, (value >> 8) & 0xFF });
}

inline juce::MemoryBlock toMemory (const Bytes& bytes)
{
    return { bytes.data(), bytes.size() };
}

//==============================================================================
/** The CRC that closes a PNG chunk (ISO 3309, as zlib's crc32). */
inline juce::uint32 pngCrc (const juce::uint8* data, size_t size)
{
    juce::uint32 crc = 0xFFFFFFFF;

    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];

        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }

    return crc ^ 0xFFFFFFFF;
}

/** A PNG chunk: the data's length, the type, the data, the CRC of type and data. */
inline Bytes pngChunk (const char* type, const Bytes& data)
{
    Bytes typeAndData (type, type + 4);
    append (typeAndData, data);

    Bytes chunk;
    appendBigEndian (chunk, (juce::uint32) data.size());
    append (chunk, typeAndData);
    appendBigEndian (chunk, pngCrc (typeAndData.data(), typeAndData.size()));
    return chunk;
}

/** A zlib stream of the bytes, in stored (uncompressed) blocks, with its Adler-32. */
inline Bytes zlibStored (const Bytes& raw)
{
    Bytes stream;
    append (stream, { 0x78, 0x01 });
    size_t done = 0;

    do
    {
        const auto length = (int) juce::jmin ((size_t) 65535, raw.size() - done);
        const bool last = done + (size_t) length == raw.size();
        append (stream, { last ? 1 : 0 });
        appendLittleEndian16 (stream, length);
        appendLittleEndian16 (stream, ~length & 0xFFFF);
        stream.insert (stream.end(), raw.begin() + (std::ptrdiff_t) done, raw.begin() + (std::ptrdiff_t) done + length);
        done += (size_t) length;
    }
    while (done < raw.size());

    juce::uint32 a = 1, b = 0;

    for (const auto byte : raw)
    {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }

    appendBigEndian (stream, (b << 16) | a);
    return stream;
}

/** A greyscale PNG (colour type 0) of width by height whose image data holds its first
    rowsOfData rows, each a filter byte of 0 and a grey ramp, in one IDAT chunk. A bit depth
    other than 8 (or rowsOfData below the height) makes it a PNG that libpng refuses. */
inline Bytes png (juce::uint32 width, juce::uint32 height, juce::uint32 rowsOfData, int bitDepth = 8)
{
    Bytes header;
    appendBigEndian (header, width);
    appendBigEndian (header, height);
    append (header, { bitDepth, 0, 0, 0, 0 });

    Bytes rows;

    for (juce::uint32 y = 0; y < rowsOfData; ++y)
    {
        rows.push_back (0);

        for (juce::uint32 x = 0; x < width; ++x)
            rows.push_back ((juce::uint8) (x * 16 + y));
    }

    Bytes file;
    append (file, { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' });
    append (file, pngChunk ("IHDR", header));
    append (file, pngChunk ("IDAT", zlibStored (rows)));
    append (file, pngChunk ("IEND", {}));
    return file;
}

//==============================================================================
/** GIF codes of the given bit widths, packed from the lowest bit up, as LZW data. */
inline Bytes gifCodes (const std::vector<std::pair<int, int>>& codesAndWidths)
{
    Bytes bytes;
    int bitsUsed = 0;

    for (const auto& [code, width] : codesAndWidths)
    {
        for (int bit = 0; bit < width; ++bit, ++bitsUsed)
        {
            if (bitsUsed % 8 == 0)
                bytes.push_back (0);

            if ((code >> bit) & 1)
                bytes.back() |= (juce::uint8) (1 << (bitsUsed % 8));
        }
    }

    return bytes;
}

/** A GIF89a with a logical screen of 1 by 1, a global table of black and white, and one
    image of width by height: its starting code size, then the LZW data in one sub-block
    (at most 255 bytes), the empty block and the trailer. */
inline Bytes gif (int width, int height, int codeSize, const Bytes& lzwData)
{
    Bytes file;
    append (file, { 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0 });
    append (file, { 0, 0, 0, 0xFF, 0xFF, 0xFF });
    append (file, { ',', 0, 0, 0, 0 });
    appendLittleEndian16 (file, width);
    appendLittleEndian16 (file, height);
    append (file, { 0, codeSize, (int) lzwData.size() });
    append (file, lzwData);
    append (file, { 0, ';' });
    return file;
}

/** The LZW data of a 1 by 1 image of colour 0 with a starting code size of 2: clear, 0, end. */
inline Bytes gifOnePixel()
{
    return gifCodes ({ { 4, 3 }, { 0, 3 }, { 5, 3 } });
}

/** The LZW data of a run of pixels of colour 0 with a starting code size of 2: clear, 0, then
    each next entry used as it is made (one pixel longer each time), then the end code; codes
    widen from 3 bits as the table grows past a power of 2. The run is 1 + 2 + 3 + ... +
    (codes + 1) pixels long. */
inline Bytes gifRunOfColourZero (int codes)
{
    std::vector<std::pair<int, int>> codesAndWidths { { 4, 3 }, { 0, 3 } };
    int width = 3, nextEntry = 6, widenAt = 8;

    for (int i = 0; i < codes; ++i)
    {
        codesAndWidths.push_back ({ nextEntry, width });

        if (++nextEntry >= widenAt && widenAt < 4096)
        {
            widenAt <<= 1;
            ++width;
        }
    }

    codesAndWidths.push_back ({ 5, width });
    return gifCodes (codesAndWidths);
}

//==============================================================================
/** The first frame header (SOFn) of a JPEG, found by its marker, or -1. */
inline int jpegFrameHeaderAt (const Bytes& jpeg)
{
    for (size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0)
            return (int) i;

    return -1;
}
} // namespace CraftedImages
