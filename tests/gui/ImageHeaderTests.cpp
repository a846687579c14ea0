// The pixel size that an image file's header declares, read as the framework's decoders read
// it: headers made byte by byte, each format's ways of placing its size, and bytes that hold no
// size a decoder would take. Every case is read from a copy of exactly its bytes, so that a read
// past them is seen under AddressSanitizer.
#include "tests/support/CraftedImages.h"

#include "gui/ImageHeader.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
using CraftedImages::append;
using CraftedImages::appendLittleEndian16;
using CraftedImages::Bytes;

/** A width and a height. */
using Size = std::pair<juce::uint32, juce::uint32>;

std::optional<vf::gui::ImageHeader::Size> declaredSizeOf (const Bytes& bytes)
{
    // A block of exactly these bytes, so that nothing after them can be read unnoticed.
    const auto copy = std::make_unique<juce::uint8[]> (juce::jmax ((size_t) 1, bytes.size()));
    std::copy (bytes.begin(), bytes.end(), copy.get());
    return vf::gui::ImageHeader::declaredSize (copy.get(), bytes.size());
}

std::optional<Size> sizeOf (const Bytes& bytes)
{
    if (const auto size = declaredSizeOf (bytes))
        return Size { size->width, size->height };

    return std::nullopt;
}

//==============================================================================
Bytes withFirstByte (Bytes bytes, int value)
{
    bytes[0] = (juce::uint8) value;
    return bytes;
}

Bytes pngWithFirstChunk (const char* type)
{
    Bytes file;
    append (file, { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' });
    append (file, CraftedImages::pngChunk (type, Bytes (13, 1)));
    return file;
}

Bytes cut (Bytes bytes, size_t size)
{
    bytes.resize (size);
    return bytes;
}

//==============================================================================
/** Start of image, then the given bytes, then zeros up to 24 bytes when shorter (the framework
    takes no fewer for a JPEG). */
Bytes jpeg (std::initializer_list<int> afterStart)
{
    Bytes file;
    append (file, { 0xFF, 0xD8 });
    append (file, afterStart);

    if (file.size() < 24)
        file.resize (24, 0);

    return file;
}

/** A frame header segment (SOFn) of an 8-bit, one-component frame of width by height. */
Bytes frame (int marker, int width, int height)
{
    return { 0xFF, (juce::uint8) marker, 0, 11, 8, (juce::uint8) (height >> 8), (juce::uint8) height,
             (juce::uint8) (width >> 8), (juce::uint8) width, 1, 1, 0x11, 0 };
}

Bytes jpegWithFrame (std::initializer_list<int> before, int marker, int width, int height, std::initializer_list<int> after = {})
{
    Bytes file { 0xFF, 0xD8 };
    append (file, before);
    append (file, frame (marker, width, height));
    append (file, after);

    if (file.size() < 24)
        file.resize (24, 0);

    return file;
}

//==============================================================================
/** A GIF's signature, a logical screen of 1 by 1 without colour table, then the given bytes. */
Bytes gifStart (const char* signature, std::initializer_list<int> after)
{
    Bytes file (signature, signature + 6);
    append (file, { 1, 0, 1, 0, 0, 0, 0 });
    append (file, after);
    return file;
}

Bytes gifDescriptor (int width, int height)
{
    Bytes bytes { ',', 0, 0, 0, 0 };
    appendLittleEndian16 (bytes, width);
    appendLittleEndian16 (bytes, height);
    append (bytes, { 0 });
    return bytes;
}

/** A global table of 256 colours, a graphic control extension, an application extension of
    two sub-blocks, a comment, a stray byte, and only then the image of 300 by 200. */
Bytes gifAfterTablesAndExtensions()
{
    Bytes file { 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x87, 0, 0 };
    file.resize (file.size() + 3 * 256, 0x2C); // colours that look like image separators
    append (file, { '!', 0xF9, 4, 1, 0, 0, 0, 0 });
    append (file, { '!', 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0 });
    append (file, { '!', 0xFE, 5, ',', ',', ',', ',', ',', 0 });
    append (file, { 0 });
    append (file, gifDescriptor (300, 200));
    return file;
}

//==============================================================================
struct HeaderCase
{
    std::string name;
    Bytes bytes;
    std::optional<Size> size;
};

std::vector<HeaderCase> headerCases()
{
    using CraftedImages::png;

    return {
        // PNG: the IHDR chunk right after the signature.
        { "PngOf50000By50000", png (50000, 50000, 0), Size { 50000, 50000 } },
        { "PngWideAndFlat", png (1000000, 1, 0), Size { 1000000, 1 } },
        { "PngOfNoWidth", png (0, 7, 0), Size { 0, 7 } },
        { "PngChosenByItsSecondToFourthBytes", withFirstByte (png (3, 2, 0), 0), Size { 3, 2 } },
        { "PngWithAnotherChunkFirst", pngWithFirstChunk ("tEXt"), std::nullopt },
        { "PngCutInItsHeight", cut (png (3, 2, 0), 23), std::nullopt },

        // JPEG: the first frame header, whichever of the coding processes.
        { "JpegBaseline", jpegWithFrame ({ 0xFF, 0xE0, 0, 4, 'J', 'F' }, 0xC0, 65500, 1025), Size { 65500, 1025 } },
        { "JpegProgressive", jpegWithFrame ({}, 0xC2, 640, 480), Size { 640, 480 } },
        { "JpegArithmetic", jpegWithFrame ({}, 0xC9, 17, 3), Size { 17, 3 } },
        { "JpegLossless", jpegWithFrame ({}, 0xC3, 5, 6), Size { 5, 6 } },
        { "JpegAfterTables", jpegWithFrame ({ 0xFF, 0xDB, 0, 5, 0, 1, 2, 0xFF, 0xC4, 0, 4, 0xC0, 0xC0, 0xFF, 0xCC, 0, 2 }, 0xC1, 65535, 65535),
          Size { 65535, 65535 } },
        { "JpegAfterStrayAndFillBytes", jpegWithFrame ({ 0xFF, 0xE0, 0, 2, 0x12, 0xC0, 0xFF, 0xFF, 0xFF, 0xE1, 0, 2, 0xFF, 0x00, 0xFF, 0xD0, 0xFF, 0x01 }, 0xC0, 300, 200),
          Size { 300, 200 } },
        { "JpegWithoutMarkerAfterStart", jpegWithFrame ({ 0x12, 0xFF, 0xE0, 0, 2 }, 0xC0, 300, 200), std::nullopt },
        { "JpegSegmentOfLengthBelowTwo", jpegWithFrame ({ 0xFF, 0xE1, 0, 1 }, 0xC0, 9, 8), Size { 9, 8 } },
        { "JpegFrameInAComment", jpegWithFrame ({ 0xFF, 0xFE, 0, 15, 0xFF, 0xC0, 0, 11, 8, 0xFF, 0xFF, 0xFF, 0xFF, 1, 1, 0x11, 0 }, 0xC0, 4, 3),
          Size { 4, 3 } },
        { "JpegScanBeforeFrame", jpeg ({ 0xFF, 0xDA, 0, 2, 0xFF, 0xC0, 0, 11, 8, 0, 1, 0, 1, 1, 1, 0x11, 0 }), std::nullopt },
        { "JpegEndBeforeFrame", jpeg ({ 0xFF, 0xD9, 0xFF, 0xC0, 0, 11, 8, 0, 1, 0, 1, 1, 1, 0x11, 0 }), std::nullopt },
        { "JpegSecondStart", jpeg ({ 0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0, 1, 0, 1, 1, 1, 0x11, 0 }), std::nullopt },
        { "JpegSegmentPastTheEnd", jpeg ({ 0xFF, 0xE1, 0x10, 0, 0xFF, 0xC0, 0, 11, 8, 0, 1, 0, 1, 1, 1, 0x11, 0 }), std::nullopt },
        { "JpegFrameCutShort", cut (jpegWithFrame ({ 0xFF, 0xFE, 0, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, 0xC0, 9, 8), 24), std::nullopt },
        { "JpegOfFewerThan24Bytes", cut (jpegWithFrame ({}, 0xC0, 9, 8), 23), std::nullopt },

        // GIF: the first image descriptor after the tables and extensions.
        { "GifOf65535By65535", CraftedImages::gif (65535, 65535, 2, CraftedImages::gifOnePixel()), Size { 65535, 65535 } },
        { "Gif87a", gifStart ("GIF87a", { 0, 0, 0 }), std::nullopt },
        { "Gif87aWithImage", [] { auto b = gifStart ("GIF87a", {}); append (b, gifDescriptor (2, 3)); return b; }(), Size { 2, 3 } },
        { "GifAfterTablesAndExtensions", gifAfterTablesAndExtensions(), Size { 300, 200 } },
        { "GifOfOtherVersion", [] { auto b = gifStart ("GIF88a", {}); append (b, gifDescriptor (2, 3)); return b; }(), std::nullopt },
        { "GifScreenOfNoWidth", [] { auto b = gifStart ("GIF89a", {}); b[6] = 0; append (b, gifDescriptor (2, 3)); return b; }(), std::nullopt },
        { "GifTrailerFirst", [] { auto b = gifStart ("GIF89a", { ';' }); append (b, gifDescriptor (2, 3)); return b; }(), std::nullopt },
        { "GifEndingInAnExtension", gifStart ("GIF89a", { '!', 0xFE, 5, 'a', 'b' }), std::nullopt },
        { "GifDescriptorCutShort", cut ([] { auto b = gifStart ("GIF89a", {}); append (b, gifDescriptor (2, 3)); return b; }(), 13 + 9), std::nullopt },

        // No format that the framework decodes.
        { "Bitmap", Bytes { 'B', 'M', 0x36, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0, 0x28, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0 }, std::nullopt },
        { "PngSignatureAlone", Bytes { 0x89, 'P', 'N', 'G' }, std::nullopt },
        { "Nothing", Bytes {}, std::nullopt },
    };
}

// One test over the whole table: each case is cheap, a process for each would not be.
TEST (DeclaredImageSize, IsReadAsTheDecoderReadsIt)
{
    for (const auto& headerCase : headerCases())
    {
        SCOPED_TRACE (headerCase.name);
        EXPECT_EQ (sizeOf (headerCase.bytes), headerCase.size);
    }
}

TEST (DeclaredImageSize, EveryShorterStartGivesNoSizeOrTheSame)
{
    for (const auto& headerCase : headerCases())
    {
        SCOPED_TRACE (headerCase.name);

        for (size_t length = 0; length < headerCase.bytes.size(); ++length)
        {
            const auto size = sizeOf (Bytes (headerCase.bytes.begin(), headerCase.bytes.begin() + (std::ptrdiff_t) length));

            if (size.has_value())
            {
                EXPECT_EQ (size, headerCase.size) << length << " bytes";
            }
        }
    }
}

TEST (DeclaredImageSize, PixelsOfTheLargestSizesDoNotOverflow)
{
    // (2^32 - 1)^2 = 2^64 - 2^33 + 1
    const auto size = declaredSizeOf (CraftedImages::png (0xFFFFFFFF, 0xFFFFFFFF, 0));
    ASSERT_TRUE (size.has_value());
    EXPECT_EQ (size->pixels(), (juce::uint64) 0xFFFFFFFE00000001);

    const auto gif = declaredSizeOf (CraftedImages::gif (65535, 65535, 2, CraftedImages::gifOnePixel()));
    ASSERT_TRUE (gif.has_value());
    EXPECT_EQ (gif->pixels(), (juce::uint64) 65535 * 65535);
}

TEST (DeclaredImageSize, OfFilesTheFrameworkWritesIsTheirSize)
{
    juce::Image picture (juce::Image::RGB, 37, 11, true);
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;

    for (juce::ImageFileFormat* format : { (juce::ImageFileFormat*) &png, (juce::ImageFileFormat*) &jpeg })
    {
        juce::MemoryOutputStream out;
        ASSERT_TRUE (format->writeImageToStream (picture, out));
        const auto* start = static_cast<const juce::uint8*> (out.getData());
        EXPECT_EQ (sizeOf (Bytes (start, start + out.getDataSize())), Size (37, 11)) << format->getFormatName();
    }
}
} // namespace
