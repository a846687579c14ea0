// Templates loaded from files: the once-a-second watch, reloading, and what is watched.
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

using GuiTest::InspectableInterface;

namespace
{
class TemplateFile : public ::testing::Test
{
protected:
    // Every fixture registers the test factories and records the interface's events in sink.
    TemplateFile()
    {
        GuiTest::registerTestFactories (interface);
        interface.eventSink = &sink;
    }

    ~TemplateFile() override { file.deleteFile(); }

    /** Writes the file and gives it a modification time of its own: the file system keeps
        whole seconds, and each write must look new to the watch. */
    void write (const juce::String& text)
    {
        ASSERT_TRUE (file.replaceWithText (text));
        // writeTime starts 1,000,000 ms in the past and steps 5 s per write. Consecutive writes
        // therefore never share a whole-second timestamp, and none lies in the future.
        writeTime += 5000;
        file.setLastModificationTime (juce::Time (writeTime));
    }

    bool waitFor (const std::function<bool()>& condition)
    {
        return MessageLoop::runUntil (condition);
    }

    bool shows (const juce::String& id) { return interface.findComponentById (&interface, id) != nullptr; }

    bool showsError (const juce::String& prefix)
    {
        // Passes only when exactly one message is present, it is of type 1, and its text starts
        // with the prefix.
        return interface.messages.size() == 1 && interface.messages[0].type == 1 && interface.messages[0].text.startsWith (prefix);
    }

    juce::TemporaryFile temporary { ".xml" };
    const juce::File file = temporary.getFile();
    juce::int64 writeTime = juce::Time::currentTimeMillis() - 1000000;
    GuiTest::RecordingSink sink;
    InspectableInterface interface;
};

TEST_F (TemplateFile, LiveReloadFollowsEditsThroughBrokenXmlAndBack)
{
    write ("<gui livereload='true'><panel id='one' width='10' height='10'/></gui>");
    // The livereload attribute on gui turns the watch on, and loadFromFile records which file is
    // watched.
    interface.loadFromFile (file);
    ASSERT_TRUE (shows ("one"));
    EXPECT_EQ (interface.templateFile, file);

    write ("<gui livereload='true'><panel id='two' width='10' height='10'/></gui>");
    EXPECT_TRUE (waitFor ([this] { return shows ("two"); }));
    EXPECT_FALSE (shows ("one"));

    // Broken XML: the parser's text over an empty interface, and the watch goes on.
    write ("<gui livereload='true'><panel id='three'");
    // A file that no longer parses clears the components and shows one parse error. The watch
    // keeps running, so the next good write is still picked up.
    EXPECT_TRUE (waitFor ([this] { return showsError ("XML parse error: "); }));
    EXPECT_EQ (interface.getNumChildComponents(), 0);
    // The message carries the parser's own detail after the prefix.
    EXPECT_GT (interface.messages[0].text.length(), juce::String ("XML parse error: ").length());

    write ("<gui livereload='true'><panel id='four' width='10' height='10'/></gui>");
    EXPECT_TRUE (waitFor ([this] { return shows ("four"); }));
    // A successful reload removes the earlier error message.
    EXPECT_TRUE (interface.messages.isEmpty());
}

TEST_F (TemplateFile, WithoutLiveReloadTheFileIsNotWatched)
{
    write ("<gui><panel id='one' width='10' height='10'/></gui>");
    interface.loadFromFile (file);
    write ("<gui><panel id='two' width='10' height='10'/></gui>");

    // 1600 ms covers at least one whole watch interval, so a watched file would have reloaded by
    // then.
    MessageLoop::runFor (1600);
    EXPECT_TRUE (shows ("one"));
    EXPECT_FALSE (shows ("two"));
}

TEST_F (TemplateFile, FailedBuildIsWatchedEvenWithoutLiveReload)
{
    write ("<gui><foo/></gui>");
    interface.loadFromFile (file);
    EXPECT_TRUE (interface.hasOnlyMessage (1, "Failed to find factory or template: foo"));
    // The failed build clears the interface twice before reporting that loading finished.
    EXPECT_EQ (sink.events.joinIntoString (" "), "aboutToClear cleared aboutToClear cleared loaded");

    write ("<gui><panel id='fixed' width='10' height='10'/></gui>");
    // A build failure turns watching on by itself, so the corrected file reloads without
    // livereload.
    EXPECT_TRUE (waitFor ([this] { return shows ("fixed"); }));
    EXPECT_TRUE (interface.messages.isEmpty());
}

TEST_F (TemplateFile, FileThatDoesNotParseAtFirstIsNeverWatched)
{
    write ("<gui><panel");
    interface.loadFromFile (file);
    // A first load that fails to parse starts no watch, so the later good write is never seen.
    EXPECT_TRUE (showsError ("XML parse error: "));

    write ("<gui><panel id='fixed' width='10' height='10'/></gui>");
    MessageLoop::runFor (1600);
    EXPECT_FALSE (shows ("fixed"));
}

TEST_F (TemplateFile, MissingFileIsAParseError)
{
    interface.loadFromFile (file.getSiblingFile ("no-such-template.xml"));
    // A missing file is reported with the same message as empty input.
    EXPECT_TRUE (interface.hasOnlyMessage (1, "XML parse error: not enough input"));
}

TEST_F (TemplateFile, OversizedFileIsRefused)
{
    std::string big ("<gui>");

    // Padding continues until the text is strictly larger than maxTemplateFileBytes, so the file
    // exceeds the limit by at least one byte.
    while ((juce::int64) big.size() <= vf::gui::Interface::maxTemplateFileBytes)
        big += "<!-- padding padding padding padding padding padding padding padding -->";

    write (juce::String (big + "</gui>"));
    interface.loadFromFile (file);
    EXPECT_TRUE (interface.hasOnlyMessage (1, "XML parse error: the file is larger than 8388608 bytes"));
}

TEST_F (TemplateFile, ArbitraryBytesGiveAMessage)
{
    // The fixed seed makes all 20 rounds reproducible. Sizes range from 0 to 4095 bytes, and an
    // empty file is among the possible cases.
    juce::Random random (11);

    for (int round = 0; round < 20; ++round)
    {
        juce::MemoryBlock bytes ((size_t) random.nextInt (4096));
        random.fillBitsRandomly (bytes.getData(), bytes.getSize());
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        interface.loadFromFile (file);
        EXPECT_EQ (interface.messages.size(), 1);
        EXPECT_EQ (interface.getNumChildComponents(), 0);
        // Clearing between rounds means each round's single message belongs to that round alone.
        interface.clear();
    }
}

TEST_F (TemplateFile, ReloadsOnlyWhenTheModificationTimeChanges)
{
    write ("<gui livereload='true'><panel id='one' width='10' height='10'/></gui>");
    interface.loadFromFile (file);
    sink.events.clear();

    // The file is left untouched for longer than one interval. The absence of any event shows that
    // an unchanged modification time triggers no reload.
    MessageLoop::runFor (1300);
    EXPECT_TRUE (sink.events.isEmpty());
    EXPECT_TRUE (shows ("one"));
}

TEST_F (TemplateFile, MemoryTemplateIsNeverWatched)
{
    write ("<gui livereload='true'><panel id='one' width='10' height='10'/></gui>");
    interface.loadFromFile (file);
    interface.clear();
    interface.loadFromMemory ("<gui livereload='true'><panel id='memory' width='10' height='10'/></gui>");
    // Loading from memory resets templateFile to the default file, so the watch has no file to
    // follow.
    EXPECT_EQ (interface.templateFile, juce::File());

    write ("<gui livereload='true'><panel id='file-again' width='10' height='10'/></gui>");
    MessageLoop::runFor (1600);
    EXPECT_TRUE (shows ("memory"));
    EXPECT_FALSE (shows ("file-again"));
}

TEST_F (TemplateFile, FileInUtf16IsRead)
{
    const juce::String xml ("<gui><panel id='wide' width='10' height='10'/></gui>");
    // The two true arguments make juce write the text as UTF-16 with a byte-order mark.
    ASSERT_TRUE (file.replaceWithText (xml, true, true));
    interface.loadFromFile (file);
    EXPECT_TRUE (shows ("wide"));
}
} // namespace
