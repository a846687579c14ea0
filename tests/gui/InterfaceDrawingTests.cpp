// What the interface draws: its background, the message strip over everything, and the
// colours that templates and the theme file define.
#include "tests/support/GuiTestSupport.h"
#include "tests/support/NotRegularFiles.h"
#include "tests/support/Watchdog.h"

#include "gui/LookAndFeel.h"
#include "gui/TypefaceList.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

using GuiTest::InspectableInterface;

namespace
{
// 0xBF is 191, so each white channel of 255 becomes 255 - 191 = 64, which is 0x40.
constexpr auto stripOverWhite = 0xFF404040u;   // black at 0xBF over white

// Reads one pixel as a packed 0xAARRGGBB value for exact comparisons.
juce::uint32 argb (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getARGB();
}

/** Whether any pixel of the row band shows the colour kind: red (strong red, weak green) or
    yellow (strong red and green, weak blue). */
bool bandShows (const juce::Image& image, int top, bool yellow)
{
    // A band is 12 rows, one message's height, starting at top, and every column of the image is
    // scanned. The function returns on the first pixel that matches.
    for (int y = top; y < top + 12; ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            const bool isYellow = c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() < 100;
            const bool isRed = c.getRed() > 200 && c.getGreen() < 80 && c.getBlue() < 80;

            if (yellow ? isYellow : isRed)
                return true;
        }
    }

    return false;
}

// A white background makes any pixel the interface paints differ from 0xFFFFFFFF.
class InterfaceDrawing : public ::testing::Test
{
protected:
    InterfaceDrawing()
    {
        GuiTest::registerTestFactories (interface);
        interface.setColour (juce::ResizableWindow::backgroundColourId, juce::Colours::white);
    }

    InspectableInterface interface;
};

// Three messages give 3 × 12 = 36 rows of strip, so row 35 is still strip and row 36 is the first
// white row. Column 295 lies past the end of the text.
TEST_F (InterfaceDrawing, MessagesMakeADarkStripOfTwelvePixelsEach)
{
    interface.setSize (300, 100);
    interface.reportError ("MMMM first error MMMM");
    interface.reportWarning ("MMMM a warning MMMM");
    interface.reportError ("MMMM second error MMMM");

    const auto image = GuiTest::render (interface);

    // 36 pixels of strip: its plain part at the right, where no text reaches.
    EXPECT_EQ (argb (image, 295, 0), stripOverWhite);
    EXPECT_EQ (argb (image, 295, 35), stripOverWhite);
    EXPECT_EQ (argb (image, 295, 36), 0xFFFFFFFFu);
    EXPECT_EQ (argb (image, 0, 99), 0xFFFFFFFFu);

    // Errors red, warnings yellow, in the order reported.
    EXPECT_TRUE (bandShows (image, 0, false));
    EXPECT_FALSE (bandShows (image, 0, true));
    EXPECT_TRUE (bandShows (image, 12, true));
    EXPECT_FALSE (bandShows (image, 12, false));
    EXPECT_TRUE (bandShows (image, 24, false));
    EXPECT_FALSE (bandShows (image, 24, true));
}

TEST_F (InterfaceDrawing, StripLiesOverBuiltComponents)
{
    interface.loadFromMemory ("<gui width='200' height='60'><panel behave='fill' bgcolor='#FF0000FF'/><text param='x'/></gui>");
    // An unbound text element with no value tree state adds exactly one warning, so the strip is
    // 12 rows high. y = 5 falls inside it, while y = 30 shows the panel's blue.
    ASSERT_EQ (interface.messages.size(), 1);

    const auto image = GuiTest::render (interface);
    // With blue 0xFF scaled the same way as white, 255 - 191 = 64 gives 0x40.
    EXPECT_EQ (argb (image, 195, 5), 0xFF000040u);    // black at 0xBF over blue
    EXPECT_EQ (argb (image, 195, 30), 0xFF0000FFu);
}

// clearMessages removes the strip entirely: the top rows show the plain background again.
TEST_F (InterfaceDrawing, NoMessagesNoStrip)
{
    interface.setSize (50, 50);
    interface.reportWarning ("gone soon");
    interface.clearMessages();
    EXPECT_EQ (argb (GuiTest::render (interface), 25, 5), 0xFFFFFFFFu);
}

// A thousand warnings at 12 rows each would need 12000 rows. The test only checks that the last
// row of the 30-pixel interface still shows the plain strip colour.
TEST_F (InterfaceDrawing, ManyMessagesKeepToTheInterface)
{
    interface.setSize (100, 30);

    for (int i = 0; i < 1000; ++i)
        interface.reportWarning ("warning " + juce::String (i));

    const auto image = GuiTest::render (interface);
    EXPECT_EQ (argb (image, 95, 29), stripOverWhite);
}

//==============================================================================
TEST_F (InterfaceDrawing, ColoursSectionSetsTheBackground)
{
    // A colour ID name such as ResizableWindow::backgroundColourId in the colors section sets that
    // framework colour on the interface. Here it paints the background 0xFF202020.
    interface.loadFromMemory ("<gui width='40' height='20'>"
                              "<colors><color id='ResizableWindow::backgroundColourId'>#FF202020</color></colors>"
                              "</gui>");

    EXPECT_EQ (argb (GuiTest::render (interface), 20, 10), 0xFF202020u);
}

// A panel with no bgcolor leaves the white background showing, in line with the box colours
// starting transparent (see the test further down).
TEST_F (InterfaceDrawing, BoxWithoutColoursDrawsNothing)
{
    interface.loadFromMemory ("<gui width='40' height='20'><panel behave='fill'/></gui>");
    EXPECT_EQ (argb (GuiTest::render (interface), 20, 10), 0xFFFFFFFFu);
}

// A text to pass to getColour and the packed ARGB value expected back.
struct ColourCase
{
    const char* text;
    juce::uint32 argb;
};

class GetColour : public ::testing::TestWithParam<ColourCase>
{
};

TEST_P (GetColour, FromHexOrName)
{
    InspectableInterface interface;
    // 'twice' is defined twice and the later value is kept. A color with no id, and an element
    // spelled 'colour', register nothing, which is why 'british' reads as 0.
    interface.loadFromMemory ("<gui><colors>"
                              "<color id='accent'>#FFBB4646</color>"
                              "<color id='short'>#BB4646</color>"
                              "<color id='spaced'> FF 12 34 56 </color>"
                              "<color id='long'>#12FF00FF00</color>"
                              "<color id='twice'>#FF000001</color><color id='twice'>#FF000002</color>"
                              "<color>#FFFFFFFF</color><colour id='british'>#FFFFFFFF</colour>"
                              "</colors></gui>");

    EXPECT_EQ (interface.getColour (GetParam().text).getARGB(), GetParam().argb) << GetParam().text;
}

// 'spaced' shows that blanks inside the hex are skipped. 'long' (#12FF00FF00) keeps its last eight
// digits, FF00FF00. A six-digit value such as 'short' gets alpha 0.
INSTANTIATE_TEST_SUITE_P (Cases, GetColour, ::testing::Values (
    ColourCase { "#80FF0000", 0x80FF0000 },
    ColourCase { "#FF0000", 0x00FF0000 },       // six digits: alpha 0, fully transparent
    ColourCase { "#ff373737", 0xFF373737 },
    ColourCase { "#1FF373737", 0xFF373737 },    // only the last eight digits count
    ColourCase { "#", 0x00000000 },
    ColourCase { "", 0x00000000 },
    ColourCase { "red", 0x00000000 },           // the framework's colour names are not consulted
    ColourCase { "never-defined", 0x00000000 },
    ColourCase { "accent", 0xFFBB4646 },
    ColourCase { "short", 0x00BB4646 },
    ColourCase { "spaced", 0xFF123456 },
    ColourCase { "long", 0xFF00FF00 },
    ColourCase { "twice", 0xFF000002 },
    ColourCase { "british", 0x00000000 }));

// The colour ID name sets the colour through the interface's colour table, but it is not kept as a
// named colour, so getColour by that name returns an empty Colour. clear() leaves the table alone.
TEST (InterfaceColours, ColourIdNamesSetColoursOnTheInterface)
{
    InspectableInterface interface;
    interface.loadFromMemory ("<gui><colors><color id='TextButton::buttonColourId'>#FF010203</color></colors></gui>");

    EXPECT_EQ (interface.findColour (juce::TextButton::buttonColourId).getARGB(), 0xFF010203u);
    EXPECT_EQ (interface.getColour ("TextButton::buttonColourId"), juce::Colour());

    // Colours set on the interface itself stay after a clear.
    interface.clear();
    EXPECT_EQ (interface.findColour (juce::TextButton::buttonColourId).getARGB(), 0xFF010203u);
}

// The box colour IDs are specified on a freshly built interface, with value 0, so boxes inherit a
// fully transparent fill and border unless a template sets them.
TEST (InterfaceColours, BoxColoursStartTransparentOnTheInterface)
{
    const InspectableInterface interface;
    EXPECT_TRUE (interface.isColourSpecified (vf::gui::Box::backgroundColourId));
    EXPECT_EQ (interface.findColour (vf::gui::Box::backgroundColourId).getARGB(), 0u);
    EXPECT_EQ (interface.findColour (vf::gui::Box::borderColourId).getARGB(), 0u);
}

//==============================================================================
/** The theme folder beside this test program, made and removed by the test. Other test
    processes may load templates meanwhile: the theme only uses a colour ID and a colour name
    that no other test looks at. */
class ThemeFolder
{
public:
    // Any folder left from an earlier run is removed first, so each test starts without a
    // colors.xml. The destructor removes the folder again.
    ThemeFolder()   { folder.deleteRecursively(); folder.createDirectory(); }
    ~ThemeFolder()  { folder.deleteRecursively(); }

    void write (const juce::MemoryBlock& bytes) const   { file().replaceWithData (bytes.getData(), bytes.getSize()); }
    void write (const juce::String& text) const          { file().replaceWithText (text); }

    juce::File file() const { return folder.getChildFile ("colors.xml"); }

    // The path of the running program, with its extension replaced by ".theme", places the folder
    // beside the test executable.
    const juce::File folder = juce::File::getSpecialLocation (juce::File::currentApplicationFile).withFileExtension (".theme");
};

TEST (ThemeFile, WinsOverTheTemplateAndAnythingUnreadableIsIgnored)
{
    ThemeFolder theme;

    // A fresh interface is built on each call, so every call reads the theme file as it stands at
    // that moment. It also checks that no message was reported.
    auto themedColours = []
    {
        InspectableInterface interface;
        interface.loadFromMemory ("<gui><colors>"
                                  "<color id='TextButton::textColourOffId'>#FF111111</color>"
                                  "<color id='theme-test-accent'>#FF111111</color>"
                                  "</colors></gui>");
        EXPECT_TRUE (interface.messages.isEmpty());

        return std::pair { interface.findColour (juce::TextButton::textColourOffId).getARGB(),
                           interface.getColour ("theme-test-accent").getARGB() };
    };

    theme.write ("<colors><color id='TextButton::textColourOffId'>#FF222222</color>"
                 "<color id='theme-test-accent'>#FF333333</color></colors>");
    // The theme file overrides both kinds of entry: a framework colour ID and a named colour.
    EXPECT_EQ (themedColours(), (std::pair { 0xFF222222u, 0xFF333333u }));

    // Whatever the file holds otherwise, the template's colours stand and nothing is reported.
    const std::pair templateOnly { 0xFF111111u, 0xFF111111u };

    // The fixed seed makes the noise the same on every run.
    juce::Random random (7);
    juce::MemoryBlock noise (4096);
    random.fillBitsRandomly (noise.getData(), noise.getSize());

    // Built as std::string: appending to a juce::String copies it every time.
    std::string deep ("<colors>");

    // The result is 100001 nested opening tags and no closing ones.
    for (int i = 0; i < 100000; ++i)
        deep += "<colors>";

    std::string large ("<colors>");

    // Entries are appended until the text reaches at least maxThemeFileBytes, so the closed
    // document is over the limit.
    while ((juce::int64) large.size() < vf::gui::Interface::maxThemeFileBytes)
        large += "<color id='theme-test-accent'>#FF444444</color>";

    // The contents, in order: a wrong root name, a document that is never closed, a truncated
    // character reference, an empty file, the deep text, and the oversized text.
    for (const auto& contents : { juce::String ("<colours><color id='theme-test-accent'>#FF555555</color></colours>"),
                                  juce::String ("<colors><color id='theme-test-accent'>#FF555555</color>"),
                                  juce::String ("<colors>&#x"),
                                  juce::String(),
                                  juce::String (deep),
                                  juce::String (large + "</colors>") })
    {
        theme.write (contents);
        EXPECT_EQ (themedColours(), templateOnly) << contents.substring (0, 60);
    }

    theme.write (noise);
    EXPECT_EQ (themedColours(), templateOnly);

    // A folder in place of the file is ignored too.
    theme.file().deleteFile();
    // A directory now stands at the exact path of the theme file.
    theme.file().createDirectory();
    EXPECT_EQ (themedColours(), templateOnly);
    theme.file().deleteFile();

    // So is anything else that is not a regular file, and looking at it does not wait: a plain
    // open of a FIFO without writer would never return.
    for (const auto& [name, kind] : NotRegularFiles::all)
    {
        // Each kind is made at the theme file's path, checked, then removed before the next kind.
        ASSERT_TRUE (NotRegularFiles::make (kind, theme.file())) << name;
        {
            // The watchdog's scope covers only the load, and its name records which kind was being
            // read.
            const ScopedWatchdog watchdog (std::string ("the theme file as a ") + name);
            EXPECT_EQ (themedColours(), templateOnly) << name;
        }
        NotRegularFiles::remove (theme.file());
    }

    // A link to a regular file is followed.
    const auto target = theme.folder.getChildFile ("linked-colors.xml");
    target.replaceWithText ("<colors><color id='theme-test-accent'>#FF666666</color></colors>");
    // The symbolic link is made at the theme file's path and points at target, with false meaning
    // an existing file is not overwritten. The button colour comes from the template because the
    // linked file does not define it.
    ASSERT_TRUE (target.createSymbolicLink (theme.file(), false));
    EXPECT_EQ (themedColours(), (std::pair { 0xFF111111u, 0xFF666666u }));
}

//==============================================================================
/** The library's look and feel, with its fonts readable. */
struct InspectableLookAndFeel : public vf::gui::LookAndFeel
{
    using LookAndFeel::defaultFont;
    using LookAndFeel::toggleFont;
};

// The look and feel is created with new because deleting it by hand later is part of what is
// tested.
TEST (InterfaceLookAndFeel, FirstInstallationMakesItTheDefaultWithTheInterfacesFonts)
{
    // Puts the typeface into the shared list so it can be found by name when the interface's fonts
    // are applied.
    vf::gui::TypefaceList::getInstance()->addFromMemory ("Roboto", BinaryData::RobotoRegular_ttf, (size_t) BinaryData::RobotoRegular_ttfSize);
    auto* lookAndFeel = new InspectableLookAndFeel();

    {
        InspectableInterface first;
        first.setDefaultTypeface ("Roboto");
        first.setDefaultFontSize (15.0f);
        // The first installation initialises the look and feel, makes it the framework default,
        // and copies this interface's typeface and 15-point size into both fonts.
        first.setLookAndFeel (lookAndFeel);

        EXPECT_TRUE (lookAndFeel->isInitialised());
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), lookAndFeel);
        EXPECT_EQ (&first.getLookAndFeel(), lookAndFeel);
        EXPECT_EQ (lookAndFeel->defaultFont.getHeight(), 15.0f);
        EXPECT_EQ (lookAndFeel->defaultFont.getTypefacePtr(), vf::gui::TypefaceList::getInstance()->find ("Roboto"));
        EXPECT_EQ (lookAndFeel->toggleFont, lookAndFeel->defaultFont);

        // A later installation leaves the fonts as they are.
        InspectableInterface second;
        // A second interface with a 30-point default does not change the fonts, which stay at 15.
        second.setDefaultFontSize (30.0f);
        second.setLookAndFeel (lookAndFeel);
        EXPECT_EQ (lookAndFeel->defaultFont.getHeight(), 15.0f);
    }

    // An installed look and feel that goes hands the default back to the framework.
    delete lookAndFeel;
    EXPECT_NE (dynamic_cast<juce::LookAndFeel_V4*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    EXPECT_EQ (dynamic_cast<vf::gui::LookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    // Deleting the singleton instance frees the typeface list this test filled.
    delete vf::gui::TypefaceList::getInstance();
}

// getDefault returns the same pointer on every call, and its toggle tick colour is the one checked
// here.
TEST (InterfaceLookAndFeel, LibraryInstanceIsOneAndTheSame)
{
    InspectableInterface interface;
    interface.useDefaultLookAndFeel();
    EXPECT_EQ (&interface.getLookAndFeel(), vf::gui::LookAndFeel::getDefault());
    EXPECT_EQ (vf::gui::LookAndFeel::getDefault(), vf::gui::LookAndFeel::getDefault());
    EXPECT_EQ (vf::gui::LookAndFeel::getDefault()->findColour (juce::ToggleButton::tickColourId).getARGB(), 0xFFBB4646u);
    // The interface is detached from the shared instance before it is destroyed.
    interface.setLookAndFeel (nullptr);
}

//==============================================================================
TEST (InterfacePicture, SmallTemplateRendersToPng)
{
    InspectableInterface interface;
    GuiTest::registerTestFactories (interface);
    interface.setColour (juce::ResizableWindow::backgroundColourId, juce::Colour (0xFF373737));
    // The text element bound to 'nothing' has no value tree state, so it adds a warning and the
    // image shows a strip across the top. The checked pixels lie below those 12 rows.
    interface.loadFromMemory ("<gui width='240' height='120'>"
                              "<colors><color id='panel'>#FF424242</color><color id='accent'>#FFBB4646</color></colors>"
                              "<column behave='fill' margin='10' bgcolor='panel'>"
                              "  <row behave='hfill' margin='5'><panel width='40' height='40' bgcolor='accent'/><text left='10'>{{ name }}</text></row>"
                              "  <fader behave='hfill' margin='5'/>"
                              "</column>"
                              "<text param='nothing'/>"
                              "</gui>");

    const auto image = GuiTest::render (interface);
    EXPECT_EQ (image.getWidth(), 240);
    EXPECT_EQ (argb (image, 5, 115), 0xFF373737u);   // background outside the column's margin
    EXPECT_EQ (argb (image, 30, 40), 0xFFBB4646u);   // the accent panel
    EXPECT_EQ (argb (image, 225, 100), 0xFF424242u); // the column's box

    // The image is written to the temporary folder so it can be viewed. The old file is deleted
    // first because FileOutputStream writes at the end of an existing file.
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tamsel-gui-small-template.png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}
} // namespace
