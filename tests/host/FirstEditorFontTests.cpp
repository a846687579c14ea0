// The first editor of a host process uses only the fonts embedded in the plug-in: building it,
// showing it and letting it draw opens no file in the system's font folders, nor the font
// configuration that lists them. A program of its own with this one test, so that the editor is
// really the first of its process; the files it opens are recorded by FileOpenRecorder.
#include <juce_audio_processors/juce_audio_processors.h>

#include "tests/support/FileOpenRecorder.h"
#include "tests/support/ForgivingXErrors.h"
#include "tests/support/HostedBundle.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

// After every framework header: Xlib's macros would clash with their names.
#include "tests/support/ScreenChanges.h"
#include "tests/support/XScreen.h"

namespace
{
const juce::Point<int> headerPanelPoint { 270, 22 };

/** Where the framework's FreeType font list looks on Linux: the font configuration files it
    reads, the folders they name (or those in JUCE_FONT_PATH), and the usual folders besides. */
std::vector<std::string> systemFontPaths()
{
    juce::StringArray paths { "/etc/fonts/fonts.conf", "/usr/share/fonts/fonts.conf",
                              "/usr/local/etc/fonts/fonts.conf", "/usr/share/defaults/fonts/fonts.conf",
                              "/usr/share/fonts", "/usr/local/share/fonts", "/usr/X11R6/lib/X11/fonts",
                              "~/.fonts", "~/.local/share/fonts" };

    paths.addTokens (juce::String (std::getenv ("JUCE_FONT_PATH")), ";,", "");

    auto xdgDataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});

    if (xdgDataHome.trim().isEmpty())
        xdgDataHome = "~/.local/share";

    for (int i = 0; i < 4; ++i)
        if (auto config = juce::parseXML (juce::File (paths[i])))
            for (auto* dir : config->getChildWithTagNameIterator ("dir"))
                paths.add (dir->getStringAttribute ("prefix") == "xdg"
                               ? juce::File (xdgDataHome).getChildFile (dir->getAllSubText().trim()).getFullPathName()
                               : dir->getAllSubText().trim());

    paths.removeEmptyStrings();
    std::vector<std::string> absolute;

    for (const auto& path : paths)
        absolute.push_back (juce::File (path).getFullPathName().toStdString());

    return absolute;
}

std::string listOfOpened()
{
    std::string list;

    for (const auto& path : FileOpenRecorder::opened())
        list += "\n  " + path;

    return list;
}
} // namespace

TEST (FirstEditor, OpensNoSystemFontFileAndTheRecorderSeesALookUpThatDoes)
{
    XScreen screen;

    if (! screen.isUsable())
        GTEST_SKIP() << "no X display with the XTEST extension";

    FileOpenRecorder::watch (systemFontPaths());
    tolerateXErrors();

    HostedBundle hosted;
    hosted.describe();
    ASSERT_EQ (hosted.descriptions.size(), 1);

    juce::String error;
    auto instance = hosted.load (error);
    ASSERT_NE (instance, nullptr) << error;
    instance->prepareToPlay (48000.0, 512);

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (FileOpenRecorder::count(), 0) << "building the editor opened:" << listOfOpened();

    // Shown until the plug-in has drawn its header panel: text is measured and drawn then.
    editor->setTopLeftPosition (40, 40);
    editor->addToDesktop (0);
    editor->setVisible (true);

    const auto headerPixel = [&]
    {
        const auto area = juce::Rectangle<int> (1, 1) + editor->getScreenPosition() + headerPanelPoint;
        return screen.grab (area).getPixelAt (0, 0).getARGB();
    };

    EXPECT_TRUE (MessageLoop::runUntil ([&] { return headerPixel() == 0xFF424242u; }))
        << "the plug-in's view never showed its header panel";
    // Until it has finished drawing, through several ticks of the meters' timer.
    EXPECT_TRUE (ScreenChanges::runUntilStill (screen, editor->getScreenBounds()))
        << "the plug-in's view kept changing";
    EXPECT_EQ (FileOpenRecorder::count(), 0) << "showing the editor opened:" << listOfOpened();

    editor.reset();
    instance->releaseResources();
    instance.reset();
    MessageLoop::runFor (20);
    EXPECT_EQ (FileOpenRecorder::count(), 0) << "closing the plug-in opened:" << listOfOpened();

    // The control: asking this process's own framework for the system's fonts reads the font
    // files, and the recorder sees it.
    const auto families = juce::Font::findAllTypefaceNames();
    ASSERT_FALSE (families.isEmpty()) << "this machine has no system font";
    EXPECT_GT (FileOpenRecorder::count(), 0) << "the recorder saw no font file opened";

    const auto fontFiles = [] (const std::string& path)
    {
        return juce::File (path).hasFileExtension ("ttf;otf;pfb;pcf");
    };
    const auto opened = FileOpenRecorder::opened();
    EXPECT_TRUE (std::any_of (opened.begin(), opened.end(), fontFiles)) << "opened:" << listOfOpened();

    // And the list still answers for a family it found.
    const juce::Font first (families[0], 12.0f, juce::Font::plain);
    EXPECT_EQ (first.getTypefacePtr()->getName(), families[0]);
}
