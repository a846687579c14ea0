// The switch as drawn: where its knob and caption go on and off, how the knob shades with the
// mouse, and the track's own colour.
#include "tests/support/CaseName.h"
#include "tests/support/GuiTestSupport.h"

#include "editor/SwitchComponent.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
constexpr juce::uint32 red = 0xFFBB4646, blue = 0xFF4646BB, white = 0xFFFFFFFF;

juce::Image drawSwitch (int width, int height, bool on, juce::Button::ButtonState state = juce::Button::buttonNormal)
{
    SwitchComponent theSwitch;
    theSwitch.setSize (width, height);
    theSwitch.setToggleState (on, juce::dontSendNotification);
    theSwitch.setState (state);
    return GuiTest::render (theSwitch);
}

/** The track: 0xFF272727 at alpha 0.4 (0x66), read back from premultiplied pixels. */
void expectTrack (juce::Colour pixel)
{
    EXPECT_EQ (pixel.getAlpha(), 0x66);
    EXPECT_NEAR (pixel.getRed(), 0x27, 3);
    EXPECT_NEAR (pixel.getGreen(), 0x27, 3);
    EXPECT_NEAR (pixel.getBlue(), 0x27, 3);
}

//==============================================================================
struct Point { int x, y; };

struct KnobCase
{
    const char* name;
    int width, height;
    bool on;
    Point knob;                  ///< inside the knob, away from its dot
    juce::uint32 knobColour;
    std::optional<Point> dot;    ///< the dot's centre, when the knob is large enough for one
    Point track;                 ///< neither knob nor caption
};

class SwitchKnob : public ::testing::TestWithParam<KnobCase> {};

TEST_P (SwitchKnob, SitsAtItsEndOfTheTrackWithAWhiteDot)
{
    const auto& c = GetParam();
    const auto image = drawSwitch (c.width, c.height, c.on);

    EXPECT_EQ (image.getPixelAt (c.knob.x, c.knob.y).getARGB(), c.knobColour);

    if (c.dot)
    {
        EXPECT_EQ (image.getPixelAt (c.dot->x, c.dot->y).getARGB(), white);
    }

    expectTrack (image.getPixelAt (c.track.x, c.track.y));
}

// 75 by 22, margin 3: track 6,3 63 by 16, knob 16. Off: knob 3,3 and dot 8,8 (6 by 6);
// on: knob 53,3 and dot 58,8.
// 20 by 40: track 8 by 34, knob 8 (no dot), text width 0. Off: knob 3,16; on: knob 6,16.
INSTANTIATE_TEST_SUITE_P (Sizes, SwitchKnob, ::testing::Values (
    KnobCase { "WideOff",   75, 22, false, { 11, 17 }, red,  Point { 11, 11 }, { 30, 11 } },
    KnobCase { "WideOffLeftEdge", 75, 22, false, { 4, 11 }, red, std::nullopt, { 1, 11 } },
    KnobCase { "WideOn",    75, 22, true,  { 61, 17 }, blue, Point { 61, 11 }, { 30, 11 } },
    KnobCase { "WideOnRightEdge", 75, 22, true, { 68, 11 }, blue, std::nullopt, { 72, 11 } },
    KnobCase { "TallOff",   20, 40, false, { 7, 20 },  red,  std::nullopt, { 12, 20 } },
    KnobCase { "TallOn",    20, 40, true,  { 12, 20 }, blue, std::nullopt, { 4, 20 } }),
    CaseName());

//==============================================================================
struct ShadeCase
{
    const char* name;
    bool on;
    juce::Button::ButtonState state;
    juce::uint32 knobColour;
};

class SwitchShade : public ::testing::TestWithParam<ShadeCase> {};

TEST_P (SwitchShade, KnobDarkensWhenDownAndBrightensUnderTheMouse)
{
    const auto image = drawSwitch (75, 22, GetParam().on, GetParam().state);
    const auto x = GetParam().on ? 61 : 11;

    EXPECT_EQ (image.getPixelAt (x, 17).getARGB(), GetParam().knobColour);
    EXPECT_EQ (image.getPixelAt (x, 11).getARGB(), white);
    expectTrack (image.getPixelAt (30, 11));
}

// Down: each channel / 1.4, truncated; over: 255 - (255 - c) / 1.4, truncated.
INSTANTIATE_TEST_SUITE_P (States, SwitchShade, ::testing::Values (
    ShadeCase { "OffDown", false, juce::Button::buttonDown, 0xFF853232 },
    ShadeCase { "OffOver", false, juce::Button::buttonOver, 0xFFCE7A7A },
    ShadeCase { "OnDown",  true,  juce::Button::buttonDown, 0xFF323285 },
    ShadeCase { "OnOver",  true,  juce::Button::buttonOver, 0xFF7A7ACE }),
    CaseName());

//==============================================================================
/** The first and last columns in [from, to) with a light pixel (the caption's), or -1s. */
std::pair<int, int> lightColumns (const juce::Image& image, int from, int to)
{
    int first = -1, last = -1;

    for (int x = from; x < to; ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (const auto p = image.getPixelAt (x, y); p.getAlpha() > 0xC0 && p.getRed() > 0xA0 && p.getGreen() > 0xA0)
            {
                first = first < 0 ? x : first;
                last = x;
            }

    return { first, last };
}

TEST (SwitchCaption, OffIsOnTheRightOfItsAreaAndOnOnTheLeft)
{
    // Caption areas of 47 pixels: 22 to 69 when off, 6 to 53 when on.
    const auto [offFirst, offLast] = lightColumns (drawSwitch (75, 22, false), 22, 69);
    ASSERT_GE (offFirst, 0) << "no caption drawn";
    EXPECT_GT (offFirst, 22 + 47 / 2);

    const auto [onFirst, onLast] = lightColumns (drawSwitch (75, 22, true), 6, 53);
    ASSERT_GE (onFirst, 0) << "no caption drawn";
    EXPECT_LT (onLast, 6 + 47 / 2);

    // Nothing light anywhere between the knob and the other end when the track has no room.
    EXPECT_EQ (lightColumns (drawSwitch (20, 40, false), 12, 20).first, -1);
}

TEST (SwitchCaption, DefaultsToAOffAndBOn)
{
    SwitchComponent theSwitch;
    EXPECT_EQ (theSwitch.getTextA(), "A");
    EXPECT_EQ (theSwitch.getTextB(), "B");
    EXPECT_EQ (theSwitch.getBounds(), juce::Rectangle<int>());
}
} // namespace
