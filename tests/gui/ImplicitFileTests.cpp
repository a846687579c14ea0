// Files the library reads without the user choosing them: template files and the images beside
// them (the theme file has its tests with the colours). Something that is not a regular file is
// read as no file at all, and looking at it never waits: a test that blocks is ended by its
// watchdog with a message. A template file that cannot be read says so; an image file above the
// size limit is read as no file, without reading it.
#include "tests/support/AllocationCounter.h"
#include "tests/support/CaseName.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/NotRegularFiles.h"
#include "tests/support/UnreadableFile.h"
#include "tests/support/Watchdog.h"

#include "gui/RegularFile.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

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
    juce::String templateNaming (const juce::File& picture) const
    {
        return "<gui width='100' height='100'><img id='e' src='" + picture.getFullPathName() + "'/></gui>";
    }

    static juce::ImageComponent* imageOf (InspectableInterface& interface)
    {
        return dynamic_cast<juce::ImageComponent*> (interface.findComponentById (&interface, "e"));
    }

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
    interface.loadFromMemory (templateNaming (picture).toRawUTF8());
    EXPECT_TRUE (interface.messages.isEmpty()) << interface.messageTexts().joinIntoString ("|");

    auto* image = imageOf (interface);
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

        InspectableInterface interface;
        interface.loadFromMemory (templateNaming (picture).toRawUTF8());
        EXPECT_TRUE (interface.hasOnlyMessage (0, unknownImageWarning + picture.getFullPathName())) << interface.messageTexts().joinIntoString ("|");

        auto* image = imageOf (interface);
        ASSERT_NE (image, nullptr);
        EXPECT_FALSE (image->getImage().isValid());
        EXPECT_EQ (image->getWidth(), 0);
        EXPECT_EQ (image->getHeight(), 0);
    }

    // Beside the template, named like an embedded image: the embedded image, without a message.
    {
        const auto folder = scratch.folder.getChildFile (nameFor ("beside-the-template"));
        ASSERT_TRUE (folder.createDirectory().wasOk());
        ASSERT_TRUE (writeSparse (folder.getChildFile ("Header.png"), bytes, overLimit));

        const auto templateFile = folder.getChildFile ("gui.xml");
        ASSERT_TRUE (templateFile.replaceWithText ("<gui width='100' height='100'><img id='e' src='Header.png'/></gui>"));

        InspectableInterface interface;
        interface.loadFromFile (templateFile);
        EXPECT_TRUE (interface.messages.isEmpty()) << interface.messageTexts().joinIntoString ("|");

        auto* image = imageOf (interface);
        ASSERT_NE (image, nullptr);
        const auto header = embeddedHeader();
        EXPECT_EQ (image->getImage().getBounds(), header.getBounds());
        EXPECT_EQ (image->getBounds().withZeroOrigin(), header.getBounds());
        const auto centre = header.getBounds().getCentre();
        EXPECT_EQ (image->getImage().getPixelAt (centre.x, centre.y), header.getPixelAt (centre.x, centre.y));
        interface.clear();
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
