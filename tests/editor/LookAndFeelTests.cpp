// The plug-in's drawing style: its colours, its fonts before an interface installs it, and knobs
// whose value arc runs along the very edge of the disc.
#include "editor/LookAndFeel.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
struct ColourCase
{
    const char* name;
    int colourId;
    juce::uint32 argb;
};

class StyleColour : public ::testing::TestWithParam<ColourCase> {};

TEST_P (StyleColour, IsThePluginsOwn)
{
    LookAndFeel style;
    EXPECT_EQ (style.findColour (GetParam().colourId).getARGB(), GetParam().argb);
}

// Knob disc, arc and pointer change against the library's style; the rest is the library's.
INSTANTIATE_TEST_SUITE_P (Palette, StyleColour, ::testing::Values (
    ColourCase { "KnobDisc", juce::Slider::rotarySliderOutlineColourId, 0xFF343434 },
    ColourCase { "KnobArc", juce::Slider::rotarySliderFillColourId, 0xFFBB4646 },
    ColourCase { "SliderTextBoxOutline", juce::Slider::textBoxOutlineColourId, 0x77000000 },
    ColourCase { "TextButton", juce::TextButton::buttonColourId, 0xFF343434 },
    ColourCase { "PopupMenu", juce::PopupMenu::backgroundColourId, 0xFF373737 },
    ColourCase { "PopupMenuHighlight", juce::PopupMenu::highlightedBackgroundColourId, 0xFF272727 },
    ColourCase { "TickOff", juce::ToggleButton::tickDisabledColourId, 0xFF343434 },
    ColourCase { "TickOn", juce::ToggleButton::tickColourId, 0xFFBB4646 },
    ColourCase { "BlockToggle", 0x1001, 0xFFF95A4C }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (Style, UsesRobotoAtFourteenUntilAnInterfaceInstallsIt)
{
    LookAndFeel style;
    const auto font = style.getPopupMenuFont();

    EXPECT_EQ (font.getTypefaceName(), "Roboto");
    EXPECT_EQ (font.getTypefaceStyle(), "Regular");
    EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);
    EXPECT_FALSE (style.isInitialised());
}

TEST (Style, OneInstanceServesTheProcessAndOutlivesOtherInstances)
{
    auto* shared = LookAndFeel::getInstance();
    ASSERT_NE (shared, nullptr);
    EXPECT_EQ (LookAndFeel::getInstance(), shared);

    {
        LookAndFeel another;
    }

    EXPECT_EQ (LookAndFeel::getInstance(), shared);
}

/** The pixel's red, green and blue within a few steps of the colour's: edges are smoothed. */
bool looksLike (juce::Colour pixel, juce::uint32 argb)
{
    const juce::Colour expected (argb);
    return std::abs (pixel.getRed() - expected.getRed()) <= 4
        && std::abs (pixel.getGreen() - expected.getGreen()) <= 4
        && std::abs (pixel.getBlue() - expected.getBlue()) <= 4;
}

/** A 44 by 44 knob without text box at full value: its disc is 40 pixels across, 2 inside the
    component, centred at (22, 22), so the top of the disc is row 2. */
juce::Image drawKnob (vf::gui::LookAndFeel& style)
{
    juce::Slider knob (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    knob.setSize (44, 44);
    knob.setRange (0.0, 1.0);
    knob.setValue (1.0, juce::dontSendNotification);
    knob.setLookAndFeel (&style);
    auto image = knob.createComponentSnapshot (knob.getLocalBounds(), true, 1.0f);
    knob.setLookAndFeel (nullptr);
    return image;
}

TEST (Style, AKnobsArcTouchesTheEdgeOfItsDisc)
{
    LookAndFeel style;
    const auto image = drawKnob (style);

    // The arc passes the top of the disc: one pixel wide, from row 2 to 3.
    EXPECT_TRUE (looksLike (image.getPixelAt (22, 2), 0xFFBB4646)) << image.getPixelAt (22, 2).toString();
    EXPECT_TRUE (looksLike (image.getPixelAt (22, 3), 0xFF343434)) << image.getPixelAt (22, 3).toString();
    EXPECT_EQ (image.getPixelAt (22, 1).getAlpha(), 0) << "nothing outside the disc";
    // Inside the arc the disc itself, away from the pointer (at full value it points down-right).
    EXPECT_EQ (image.getPixelAt (22, 6).getARGB(), 0xFF343434u);
    EXPECT_EQ (image.getPixelAt (8, 22).getARGB(), 0xFF343434u);
}

TEST (Style, TheLibrarysKnobArcSitsTwoPixelsInside)
{
    vf::gui::LookAndFeel library;
    const auto image = drawKnob (library);

    EXPECT_TRUE (looksLike (image.getPixelAt (22, 2), 0xFF677D82)) << "the disc's own colour at its edge";
    EXPECT_TRUE (looksLike (image.getPixelAt (22, 4), 0xFFB2BDC0)) << image.getPixelAt (22, 4).toString();
}
} // namespace
