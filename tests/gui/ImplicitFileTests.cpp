// Files the library reads without the user choosing them: template files and the images beside
// them (the theme file has its tests with the colours). Something that is not a regular file is
// read as no file at all, and looking at it never waits: a test that blocks is ended by its
// watchdog with a message. A template file that cannot be read says so; an image file above the
// size limit is read as no file, without reading it, and so is one that declares more pixels than
// the limit, one that cannot be read or one that does not decode. Damaged image files are decoded
// first in a process of their own, where a crash fails the test alone.
#include "tests/support/AllocationCounter.h"
#include "tests/support/CaseName.h"
#include "tests/support/CraftedImages.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/NotRegularFiles.h"
#include "tests/support/SanitizerBuild.h"
#include "tests/support/UnreadableFile.h"
#include "tests/support/Watchdog.h"

#include "gui/ImageHeader.h"
#include "gui/RegularFile.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

using GuiTest::InspectableInterface;

namespace
{
constexpr auto unknownImageWarning = "Unknown image source: ";

juce::Image embeddedHeader()
{
    return juce::ImageFileFormat::loadFrom (BinaryData::Header_png, (size_t) BinaryData::Header_pngSize);
}

juce::ImageComponent* imageComponentOf (InspectableInterface& interface)
{
    return dynamic_cast<juce::ImageComponent*> (interface.findComponentById (&interface, "e"));
}

/** A template from memory whose "img" names the file by its absolute path. */
void loadNaming (InspectableInterface& interface, const juce::File& picture)
{
    interface.loadFromMemory (("<gui width='100' height='100'><img id='e' src='" + picture.getFullPathName() + "'/></gui>").toRawUTF8());
}

/** Writes a template file whose "img" names "Header.png" beside it, like the embedded header. */
bool writeTemplateNamingHeader (const juce::File& templateFile)
{
    return templateFile.replaceWithText ("<gui width='100' height='100'><img id='e' src='Header.png'/></gui>");
}

/** What a missing file gives when a template from memory names it by its path: the warning,
    and an empty component. */
void expectNamedCountsAsMissing (const juce::File& named)
{
    InspectableInterface interface;
    loadNaming (interface, named);
    EXPECT_TRUE (interface.hasOnlyMessage (0, unknownImageWarning + named.getFullPathName())) << interface.messageTexts().joinIntoString ("|");

    auto* image = imageComponentOf (interface);
    ASSERT_NE (image, nullptr);
    EXPECT_FALSE (image->getImage().isValid());
    EXPECT_EQ (image->getWidth(), 0);
    EXPECT_EQ (image->getHeight(), 0);
}

/** What a missing "Header.png" beside the template file gives: the embedded header, without a
    message. */
void expectBesideCountsAsMissing (const juce::File& templateFile)
{
    InspectableInterface interface;
    interface.loadFromFile (templateFile);
    EXPECT_TRUE (interface.messages.isEmpty()) << interface.messageTexts().joinIntoString ("|");

    auto* image = imageComponentOf (interface);
    ASSERT_NE (image, nullptr);
    const auto header = embeddedHeader();
    EXPECT_EQ (image->getImage().getBounds(), header.getBounds());
    EXPECT_EQ (image->getBounds().withZeroOrigin(), header.getBounds());
    const auto centre = header.getBounds().getCentre();
    EXPECT_EQ (image->getImage().getPixelAt (centre.x, centre.y), header.getPixelAt (centre.x, centre.y));
    interface.clear();
}

void expectCountsAsMissing (const juce::File& named, const juce::File& templateFile)
{
    expectNamedCountsAsMissing (named);
    expectBesideCountsAsMissing (templateFile);
}

class NotARegularFile : public ::testing::TestWithParam<NotRegularFiles::Case>
{
protected:
    /** Puts the thing of this case at the path. */
    void put (const juce::File& path)
    {
        ASSERT_TRUE (NotRegularFiles::make (GetParam().kind, path)) << path.getFullPathName();
    }

    NotRegularFiles::ScratchFolder scratch;
    const juce::File folder = scratch.folder;
    ScopedWatchdog watchdog { std::string ("a ") + GetParam().name + " read as a file" };
};

TEST_P (NotARegularFile, OpensAsNoFile)
{
    const auto path = folder.getChildFile ("thing");
    put (path);

    EXPECT_FALSE (vf::gui::RegularFile::exists (path));
    EXPECT_EQ (vf::gui::RegularFile::open (path), nullptr);

    juce::MemoryBlock bytes ("left over", 9);
    EXPECT_EQ (vf::gui::RegularFile::readAll (path, 1000, bytes), vf::gui::RegularFile::Reading::noFile);
    EXPECT_TRUE (bytes.isEmpty());
}

TEST_P (NotARegularFile, AsTheTemplateFileReadsLikeAMissingFile)
{
    InspectableInterface missing;
    missing.loadFromFile (folder.getChildFile ("missing.xml"));
    ASSERT_EQ (missing.messages.size(), 1);

    const auto path = folder.getChildFile ("gui.xml");
    put (path);

    InspectableInterface interface;
    interface.loadFromFile (path);
    EXPECT_EQ (interface.messageTexts(), missing.messageTexts());
    EXPECT_EQ (interface.messages[0].type, 1);
    EXPECT_EQ (interface.root, nullptr);
    EXPECT_EQ (interface.getNumChildComponents(), 0);
}

TEST_P (NotARegularFile, BesideTheTemplateLeavesTheEmbeddedImage)
{
    const auto templateFile = folder.getChildFile ("gui.xml");
    ASSERT_TRUE (templateFile.replaceWithText ("<gui width='100' height='100'><img id='e' src='Header.png'/></gui>"));
    put (folder.getChildFile ("Header.png"));

    InspectableInterface interface;
    interface.loadFromFile (templateFile);
    EXPECT_TRUE (interface.messages.isEmpty()) << interface.messageTexts().joinIntoString ("|");

    auto* image = dynamic_cast<juce::ImageComponent*> (interface.findComponentById (&interface, "e"));
    ASSERT_NE (image, nullptr);

    const auto header = embeddedHeader();
    ASSERT_TRUE (image->getImage().isValid());
    EXPECT_EQ (image->getImage().getBounds(), header.getBounds());
    const auto centre = header.getBounds().getCentre();
    EXPECT_EQ (image->getImage().getPixelAt (centre.x, centre.y), header.getPixelAt (centre.x, centre.y));
    interface.clear();
}

TEST_P (NotARegularFile, NamedByAnAbsoluteSourceWarnsLikeAMissingFile)
{
    const auto path = folder.getChildFile ("picture.png");
    put (path);

    InspectableInterface interface;
    const auto source = path.getFullPathName();
    interface.loadFromMemory (("<gui width='100' height='100'><img id='e' src='" + source + "'/></gui>").toRawUTF8());
    EXPECT_TRUE (interface.hasOnlyMessage (0, unknownImageWarning + source)) << interface.messageTexts().joinIntoString ("|");

    auto* image = dynamic_cast<juce::ImageComponent*> (interface.findComponentById (&interface, "e"));
    ASSERT_NE (image, nullptr);
    EXPECT_FALSE (image->getImage().isValid());
    EXPECT_EQ (image->getWidth(), 0);
    EXPECT_EQ (image->getHeight(), 0);
}

INSTANTIATE_TEST_SUITE_P (Kinds, NotARegularFile, ::testing::ValuesIn (NotRegularFiles::all), CaseName());

//==============================================================================
TEST (RegularFileStream, ReadsAndSeeksTheWholeFile)
{
    NotRegularFiles::ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("bytes");
    ASSERT_TRUE (file.replaceWithText ("0123456789"));

    EXPECT_TRUE (vf::gui::RegularFile::exists (file));
    const auto stream = vf::gui::RegularFile::open (file);
    ASSERT_NE (stream, nullptr);
    EXPECT_EQ (stream->getTotalLength(), 10);
    EXPECT_EQ (stream->readEntireStreamAsString(), "0123456789");
    EXPECT_TRUE (stream->isExhausted());

    ASSERT_TRUE (stream->setPosition (7));
    EXPECT_EQ (stream->getPosition(), 7);
    EXPECT_FALSE (stream->isExhausted());
    EXPECT_EQ (stream->readString(), "789");

    const auto missing = scratch.folder.getChildFile ("missing");
    EXPECT_FALSE (vf::gui::RegularFile::exists (missing));
    EXPECT_EQ (vf::gui::RegularFile::open (missing), nullptr);
    EXPECT_FALSE (vf::gui::RegularFile::exists (juce::File()));
}

TEST (RegularFileStream, ReadsAWholeFileOfAtMostTheLimit)
{
    using Reading = vf::gui::RegularFile::Reading;

    NotRegularFiles::ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("bytes");
    ASSERT_TRUE (file.replaceWithText ("0123456789"));

    juce::MemoryBlock bytes ("left over", 9);
    EXPECT_EQ (vf::gui::RegularFile::readAll (file, 10, bytes), Reading::read);
    EXPECT_EQ (bytes.toString(), "0123456789");

    EXPECT_EQ (vf::gui::RegularFile::readAll (file, 9, bytes), Reading::tooLarge);
    EXPECT_TRUE (bytes.isEmpty());

    bytes.replaceAll ("left over", 9);
    EXPECT_EQ (vf::gui::RegularFile::readAll (scratch.folder.getChildFile ("missing"), 10, bytes), Reading::noFile);
    EXPECT_TRUE (bytes.isEmpty());

    const ScopedUnreadableFile unreadable (file);

    if (! unreadable.isUnreadable())
        GTEST_SKIP() << "this process reads a file without permissions (root unable to change its file-system user)";

    bytes.replaceAll ("left over", 9);
    EXPECT_EQ (vf::gui::RegularFile::readAll (file, 10, bytes), Reading::unreadable);
    EXPECT_TRUE (bytes.isEmpty());
}

TEST (RegularFileStream, LinksToRegularFilesAreFollowed)
{
    NotRegularFiles::ScratchFolder scratch;
    const auto& folder = scratch.folder;

    // An image file of 7 by 5, reached through a link beside a template reached through a link.
    const auto picture = folder.getChildFile ("picture.png");
    {
        juce::FileOutputStream out (picture);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (juce::Image (juce::Image::ARGB, 7, 5, true), out));
    }

    const auto templateFile = folder.getChildFile ("real.xml");
    ASSERT_TRUE (templateFile.replaceWithText ("<gui width='100' height='100'><img id='e' src='Header.png'/></gui>"));
    ASSERT_TRUE (picture.createSymbolicLink (folder.getChildFile ("Header.png"), false));
    ASSERT_TRUE (templateFile.createSymbolicLink (folder.getChildFile ("gui.xml"), false));

    InspectableInterface interface;
    interface.loadFromFile (folder.getChildFile ("gui.xml"));
    EXPECT_TRUE (interface.messages.isEmpty()) << interface.messageTexts().joinIntoString ("|");

    auto* image = dynamic_cast<juce::ImageComponent*> (interface.findComponentById (&interface, "e"));
    ASSERT_NE (image, nullptr);
    EXPECT_EQ (image->getImage().getWidth(), 7);
    EXPECT_EQ (image->getImage().getHeight(), 5);
    EXPECT_EQ (image->getWidth(), 7);
    interface.clear();
}
} // namespace

//==============================================================================
// A template file that exists but cannot be read says so; one that is not XML keeps the
// parser's own complaint.
namespace
{
TEST (TemplateFileThatCannotBeRead, IsReportedAsNotReadable)
{
    NotRegularFiles::ScratchFolder scratch;
    const auto path = scratch.folder.getChildFile ("gui.xml");
    ASSERT_TRUE (path.replaceWithText ("<gui width='10' height='10'/>"));

    InspectableInterface interface;

    {
        const ScopedUnreadableFile unreadable (path);

        if (! unreadable.isUnreadable())
            GTEST_SKIP() << "this process reads a file without permissions (root unable to change its file-system user)";

        interface.loadFromFile (path);
    }

    EXPECT_TRUE (interface.hasOnlyMessage (1, "XML parse error: the file could not be read")) << interface.messageTexts().joinIntoString ("|");
    EXPECT_EQ (interface.root, nullptr);

    // Readable again, the same file loads.
    interface.loadFromFile (path);
    EXPECT_TRUE (interface.messages.isEmpty()) << interface.messageTexts().joinIntoString ("|");
    EXPECT_NE (interface.root, nullptr);
}

TEST (TemplateFileThatCannotBeRead, TextThatIsNotXmlKeepsTheParsersError)
{
    for (const juce::String text : { "this is not XML", "<gui><panel id='a'>" })
    {
        NotRegularFiles::ScratchFolder scratch;
        const auto path = scratch.folder.getChildFile ("gui.xml");
        ASSERT_TRUE (path.replaceWithText (text));

        juce::XmlDocument document (text);
        EXPECT_EQ (document.getDocumentElement(), nullptr);

        InspectableInterface interface;
        interface.loadFromFile (path);
        EXPECT_TRUE (interface.hasOnlyMessage (1, "XML parse error: " + document.getLastParseError()))
            << text << ": " << interface.messageTexts().joinIntoString ("|");
    }
}

//==============================================================================
// Image files above the size limit count as missing, and nothing of them is read.

juce::MemoryBlock encoded (juce::ImageFileFormat& format)
{
    juce::Image picture (juce::Image::RGB, 7, 5, true);
    picture.setPixelAt (3, 2, juce::Colours::red);

    juce::MemoryOutputStream out;
    format.writeImageToStream (picture, out);
    return out.getMemoryBlock();
}

juce::MemoryBlock pngBytes()
{
    juce::PNGImageFormat format;
    return encoded (format);
}

juce::MemoryBlock jpegBytes()
{
    juce::JPEGImageFormat format;
    return encoded (format);
}

/** A GIF of one pixel (the framework writes none): header, two-colour table, one image whose
    LZW data is the clear code, colour 0 and the end code, trailer. */
juce::MemoryBlock gifBytes()
{
    static const unsigned char bytes[] = { 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0,
                                           0xFF, 0, 0, 0xFF, 0xFF, 0xFF,
                                           ',', 0, 0, 0, 0, 1, 0, 1, 0, 0,
                                           2, 2, 0x44, 0x01, 0,
                                           ';' };
    return { bytes, sizeof (bytes) };
}

/** Writes the bytes and extends the file with a hole to the size: it takes no disk space and
    reads as zeros after the image, which every decoder here leaves unread. */
bool writeSparse (const juce::File& file, const juce::MemoryBlock& bytes, juce::int64 size)
{
    return file.replaceWithData (bytes.getData(), bytes.getSize())
        && ::truncate (file.getFullPathName().toRawUTF8(), (off_t) size) == 0
        && file.getSize() == size;
}

struct ImageFileCase
{
    const char* name;
    const char* extension;
    juce::MemoryBlock (*bytes)();
    int width;
    int height;
};

const ImageFileCase imageFileCases[] { { "Png", ".png", pngBytes, 7, 5 },
                                       { "Jpeg", ".jpg", jpegBytes, 7, 5 },
                                       { "Gif", ".gif", gifBytes, 1, 1 } };

class ImageFileSize : public ::testing::TestWithParam<ImageFileCase>
{
protected:
    /** A name of its own for every file of every test: the image cache keeps an image it has
        read under the file's path, and each test's scratch folder may have the path of an
        earlier one's. */
    juce::String nameFor (const char* what) const
    {
        return juce::String (what) + "-" + GetParam().name;
    }

    NotRegularFiles::ScratchFolder scratch;
};

TEST_P (ImageFileSize, OfTheLimitIsRead)
{
    const auto picture = scratch.folder.getChildFile (nameFor ("of-the-limit") + GetParam().extension);
    ASSERT_TRUE (writeSparse (picture, GetParam().bytes(), vf::gui::Interface::maxImageFileBytes));

    InspectableInterface interface;
    loadNaming (interface, picture);
    EXPECT_TRUE (interface.messages.isEmpty()) << interface.messageTexts().joinIntoString ("|");

    auto* image = imageComponentOf (interface);
    ASSERT_NE (image, nullptr);
    EXPECT_EQ (image->getImage().getWidth(), GetParam().width);
    EXPECT_EQ (image->getImage().getHeight(), GetParam().height);
    EXPECT_EQ (image->getWidth(), GetParam().width);
    EXPECT_EQ (image->getHeight(), GetParam().height);
    interface.clear();
}

TEST_P (ImageFileSize, OneByteOverCountsAsMissing)
{
    const auto bytes = GetParam().bytes();
    const auto overLimit = vf::gui::Interface::maxImageFileBytes + 1;

    // Named by an absolute source: the warning of a missing file, no image, no size.
    {
        const auto picture = scratch.folder.getChildFile (nameFor ("over-the-limit") + GetParam().extension);
        ASSERT_TRUE (writeSparse (picture, bytes, overLimit));
        expectNamedCountsAsMissing (picture);
    }

    // Beside the template, named like an embedded image: the embedded image, without a message.
    {
        const auto folder = scratch.folder.getChildFile (nameFor ("beside-the-template"));
        ASSERT_TRUE (folder.createDirectory().wasOk());
        ASSERT_TRUE (writeSparse (folder.getChildFile ("Header.png"), bytes, overLimit));

        const auto templateFile = folder.getChildFile ("gui.xml");
        ASSERT_TRUE (writeTemplateNamingHeader (templateFile));
        expectBesideCountsAsMissing (templateFile);
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, ImageFileSize, ::testing::ValuesIn (imageFileCases), CaseName());

//==============================================================================
struct HugeImageCase
{
    const char* name;
    std::vector<unsigned char> start;
};

// Nothing but a signature, and zeros for 100 GB: the JPEG decoder would take the whole file
// into memory, the GIF decoder would walk it byte by byte looking for an image.
const HugeImageCase hugeImageCases[] { { "Jpeg", { 0xFF, 0xD8, 0xFF, 0xE0 } },
                                       { "Gif", { 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0 } } };

class HugeImageFile : public ::testing::TestWithParam<HugeImageCase> {};

TEST_P (HugeImageFile, IsRefusedUnread)
{
    constexpr juce::int64 hugeSize = (juce::int64) 100 * 1000 * 1000 * 1000;
    static_assert (hugeSize > 1000 * vf::gui::Interface::maxImageFileBytes);

    NotRegularFiles::ScratchFolder scratch;
    const auto picture = scratch.folder.getChildFile (juce::String ("huge-") + GetParam().name);
    const auto& start = GetParam().start;
    ASSERT_TRUE (writeSparse (picture, juce::MemoryBlock (start.data(), start.size()), hugeSize));

    const auto text = "<gui width='100' height='100'><img id='e' src='" + picture.getFullPathName() + "'/></gui>";
    InspectableInterface interface;
    size_t bytesAllocated = 0;

    {
        const ScopedWatchdog watchdog (std::string ("a ") + GetParam().name + " file of 100 GB read as an image");
        const ScopedAllocationCounter allocations;
        interface.loadFromMemory (text.toRawUTF8());
        bytesAllocated = allocations.bytes();
    }

    EXPECT_TRUE (interface.hasOnlyMessage (0, unknownImageWarning + picture.getFullPathName())) << interface.messageTexts().joinIntoString ("|");

    // Loading this template asks for some kilobytes; a megabyte would be a piece of the file.
    EXPECT_LT (bytesAllocated, (size_t) 1024 * 1024);

    auto* image = dynamic_cast<juce::ImageComponent*> (interface.findComponentById (&interface, "e"));
    ASSERT_NE (image, nullptr);
    EXPECT_FALSE (image->getImage().isValid());
}

INSTANTIATE_TEST_SUITE_P (Signatures, HugeImageFile, ::testing::ValuesIn (hugeImageCases), CaseName());
} // namespace

//==============================================================================
// An image file without an image to show counts as missing, like a file that is not there: a
// damaged file, one whose header declares more pixels than the limit, one that cannot be read.
namespace
{
using CraftedImages::Bytes;

Bytes bytesOf (const juce::MemoryBlock& block)
{
    const auto* start = static_cast<const juce::uint8*> (block.getData());
    return { start, start + block.getSize() };
}

//==============================================================================
// Damaged files. The PNG decoder, built against a libpng with its own error jumps, jumped into
// a returned frame at any error; the JPEG decoder went on after errors that must end it (it
// divided by zero on a header cut short, and wrote a table too long for its array over its
// stack); the GIF decoder followed codes in a circle past its stack, and wrote along the first
// row of an image without width for ever. Each now gives no image, or keeps what it decoded
// before the damage.

/** A 10 by 10 PNG whose image data holds 3 of its rows (libpng: "Not enough image data"). */
Bytes pngDataCutShort()     { return CraftedImages::png (10, 10, 3); }

Bytes pngWrongChecksum()
{
    auto bytes = CraftedImages::png (10, 10, 10);
    bytes[bytes.size() - 13] ^= 0xFF; // the image data's CRC, before the 12 bytes of IEND
    return bytes;
}

Bytes pngInvalidHeader()    { return CraftedImages::png (10, 10, 10, 3); } // no greyscale of 3 bits

Bytes pngFileCutShort()
{
    auto bytes = CraftedImages::png (10, 10, 10);
    bytes.resize (bytes.size() - 20);
    return bytes;
}

/** The framework's JPEG of 7 by 5, cut right after its frame header (of 3 components, 19 bytes
    with its marker): no tables, no scan. */
Bytes jpegHeaderCutShort()
{
    auto bytes = bytesOf (jpegBytes());
    bytes.resize ((size_t) CraftedImages::jpegFrameHeaderAt (bytes) + 19);
    return bytes;
}

/** The framework's JPEG of 7 by 5 with a Huffman table in front whose counts add up to 4080
    values, where a table holds 256. */
Bytes jpegHuffmanTableTooLong()
{
    const auto original = bytesOf (jpegBytes());
    Bytes table { 0x00 };
    table.resize (1 + 16, 255);
    table.resize (table.size() + 16 * 255, 0x41);

    Bytes bytes { 0xFF, 0xD8, 0xFF, 0xC4 };
    CraftedImages::append (bytes, { (int) (table.size() + 2) >> 8, (int) (table.size() + 2) & 0xFF });
    CraftedImages::append (bytes, table);
    bytes.insert (bytes.end(), original.begin() + 2, original.end());
    return bytes;
}

/** A 16 by 16 GIF with a starting code size of 2 (clear 4, end 5, new entries from 6) whose
    codes make entry 11 lead to 12 and 12 to 11: eleven pixels of colour 0 come out before
    code 11 is met again. Codes are 3 bits wide until entry 7 is made, then 4. */
Bytes gifCodesInACircle()
{
    return CraftedImages::gif (16, 16, 2, CraftedImages::gifCodes ({ { 4, 3 }, { 0, 3 }, { 0, 3 }, { 0, 3 },
                                                                      { 0, 4 }, { 0, 4 }, { 12, 4 }, { 11, 4 }, { 0, 4 }, { 11, 4 },
                                                                      { 5, 4 } }));
}

Bytes gifCodeSizeTooLarge() { return CraftedImages::gif (16, 16, 20, { 0xFF, 0xFF, 0xFF }); }
Bytes gifOfNoWidth()        { return CraftedImages::gif (0, 13, 2, CraftedImages::gifRunOfColourZero (20)); } // 231 pixels

Bytes textNamedLikeAnImage()
{
    const juce::String text ("this is not a picture");
    return { text.toRawUTF8(), text.toRawUTF8() + text.getNumBytesAsUTF8() };
}

struct DamagedImageCase
{
    const char* name;
    Bytes (*bytes)();
    int keptWidth;      ///< of the image decoded before the damage; 0 when there is none
    int keptHeight;
};

const DamagedImageCase damagedImageCases[] { { "PngDataCutShort", pngDataCutShort, 0, 0 },
                                             { "PngWrongChecksum", pngWrongChecksum, 0, 0 },
                                             { "PngInvalidHeader", pngInvalidHeader, 0, 0 },
                                             { "PngFileCutShort", pngFileCutShort, 0, 0 },
                                             { "JpegHeaderCutShort", jpegHeaderCutShort, 0, 0 },
                                             { "JpegHuffmanTableTooLong", jpegHuffmanTableTooLong, 0, 0 },
                                             { "GifCodesInACircle", gifCodesInACircle, 16, 16 },
                                             { "GifCodeSizeTooLarge", gifCodeSizeTooLarge, 0, 0 },
                                             { "GifOfNoWidth", gifOfNoWidth, 0, 0 },
                                             { "TextNamedLikeAnImage", textNamedLikeAnImage, 0, 0 } };

class DamagedImageFileDeathTest : public ::testing::TestWithParam<DamagedImageCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (folder.createDirectory().wasOk());
        ASSERT_TRUE (writeTemplateNamingHeader (templateFile));
        ASSERT_TRUE (picture.replaceWithData (bytes.data(), bytes.size()));
        ASSERT_TRUE (folder.getChildFile ("Header.png").replaceWithData (bytes.data(), bytes.size()));
    }

    /** Decodes the bytes and loads both templates, then ends the process: run in a process of
        its own, where a crash is reported as this test's failure. */
    [[noreturn]] void decodeAndLoadThenExit()
    {
        juce::ignoreUnused (juce::ImageFileFormat::loadFrom (bytes.data(), bytes.size()));

        {
            InspectableInterface interface;
            loadNaming (interface, picture);
        }

        {
            InspectableInterface interface;
            interface.loadFromFile (templateFile);
            interface.clear();
        }

        scratch.folder.deleteRecursively();
        std::_Exit (0);
    }

    NotRegularFiles::ScratchFolder scratch;
    // A name of its own for each case: the image cache keeps what it has read under the path.
    const juce::File folder = scratch.folder.getChildFile (juce::String ("damaged-") + GetParam().name);
    const juce::File picture = folder.getChildFile ("picture");
    const juce::File templateFile = folder.getChildFile ("gui.xml");
    const Bytes bytes = GetParam().bytes();
};

TEST_P (DamagedImageFileDeathTest, GivesNoImageOrWhatWasDecoded)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    ASSERT_EXIT (decodeAndLoadThenExit(), ::testing::ExitedWithCode (0), "");

    const auto keptWidth = GetParam().keptWidth;
    const auto keptHeight = GetParam().keptHeight;
    const auto decoded = juce::ImageFileFormat::loadFrom (bytes.data(), bytes.size());
    EXPECT_EQ (decoded.isValid(), keptWidth > 0);
    EXPECT_EQ (decoded.getWidth(), keptWidth);
    EXPECT_EQ (decoded.getHeight(), keptHeight);

    if (keptWidth == 0)
    {
        expectCountsAsMissing (picture, templateFile);
        return;
    }

    // What the decoder kept is the file's image.
    InspectableInterface interface;
    loadNaming (interface, picture);
    EXPECT_TRUE (interface.messages.isEmpty()) << interface.messageTexts().joinIntoString ("|");

    auto* image = imageComponentOf (interface);
    ASSERT_NE (image, nullptr);
    EXPECT_EQ (image->getImage().getBounds(), juce::Rectangle<int> (keptWidth, keptHeight));
    EXPECT_EQ (image->getBounds().withZeroOrigin(), juce::Rectangle<int> (keptWidth, keptHeight));
    interface.clear();
}

INSTANTIATE_TEST_SUITE_P (Files, DamagedImageFileDeathTest, ::testing::ValuesIn (damagedImageCases), CaseName());
} // namespace

//==============================================================================
// Files whose header declares more pixels than the limit: the decoders would ask for all of
// them at once before decoding any (the PNG decoder for 4 bytes a pixel twice over), and a small
// file can declare gigabytes. They are refused unread by the decoders.
namespace
{
/** The framework's JPEG of 7 by 5 with the size in its frame header changed. */
Bytes jpegDeclaring (int width, int height)
{
    auto bytes = bytesOf (jpegBytes());
    const auto at = (size_t) CraftedImages::jpegFrameHeaderAt (bytes);
    bytes[at + 5] = (juce::uint8) (height >> 8);
    bytes[at + 6] = (juce::uint8) height;
    bytes[at + 7] = (juce::uint8) (width >> 8);
    bytes[at + 8] = (juce::uint8) width;
    return bytes;
}

struct DeclaredSizeCase
{
    const char* name;
    Bytes bytes;
};

// Each just over 4096 by 4096 or far beyond, with little or no image data after the header
// (the JPEG's scan is the 7 by 5 one's).
const DeclaredSizeCase overLimitCases[] {
    { "Png50000By50000", CraftedImages::png (50000, 50000, 0) },
    { "Png4097By4096", CraftedImages::png (4097, 4096, 0) },
    { "Png8192By8192", CraftedImages::png (8192, 8192, 0) },
    { "Jpeg65500By1025", jpegDeclaring (65500, 1025) },
    { "Gif65535By65535", CraftedImages::gif (65535, 65535, 2, CraftedImages::gifOnePixel()) },
    { "Gif4096By4097", CraftedImages::gif (4096, 4097, 2, CraftedImages::gifOnePixel()) },
    { "Jpeg8192By8192", jpegDeclaring (8192, 8192) },
};

class ImageOverThePixelLimit : public ::testing::TestWithParam<DeclaredSizeCase> {};

TEST_P (ImageOverThePixelLimit, CountsAsMissingUndecoded)
{
    const auto& bytes = GetParam().bytes;
    const auto declared = vf::gui::ImageHeader::declaredSize (bytes.data(), bytes.size());
    ASSERT_TRUE (declared.has_value());
    ASSERT_GT (declared->pixels(), (juce::uint64) vf::gui::Interface::maxImagePixels);

    NotRegularFiles::ScratchFolder scratch;
    const auto folder = scratch.folder.getChildFile (juce::String ("over-the-pixel-limit-") + GetParam().name);
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto picture = folder.getChildFile ("picture");
    const auto templateFile = folder.getChildFile ("gui.xml");
    ASSERT_TRUE (picture.replaceWithData (bytes.data(), bytes.size()));
    ASSERT_TRUE (folder.getChildFile ("Header.png").replaceWithData (bytes.data(), bytes.size()));
    ASSERT_TRUE (writeTemplateNamingHeader (templateFile));

    // Loading this template asks for some kilobytes; a megabyte would be the decoder's.
    size_t bytesAllocated = 0;

    {
        InspectableInterface interface;
        const ScopedAllocationCounter allocations;
        loadNaming (interface, picture);
        bytesAllocated = allocations.bytes();
    }

    EXPECT_LT (bytesAllocated, (size_t) 1024 * 1024);
    expectCountsAsMissing (picture, templateFile);
}

INSTANTIATE_TEST_SUITE_P (Headers, ImageOverThePixelLimit, ::testing::ValuesIn (overLimitCases), CaseName());

TEST (ImageAtThePixelLimit, IsDecoded)
{
    // 4096 by 4096 with the data of no row: the decoder takes its buffer of a byte or more for
    // each pixel, then finds the data missing, and there is no image.
    const auto bytes = CraftedImages::png (4096, 4096, 0);
    NotRegularFiles::ScratchFolder scratch;
    const auto picture = scratch.folder.getChildFile ("at-the-pixel-limit.png");
    ASSERT_TRUE (picture.replaceWithData (bytes.data(), bytes.size()));

    size_t bytesAllocated = 0;
    InspectableInterface interface;

    {
        const ScopedAllocationCounter allocations;
        loadNaming (interface, picture);
        bytesAllocated = allocations.bytes();
    }

    EXPECT_GE (bytesAllocated, (size_t) vf::gui::Interface::maxImagePixels);
    EXPECT_TRUE (interface.hasOnlyMessage (0, unknownImageWarning + picture.getFullPathName())) << interface.messageTexts().joinIntoString ("|");
}

TEST (ImageWithinThePixelLimit, OfOneLongSideLoads)
{
    // 40000 by 2: a side far longer than 4096 is no reason to refuse an image.
    const auto bytes = CraftedImages::png (40000, 2, 2);
    NotRegularFiles::ScratchFolder scratch;
    const auto picture = scratch.folder.getChildFile ("one-long-side.png");
    ASSERT_TRUE (picture.replaceWithData (bytes.data(), bytes.size()));

    InspectableInterface interface;
    loadNaming (interface, picture);
    EXPECT_TRUE (interface.messages.isEmpty()) << interface.messageTexts().joinIntoString ("|");

    auto* image = imageComponentOf (interface);
    ASSERT_NE (image, nullptr);
    EXPECT_EQ (image->getImage().getBounds(), juce::Rectangle<int> (40000, 2));
    EXPECT_EQ (image->getImage().getPixelAt (3, 1), juce::Colour ((juce::uint8) 49, (juce::uint8) 49, (juce::uint8) 49)); // 3 * 16 + 1
    interface.clear();
}

//==============================================================================
TEST (ImageFileThatCannotBeRead, CountsAsMissing)
{
    NotRegularFiles::ScratchFolder scratch;
    const auto folder = scratch.folder.getChildFile ("cannot-be-read");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto picture = folder.getChildFile ("picture.png");
    const auto header = folder.getChildFile ("Header.png");
    const auto templateFile = folder.getChildFile ("gui.xml");
    const auto bytes = pngBytes();
    ASSERT_TRUE (picture.replaceWithData (bytes.getData(), bytes.getSize()));
    ASSERT_TRUE (header.replaceWithData (bytes.getData(), bytes.getSize()));
    ASSERT_TRUE (writeTemplateNamingHeader (templateFile));

    // One file at a time: the file-system user changes for the first.
    {
        const ScopedUnreadableFile unreadable (picture);

        if (! unreadable.isUnreadable())
            GTEST_SKIP() << "this process reads a file without permissions (root unable to change its file-system user)";

        expectNamedCountsAsMissing (picture);
    }

    {
        const ScopedUnreadableFile unreadable (header);
        ASSERT_TRUE (unreadable.isUnreadable());
        expectBesideCountsAsMissing (templateFile);
    }

    // Readable again, the same file is the image.
    InspectableInterface interface;
    loadNaming (interface, picture);
    EXPECT_TRUE (interface.messages.isEmpty()) << interface.messageTexts().joinIntoString ("|");
    auto* image = imageComponentOf (interface);
    ASSERT_NE (image, nullptr);
    EXPECT_EQ (image->getImage().getBounds(), juce::Rectangle<int> (7, 5));
    interface.clear();
}
} // namespace

//==============================================================================
// What a file can make the decoders spend, whatever it declares: a PNG chunk of metadata
// declaring gigabytes (taken and cleared before its data was read), a progressive JPEG of
// thousands of empty scans (each walks the whole image), a GIF whose every pixel follows a
// clear code (each cleared the whole code table), and the largest image of each format that the
// pixel limit lets through, in the ways that cost its decoder most. Each is shown or counts as
// missing, within 256 MB of allocations (a small file within 2 MB) and a generous time.
namespace
{
using Clock = std::chrono::steady_clock;

/** The sides of the largest square image within the pixel limit. */
constexpr int limitSide = 4096;
static_assert ((juce::int64) limitSide * limitSide == vf::gui::Interface::maxImagePixels);

constexpr size_t megabyte = 1024 * 1024;

/** The limit of time for one load: several times the slowest measured on a busy machine (about
    3 s), and more again under the sanitizers. It says nothing about speed, only that no file
    takes minutes. */
constexpr double secondsAllowed = (TAMSEL_ADDRESS_SANITIZER || TAMSEL_THREAD_SANITIZER) ? 150.0 : 30.0;

Bytes textChunk (const char* type, juce::uint32 length) { return CraftedImages::pngChunkDeclaring (type, length); }

/** A 16 by 16 PNG with a real tEXt chunk before its image data. */
Bytes pngWithText()
{
    const char text[] = "Comment\0a picture with a caption";
    const Bytes data (text, text + sizeof (text) - 1);
    return CraftedImages::pngOfOneColour (16, 16, 0, 8, false, 0, CraftedImages::pngChunk ("tEXt", data));
}

/** A 16 by 16 PNG whose ICC profile declares 7 MB (within libpng's own limit of 8 MB) but holds
    only its header. */
Bytes pngIccProfileDeclaring7MB()
{
    Bytes profileHeader;
    CraftedImages::appendBigEndian (profileHeader, 7 * 1024 * 1024);
    profileHeader.resize (132, 0);

    juce::MemoryOutputStream deflated;

    {
        juce::GZIPCompressorOutputStream zlib (deflated, 9);
        zlib.write (profileHeader.data(), profileHeader.size());
    }

    Bytes data { 'i', 'c', 'c', 0, 0 };
    const auto* start = static_cast<const juce::uint8*> (deflated.getData());
    data.insert (data.end(), start, start + deflated.getDataSize());
    return CraftedImages::pngOfOneColour (16, 16, 0, 8, false, 0, CraftedImages::pngChunk ("iCCP", data));
}

struct DecodeCostCase
{
    const char* name;
    Bytes (*bytes)();
    bool paddedToTheSizeLimit; ///< zeros after the image up to the file size limit (read and copied, never decoded)
    int width;                 ///< of the image shown; 0 when the file counts as missing
    int height;
    size_t bytesAllowed;
};

const DecodeCostCase decodeCostCases[] {
    // Metadata chunks declaring 256 MB, 1 GB and 2 GB, in a file of 44 bytes.
    { "PngText256MB", [] { return textChunk ("tEXt", 0x10000000); }, false, 0, 0, 2 * megabyte },
    { "PngText2GB", [] { return textChunk ("tEXt", 0x7FFFFFFF); }, false, 0, 0, 2 * megabyte },
    { "PngZtxt256MB", [] { return textChunk ("zTXt", 0x10000000); }, false, 0, 0, 2 * megabyte },
    { "PngZtxt2GB", [] { return textChunk ("zTXt", 0x7FFFFFFF); }, false, 0, 0, 2 * megabyte },
    { "PngItxt1GB", [] { return textChunk ("iTXt", 0x40000000); }, false, 0, 0, 2 * megabyte },
    { "PngItxt2GB", [] { return textChunk ("iTXt", 0x7FFFFFFF); }, false, 0, 0, 2 * megabyte },
    { "PngSplt2GB", [] { return textChunk ("sPLT", 0x7FFFFFFF); }, false, 0, 0, 2 * megabyte },
    { "PngIccProfileDeclaring7MB", pngIccProfileDeclaring7MB, false, 16, 16, 2 * megabyte },
    { "PngWithText", pngWithText, false, 16, 16, 2 * megabyte },

    // Progressive JPEGs of the largest size: a DC scan, then empty AC scans of 10 bytes each.
    { "JpegProgressive100Scans", [] { return CraftedImages::jpegOfOneColour (limitSide, limitSide, 3, true, 99); }, false, limitSide, limitSide, 256 * megabyte },
    { "JpegProgressive101Scans", [] { return CraftedImages::jpegOfOneColour (limitSide, limitSide, 3, true, 100); }, false, 0, 0, 256 * megabyte },
    { "JpegProgressive1000Scans", [] { return CraftedImages::jpegOfOneColour (limitSide, limitSide, 3, true, 999); }, false, 0, 0, 256 * megabyte },
    { "JpegProgressive10000Scans", [] { return CraftedImages::jpegOfOneColour (limitSide, limitSide, 3, true, 9999); }, false, 0, 0, 256 * megabyte },

    // The largest image of each format, in the ways that cost most, in a file of the largest size.
    { "PngLargestGrey", [] { return CraftedImages::pngOfOneColour (limitSide, limitSide, 0, 8, false, 0); }, true, limitSide, limitSide, 256 * megabyte },
    { "PngLargest16BitRgbaInterlacedPaeth", [] { return CraftedImages::pngOfOneColour (limitSide, limitSide, 6, 16, true, 4); }, true, limitSide, limitSide, 256 * megabyte },
    { "PngLargestOfTheMostRows", [] { return CraftedImages::pngOfOneColour (17, 986895, 6, 8, false, 0); }, true, 17, 986895, 256 * megabyte },
    { "JpegLargestBaseline", [] { return CraftedImages::jpegOfOneColour (limitSide, limitSide, 3, false); }, true, limitSide, limitSide, 256 * megabyte },
    { "JpegLargestProgressive", [] { return CraftedImages::jpegOfOneColour (limitSide, limitSide, 3, true); }, true, limitSide, limitSide, 256 * megabyte },
    { "JpegLargestOfTheMostRows", [] { return CraftedImages::jpegOfOneColour (257, 65280, 3, true, 9); }, true, 257, 65280, 256 * megabyte },
    { "GifLargestTransparent", [] { return CraftedImages::gif (limitSide, limitSide, 2, CraftedImages::gifRunOfColourZero (4090), true); }, true, limitSide, limitSide, 256 * megabyte },
    { "GifLargestClearBeforeEveryPixel", [] { return CraftedImages::gif (limitSide, limitSide, 2, CraftedImages::gifClearBeforeEveryPixel (limitSide * limitSide)); }, true, limitSide, limitSide, 256 * megabyte },

    // Real images: the embedded header and files the framework wrote.
    { "EmbeddedHeader", [] { return Bytes (BinaryData::Header_png, BinaryData::Header_png + BinaryData::Header_pngSize); }, false, 416, 149, 2 * megabyte },
    { "FrameworkPng", [] { return bytesOf (pngBytes()); }, false, 7, 5, 2 * megabyte },
    { "FrameworkJpeg", [] { return bytesOf (jpegBytes()); }, false, 7, 5, 2 * megabyte },
    { "Gif", [] { return bytesOf (gifBytes()); }, false, 1, 1, 2 * megabyte },
};

class ImageDecodeCost : public ::testing::TestWithParam<DecodeCostCase>
{
protected:
    void TearDown() override
    {
        // The cache keeps what it decoded; the largest images are not kept for the next case.
        juce::ImageCache::releaseUnusedImages();
    }
};

TEST_P (ImageDecodeCost, IsShownOrMissingWithinTheBounds)
{
    const auto bytes = GetParam().bytes();
    NotRegularFiles::ScratchFolder scratch;
    const auto picture = scratch.folder.getChildFile (juce::String ("decode-cost-") + GetParam().name);

    if (GetParam().paddedToTheSizeLimit)
        ASSERT_TRUE (writeSparse (picture, CraftedImages::toMemory (bytes), vf::gui::Interface::maxImageFileBytes));
    else
        ASSERT_TRUE (picture.replaceWithData (bytes.data(), bytes.size()));

    InspectableInterface interface;
    size_t bytesAllocated = 0;
    double seconds = 0;

    {
        const ScopedWatchdog watchdog (std::string ("decoding ") + GetParam().name, std::chrono::seconds ((int) secondsAllowed * 2));
        const auto started = Clock::now();
        const ScopedAllocationCounter allocations;
        loadNaming (interface, picture);
        bytesAllocated = allocations.bytes();
        seconds = std::chrono::duration<double> (Clock::now() - started).count();
    }

    RecordProperty ("bytesAllocated", std::to_string (bytesAllocated));
    RecordProperty ("milliseconds", std::to_string ((int) (seconds * 1000)));
    std::printf ("%s: %zu bytes of %zu, %.3f s\n", GetParam().name, bytesAllocated, bytes.size(), seconds);

    EXPECT_LE (bytesAllocated, GetParam().bytesAllowed);
    EXPECT_LT (seconds, secondsAllowed);

    auto* image = imageComponentOf (interface);
    ASSERT_NE (image, nullptr);

    if (GetParam().width == 0)
    {
        EXPECT_TRUE (interface.hasOnlyMessage (0, unknownImageWarning + picture.getFullPathName())) << interface.messageTexts().joinIntoString ("|");
        EXPECT_FALSE (image->getImage().isValid());
    }
    else
    {
        EXPECT_TRUE (interface.messages.isEmpty()) << interface.messageTexts().joinIntoString ("|");
        EXPECT_EQ (image->getImage().getBounds(), juce::Rectangle<int> (GetParam().width, GetParam().height));

        // What the decoder made is what the framework's decoder makes of the bytes alone.
        const auto decoded = juce::ImageFileFormat::loadFrom (bytes.data(), bytes.size());
        const auto last = decoded.getBounds().getBottomRight() - juce::Point<int> (1, 1);

        for (const auto& at : { juce::Point<int>(), decoded.getBounds().getCentre(), last })
            EXPECT_EQ (image->getImage().getPixelAt (at.x, at.y), decoded.getPixelAt (at.x, at.y)) << at.toString();
    }

    interface.clear();
}

INSTANTIATE_TEST_SUITE_P (Files, ImageDecodeCost, ::testing::ValuesIn (decodeCostCases), CaseName());
} // namespace
