// The LED: its size, its clamped and smoothed level, and the two discs it draws.
#include "tests/support/CaseName.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/RepaintCounter.h"

#include "editor/LEDComponent.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace
{
TEST (LEDLevel, IsClampedAndFadesAFifthOfTheWayDown)
{
    LEDComponent led;
    EXPECT_EQ (led.getBounds(), juce::Rectangle<int> (0, 0, 24, 24));
    EXPECT_EQ (led.getLevel(), 0.0f);

    int repaints = 0;
    RepaintCounter::attach (led, repaints);

    // Input, then the stored level; the repaint count only grows when that changes.
    const struct { float input, stored; int repaints; } steps[] =
    {
        { 2.0f,  1.0f,   1 },
        { 1.0f,  1.0f,   1 },
        { -1.0f, 0.8f,   2 },
        { -1.0f, 0.64f,  3 },
        { -1.0f, 0.512f, 4 },
        { 0.7f,  0.7f,   5 },
        { 0.7f,  0.7f,   5 },
    };

    for (const auto& step : steps)
    {
        led.setLevel (step.input);
        EXPECT_NEAR (led.getLevel(), step.stored, 1.0e-6f) << "after " << step.input;
        EXPECT_EQ (repaints, step.repaints) << "after " << step.input;
    }
}

/** Each pixel of a row as 'o' (transparent), 'd' (nearer the dark disc) or 'r' (nearer red). */
std::string classifyRow (const juce::Image& image, int y)
{
    std::string row;

    for (int x = 0; x < image.getWidth(); ++x)
    {
        const auto pixel = image.getPixelAt (x, y);

        if (pixel.getAlpha() < 0x80)
            row += 'o';
        else
            row += pixel.getRed() > (0x34 + 0xBB) / 2 ? 'r' : 'd';
    }

    return row;
}

TEST (LEDDrawing, ShowsARedDiscThreePixelsInsideTheDarkOne)
{
    LEDComponent led;
    led.setSize (12, 12);
    led.setLevel (1.0f);

    const auto image = GuiTest::render (led);

    EXPECT_EQ (classifyRow (image, 6), "dddrrrrrrddd");
    EXPECT_EQ (classifyRow (image, 0).find ('r'), std::string::npos);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (11, 11).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (1, 6).getARGB(), 0xFF343434u);
    EXPECT_EQ (image.getPixelAt (6, 6).getARGB(), 0xFFBB4646u);

    // Down the middle column as across the middle row.
    std::string column;
    for (int y = 0; y < 12; ++y)
        column += image.getPixelAt (6, y).getRed() > (0x34 + 0xBB) / 2 ? 'r' : 'd';

    EXPECT_EQ (column, "dddrrrrrrddd");
}

struct GlowCase
{
    const char* name;
    float level;
    float alpha;   ///< of the red light over the dark disc
};

class LEDGlow : public ::testing::TestWithParam<GlowCase> {};

TEST_P (LEDGlow, RedLightsWithTheLevelAsItsOpacity)
{
    LEDComponent led;
    led.setLevel (GetParam().level);

    const auto centre = GuiTest::render (led).getPixelAt (12, 12);
    const auto mix = [a = GetParam().alpha] (int under, int over) { return under + (over - under) * a; };

    EXPECT_EQ (centre.getAlpha(), 0xFF);
    EXPECT_NEAR (centre.getRed(), mix (0x34, 0xBB), 1.0f);
    EXPECT_NEAR (centre.getGreen(), mix (0x34, 0x46), 1.0f);
    EXPECT_NEAR (centre.getBlue(), mix (0x34, 0x46), 1.0f);
}

INSTANTIATE_TEST_SUITE_P (Levels, LEDGlow, ::testing::Values (
    GlowCase { "Off",         0.0f,   0.0f },
    GlowCase { "Quarter",     0.25f,  0.25f },
    GlowCase { "Half",        0.5f,   0.5f },
    GlowCase { "Full",        1.0f,   1.0f },
    GlowCase { "AboveIsFull", 5.0f,   1.0f },
    GlowCase { "BelowIsOff",  -0.5f,  0.0f },
    GlowCase { "NaNIsOff",    std::numeric_limits<float>::quiet_NaN(), 0.0f }),
    CaseName());
} // namespace
