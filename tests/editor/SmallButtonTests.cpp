// The small buttons: which icon they show, and their face and icon colours by state.
#include "tests/support/CaseName.h"
#include "tests/support/GuiTestSupport.h"

#include "editor/SmallButton.h"
#include "editor/SmallToggleButton.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
//==============================================================================
struct GlyphCase
{
    const char* name;
    int iconSet, icon;
    juce::juce_wchar glyph;   ///< 0 for none
};

// Each case sets the icon set before the icon, then compares getGlyph with a one-character string,
// or with an empty string when the case's glyph is 0.
class SmallButtonGlyph : public ::testing::TestWithParam<GlyphCase> {};

TEST_P (SmallButtonGlyph, ComesFromTheSetsTable)
{
    SmallButton button;
    button.setIconSet (GetParam().iconSet);
    button.setIcon (GetParam().icon);

    // A glyph of 0 becomes an empty String, not a string holding character 0, so every index
    // outside the table must yield no glyph at all.
    const auto expected = GetParam().glyph == 0 ? juce::String() : juce::String::charToString (GetParam().glyph);
    EXPECT_EQ (button.getGlyph(), expected);
}

// Set 0 has glyphs for icons 0 and 1 only, and set 1 for icons 0 to 9; one past the end, -1, set 2
// and set -1 all give no glyph.
INSTANTIATE_TEST_SUITE_P (Table, SmallButtonGlyph, ::testing::Values (
    GlyphCase { "Fontaudio0",    0, 0,  0xF140 },
    GlyphCase { "Fontaudio1",    0, 1,  0xF16D },
    GlyphCase { "Fontaudio2",    0, 2,  0 },
    GlyphCase { "FontaudioMinus1", 0, -1, 0 },
    GlyphCase { "Forkawesome0",  1, 0,  0xF03A },
    GlyphCase { "Forkawesome1",  1, 1,  0xF022 },
    GlyphCase { "Forkawesome2",  1, 2,  0xF0CB },
    GlyphCase { "Forkawesome3",  1, 3,  0xF0CA },
    GlyphCase { "Forkawesome4",  1, 4,  0xF00B },
    GlyphCase { "Forkawesome5",  1, 5,  0xF2DB },
    GlyphCase { "Forkawesome6",  1, 6,  0xF02D },
    GlyphCase { "Forkawesome7",  1, 7,  0xF02E },
    GlyphCase { "Forkawesome8",  1, 8,  0xF0D7 },
    GlyphCase { "Forkawesome9",  1, 9,  0xF0C9 },
    GlyphCase { "Forkawesome10", 1, 10, 0 },
    GlyphCase { "ForkawesomeMinus1", 1, -1, 0 },
    GlyphCase { "OtherSet",      2, 0,  0 },
    GlyphCase { "NegativeSet",   -1, 0, 0 }),
    CaseName());

// Nothing is set here, so the icon set and the icon read 0, and the glyph matches the Fontaudio0
// case in the table.
TEST (SmallButtonGlyph, DefaultIsTheFirstFontaudioIcon)
{
    SmallButton button;
    EXPECT_EQ (button.getIconSet(), 0);
    EXPECT_EQ (button.getIcon(), 0);
    EXPECT_EQ (button.getGlyph(), juce::String::charToString (0xF140));
}

//==============================================================================
/** How many pixels have exactly this colour. */
int countOf (const juce::Image& image, juce::uint32 argb)
{
    // Only exact ARGB matches count, so shaded edge pixels of an icon are left out; a test needs
    // at least one pixel fully in the icon's colour.
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y).getARGB() == argb ? 1 : 0;

    return count;
}

// The face is sampled at one point; the glyph colour is the exact colour at least one icon pixel
// must have.
struct FaceCase
{
    const char* name;
    bool toggle;                      ///< a SmallToggleButton, else a SmallButton
    bool on;
    juce::Button::ButtonState state;
    int iconSet;
    juce::uint32 face, glyph;
};

class SmallButtonFace : public ::testing::TestWithParam<FaceCase> {};

TEST_P (SmallButtonFace, ShowsTheStateInTheFaceAndTheIcon)
{
    const auto& c = GetParam();
    // Both kinds are held and deleted through a SmallButton pointer, which compiles only because
    // SmallToggleButton converts to SmallButton.
    std::unique_ptr<SmallButton> button (c.toggle ? new SmallToggleButton() : new SmallButton());
    button->setSize (30, 24);
    button->setIconSet (c.iconSet);
    // The toggle state is set on plain buttons too: the ButtonOnStaysGrey case checks that a plain
    // button's face ignores it.
    button->setToggleState (c.on, juce::dontSendNotification);
    // setState forces the down or over look without sending mouse events to the button.
    button->setState (c.state);

    const auto image = GuiTest::render (*button);

    // The left edge is clear of the centred 16-pixel icon and of the rounded corners.
    EXPECT_EQ (image.getPixelAt (2, 12).getARGB(), c.face);
    EXPECT_GT (countOf (image, c.glyph), 0) << "no pixel of the icon's colour";
    // The other icon colour must not appear anywhere: an on toggle shows no grey icon pixel, and
    // every other case shows no white one.
    EXPECT_EQ (countOf (image, c.glyph == 0xFFFFFFFF ? 0xFFBBBBBBu : 0xFFFFFFFFu), 0);
}

// Down: each channel / 1.4 (0x34 -> 0x25); over: 255 - (255 - c) / 1.4 (0x34 -> 0x6E).
INSTANTIATE_TEST_SUITE_P (States, SmallButtonFace, ::testing::Values (
    FaceCase { "Button",                false, false, juce::Button::buttonNormal, 0, 0xFF343434, 0xFFBBBBBB },
    FaceCase { "ButtonDown",            false, false, juce::Button::buttonDown,   0, 0xFF252525, 0xFFBBBBBB },
    FaceCase { "ButtonOver",            false, false, juce::Button::buttonOver,   0, 0xFF6E6E6E, 0xFFBBBBBB },
    FaceCase { "ButtonOnStaysGrey",     false, true,  juce::Button::buttonNormal, 0, 0xFF343434, 0xFFBBBBBB },
    FaceCase { "ButtonForkawesome",     false, false, juce::Button::buttonNormal, 1, 0xFF343434, 0xFFBBBBBB },
    FaceCase { "ToggleOff",             true,  false, juce::Button::buttonNormal, 0, 0xFF343434, 0xFFBBBBBB },
    FaceCase { "ToggleOn",              true,  true,  juce::Button::buttonNormal, 0, 0xFFBB4646, 0xFFFFFFFF },
    FaceCase { "ToggleOnDown",          true,  true,  juce::Button::buttonDown,   0, 0xFF853232, 0xFFFFFFFF },
    FaceCase { "ToggleOnOver",          true,  true,  juce::Button::buttonOver,   1, 0xFFCE7A7A, 0xFFFFFFFF }),
    CaseName());

// Icon 10 of set 1 has no glyph in the table, and the button text is not drawn either, so only the
// face should remain.
TEST (SmallButtonFace, WithoutAnIconShowsOnlyTheFace)
{
    SmallButton button;
    button.setSize (30, 24);
    button.setButtonText ("Menu");   // kept, never drawn
    button.setIconSet (1);
    button.setIcon (10);

    const auto image = GuiTest::render (button);
    // The range test leaves out only the four 4 by 4 corner squares: (2, 2) fails both ranges,
    // while (2, 10) passes the row range.
    int others = 0;

    // Everything but the rounded corners (4 by 4 squares) and the outermost pixels (shaded by
    // the edge's rounding) is the plain face.
    for (int y = 1; y < 23; ++y)
        for (int x = 1; x < 29; ++x)
            if ((x >= 4 && x < 26) || (y >= 4 && y < 20))
                others += image.getPixelAt (x, y).getARGB() == 0xFF343434u ? 0 : 1;

    EXPECT_EQ (others, 0);
}
} // namespace
