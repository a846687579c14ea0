// Files the library reads without the user choosing them: template files and the images beside
// them (the theme file has its tests with the colours). Something that is not a regular file is
// read as no file at all, and looking at it never waits: a test that blocks is ended by its
// watchdog with a message. A template file that cannot be read says so.
#include "tests/support/CaseName.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/NotRegularFiles.h"
#include "tests/support/UnreadableFile.h"
#include "tests/support/Watchdog.h"

#include "gui/RegularFile.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

#include <string>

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
} // namespace
