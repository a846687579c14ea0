#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <initializer_list>
#include <utility>
#include <vector>

/**
    Image files made byte by byte, for tests of what happens to files from outside: PNG, GIF
    and JPEG headers that declare any size, and image data that is whole, cut short or damaged.
    Small images are not compressed: a PNG's image data is kept in stored blocks of its zlib
    stream, a GIF's codes are written one by one. Large ones of a single colour are: a PNG's
    rows are deflated, a JPEG's scans carry no data (the decoder takes every block as zero).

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

/** The start of a 1 by 1 greyscale PNG whose second chunk, of the given type, declares the
    given length and ends after 3 bytes of its data (the file ends there): the decoder meets the
    declared length before it can see that the data is missing. */
inline Bytes pngChunkDeclaring (const char* type, juce::uint32 declaredLength)
{
    Bytes header;
    appendBigEndian (header, 1);
    appendBigEndian (header, 1);
    append (header, { 8, 0, 0, 0, 0 });

    Bytes file;
    append (file, { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' });
    append (file, pngChunk ("IHDR", header));
    appendBigEndian (file, declaredLength);
    file.insert (file.end(), type, type + 4);
    append (file, { 'k', 'e', 'y' });
    return file;
}

/** A PNG of width by height of one colour (every sample 0), with all its image data, deflated:
    of the colour type and bit depth given, Adam7-interlaced or not, every row filtered with the
    filter given (0 to 4). Optionally a chunk before the image data. */
inline Bytes pngOfOneColour (juce::uint32 width, juce::uint32 height, int colourType, int bitDepth,
                             bool interlaced, int filter, const Bytes& chunkBeforeData = {})
{
    const int samples = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    const auto bitsPerPixel = (juce::uint64) samples * (juce::uint64) bitDepth;

    Bytes header;
    appendBigEndian (header, width);
    appendBigEndian (header, height);
    append (header, { bitDepth, colourType, 0, 0, interlaced ? 1 : 0 });

    juce::MemoryOutputStream deflated;

    {
        juce::GZIPCompressorOutputStream zlib (deflated, 9);
        std::vector<char> row;

        const auto writeRows = [&] (juce::uint64 rowWidth, juce::uint64 rows)
        {
            if (rowWidth == 0 || rows == 0)
                return;

            row.assign ((size_t) ((rowWidth * bitsPerPixel + 7) / 8 + 1), 0);
            row[0] = (char) filter;

            for (juce::uint64 y = 0; y < rows; ++y)
                zlib.write (row.data(), row.size());
        };

        if (! interlaced)
        {
            writeRows (width, height);
        }
        else
        {
            // Adam7: each pass's first column and row, and its steps.
            constexpr std::array<std::array<int, 4>, 7> passes { { { 0, 0, 8, 8 }, { 4, 0, 8, 8 }, { 0, 4, 4, 8 },
                                                                   { 2, 0, 4, 4 }, { 0, 2, 2, 4 }, { 1, 0, 2, 2 },
                                                                   { 0, 1, 1, 2 } } };

            for (const auto& [x0, y0, dx, dy] : passes)
                writeRows (width > (juce::uint32) x0 ? (width - (juce::uint32) x0 + (juce::uint32) dx - 1) / (juce::uint32) dx : 0,
                           height > (juce::uint32) y0 ? (height - (juce::uint32) y0 + (juce::uint32) dy - 1) / (juce::uint32) dy : 0);
        }
    }

    const auto* start = static_cast<const juce::uint8*> (deflated.getData());

    Bytes file;
    append (file, { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' });
    append (file, pngChunk ("IHDR", header));
    append (file, chunkBeforeData);
    append (file, pngChunk ("IDAT", Bytes (start, start + deflated.getDataSize())));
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
    image of width by height: its starting code size, then the LZW data in sub-blocks of 255
    bytes (one for at most 255), the empty block and the trailer. With transparent, a graphic
    control extension before the image makes colour 0 transparent. */
inline Bytes gif (int width, int height, int codeSize, const Bytes& lzwData, bool transparent = false)
{
    Bytes file;
    append (file, { 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0 });
    append (file, { 0, 0, 0, 0xFF, 0xFF, 0xFF });

    if (transparent)
        append (file, { '!', 0xF9, 4, 1, 0, 0, 0, 0 });

    append (file, { ',', 0, 0, 0, 0 });
    appendLittleEndian16 (file, width);
    appendLittleEndian16 (file, height);
    append (file, { 0, codeSize });

    for (size_t done = 0; done < lzwData.size();)
    {
        const auto length = juce::jmin ((size_t) 255, lzwData.size() - done);
        file.push_back ((juce::uint8) length);
        file.insert (file.end(), lzwData.begin() + (std::ptrdiff_t) done, lzwData.begin() + (std::ptrdiff_t) (done + length));
        done += length;
    }

    append (file, { 0, ';' });
    return file;
}

/** The LZW data of a run of pixels of colour 0 with a starting code size of 2 in which every
    pixel after the first comes from a clear code followed by the code of colour 0: the
    decoder clears its table before each. Six bits a pixel. */
inline Bytes gifClearBeforeEveryPixel (int pixels)
{
    // Four pairs of 3-bit codes fill 3 bytes, which repeat.
    const auto pattern = gifCodes ({ { 4, 3 }, { 0, 3 }, { 4, 3 }, { 0, 3 }, { 4, 3 }, { 0, 3 }, { 4, 3 }, { 0, 3 } });
    Bytes bytes;
    bytes.reserve ((size_t) pixels * 3 / 4 + 4);

    for (int i = 0; i < pixels; i += 4)
        append (bytes, pattern);

    append (bytes, gifCodes ({ { 5, 3 } }));
    return bytes;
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
/** A JPEG of width by height of one colour (every coefficient 0) with 1 or 3 components (grey,
    or YCbCr without subsampling), baseline or progressive, whose scans carry no data: the
    decoder takes the marker after each as the end of its data and every block as zero. A
    progressive one has a DC scan of every component and then the given number of AC scans of
    the first component (10 bytes each). */
inline Bytes jpegOfOneColour (int width, int height, int components, bool progressive, int extraAcScans = 0)
{
    const auto marker = [] (Bytes& bytes, int code, const Bytes& segment)
    {
        append (bytes, { 0xFF, code });
        append (bytes, { (int) (segment.size() + 2) >> 8, (int) (segment.size() + 2) & 0xFF });
        append (bytes, segment);
    };

    Bytes file { 0xFF, 0xD8 };

    Bytes quantisation { 0 };
    quantisation.resize (65, 1);
    marker (file, 0xDB, quantisation);

    Bytes frame;
    append (frame, { 8, height >> 8, height & 0xFF, width >> 8, width & 0xFF, components });

    for (int c = 1; c <= components; ++c)
        append (frame, { c, 0x11, 0 });

    marker (file, progressive ? 0xC2 : 0xC0, frame);

    // One code of one bit in each table: a DC difference of 0, and the end of the block.
    Bytes tables;

    for (const auto tableClass : { 0x00, 0x10 })
    {
        append (tables, { tableClass, 1 });
        tables.resize (tables.size() + 15, 0);
        append (tables, { 0 });
    }

    marker (file, 0xC4, tables);

    Bytes firstScan;
    append (firstScan, { components });

    for (int c = 1; c <= components; ++c)
        append (firstScan, { c, 0 });

    append (firstScan, { 0, progressive ? 0 : 63, 0 });
    marker (file, 0xDA, firstScan);

    for (int i = 0; progressive && i < extraAcScans; ++i)
        marker (file, 0xDA, Bytes { 1, 1, 0, 1, 63, 0 });

    append (file, { 0xFF, 0xD9 });
    return file;
}
} // namespace CraftedImages
