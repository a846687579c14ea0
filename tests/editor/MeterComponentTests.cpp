// The level meter: its decibel scale, its smoothing, when it repaints and what it draws.
#include "tests/support/AssertionCounter.h"
#include "tests/support/CaseName.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/RepaintCounter.h"

#include "editor/MeterComponent.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace
{
constexpr juce::uint32 face = 0xFF343434, dim = 0xFF453434, bright = 0xFFBB4646, line = 0xFFDB5353;

/** The linear gain of a level in decibels. */
float gainOf (float decibels) { return std::pow (10.0f, decibels / 20.0f); }

//==============================================================================
struct ScaleCase
{
    const char* name;
    float gain;
    float proportion;
    float tolerance;
};

class MeterScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P (MeterScale, PutsDecibelsOnASkewedRangeCentredOnMinusTwelve)
{
    EXPECT_NEAR (MeterComponent::proportionOfGain (GetParam().gain), GetParam().proportion, GetParam().tolerance);
}

// ((dB + 100) / 100) ^ (ln 0.5 / ln 0.88), 0 dB at the top and -100 dB at the bottom.
INSTANTIATE_TEST_SUITE_P (Levels, MeterScale, ::testing::Values (
    ScaleCase { "ZeroDecibels",        1.0f,             1.0f,   1.0e-6f },
    ScaleCase { "AboveFullScale",      2.0f,             1.0f,   1.0e-6f },
    ScaleCase { "MinusSix",            gainOf (-6.0f),   0.715f, 1.0e-3f },
    ScaleCase { "MinusTwelve",         gainOf (-12.0f),  0.5f,   1.0e-4f },
    ScaleCase { "MinusTwentyFour",     gainOf (-24.0f),  0.226f, 1.0e-3f },
    ScaleCase { "MinusSixty",          gainOf (-60.0f),  0.007f, 1.0e-3f },
    ScaleCase { "MinusHundred",        gainOf (-100.0f), 0.0f,   1.0e-6f },
    ScaleCase { "BelowMinusHundred",   1.0e-7f,          0.0f,   1.0e-6f }),
    CaseName());

// The framework's range asserts on decibels above its end (the sanitizer build logs that): they
// are kept to 0 dB first, which changes nothing of the result.
TEST (MeterScale, LevelsAboveFullScaleAreKeptAtTheTopWithoutAnAssertion)
{
    const ScopedAssertionCounter assertions;

    for (const auto gain : { 1.0001f, 2.0f, 1.0e30f, std::numeric_limits<float>::infinity() })
        EXPECT_EQ (MeterComponent::proportionOfGain (gain), 1.0f) << gain;

    // Drawn: the threshold line above full scale lies on the top row, over the full bars.
    MeterComponent meter;
    meter.setSize (10, 100);
    meter.setValues (4.0f, 3.0f, 2.0f);

    const auto image = GuiTest::render (meter);
    EXPECT_EQ (image.getPixelAt (5, 0).getARGB(), line);
    EXPECT_EQ (image.getPixelAt (5, 1).getARGB(), bright);
    EXPECT_EQ (image.getPixelAt (5, 99).getARGB(), bright);

    EXPECT_EQ (assertions.count(), 0);
}

//==============================================================================
TEST (MeterUpdates, RepaintOnlyWhenAStoredValueChanges)
{
    MeterComponent meter;
    meter.setSize (10, 100);

    int repaints = 0;
    RepaintCounter::attach (meter, repaints);

    meter.repaint();
    ASSERT_EQ (repaints, 1) << "the counter must see a repaint";

    meter.setValues (0.5f, 0.25f, 0.1f);
    EXPECT_EQ (repaints, 4);   // each of the three changed

    meter.setValues (0.5f, 0.25f, 0.1f);
    EXPECT_EQ (repaints, 4);

    meter.setValues (0.5f, 0.25f, 0.2f);
    EXPECT_EQ (repaints, 5);

    meter.setValues (0.0f, 0.25f, 0.2f);   // a fall still under way repaints at every update
    meter.setValues (0.0f, 0.25f, 0.2f);
    EXPECT_EQ (repaints, 7);
}

TEST (MeterUpdates, FallsAFifthOfTheWayPerUpdateAndRisesAtOnce)
{
    MeterComponent meter;

    // A, B and the threshold side by side: the threshold is never smoothed.
    const std::vector<std::pair<std::array<float, 3>, std::array<float, 3>>> steps
    {
        { { 1.0f, 0.5f, 1.0f },  { 1.0f, 0.5f, 1.0f } },
        { { 0.0f, 0.0f, 0.0f },  { 0.8f, 0.4f, 0.0f } },
        { { 0.0f, 0.0f, 0.5f },  { 0.64f, 0.32f, 0.5f } },
        { { 0.9f, 0.3f, 0.5f },  { 0.9f, 0.316f, 0.5f } },   // A jumps up, B still glides down
        { { 0.5f, 0.3f, 0.5f },  { 0.82f, 0.3128f, 0.5f } },
    };

    for (const auto& [input, stored] : steps)
    {
        meter.setValues (input[0], input[1], input[2]);
        EXPECT_NEAR (meter.getValueA(), stored[0], 1.0e-6f);
        EXPECT_NEAR (meter.getValueB(), stored[1], 1.0e-6f);
        EXPECT_EQ (meter.getThreshold(), stored[2]);
    }
}

TEST (MeterUpdates, AnOvershootIsKeptAtFullScaleOncePainted)
{
    MeterComponent meter;
    meter.setSize (10, 100);
    meter.setValues (2.0f, 3.0f, 0.0f);
    EXPECT_EQ (meter.getValueA(), 2.0f);

    GuiTest::render (meter);
    EXPECT_EQ (meter.getValueA(), 1.0f);
    EXPECT_EQ (meter.getValueB(), 1.0f);

    // The glide down starts from full scale, not from the overshoot.
    meter.setValues (0.0f, 0.0f, 0.0f);
    EXPECT_NEAR (meter.getValueA(), 0.8f, 1.0e-6f);
}

//==============================================================================
struct DrawCase
{
    const char* name;
    float a, b, threshold;
    std::vector<std::pair<int, juce::uint32>> rows;   ///< row of a 10 by 100 meter, colour across it
};

class MeterDrawing : public ::testing::TestWithParam<DrawCase> {};

TEST_P (MeterDrawing, FillsBarsFromTheBottomAndDrawsTheThresholdLine)
{
    MeterComponent meter;
    meter.setSize (10, 100);
    meter.setValues (GetParam().a, GetParam().b, GetParam().threshold);

    const auto image = GuiTest::render (meter);

    for (const auto& [row, colour] : GetParam().rows)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ (image.getPixelAt (x, row).getARGB(), colour) << "row " << row << ", column " << x;
}

// -12 dB reaches half the height (rows 50 to 99); -6 dB (0.715) puts the line at row 28.
INSTANTIATE_TEST_SUITE_P (Values, MeterDrawing, ::testing::Values (
    DrawCase { "NothingButTheFace", 0.0f, 0.0f, 0.0f,
               { { 0, face }, { 50, face }, { 99, face } } },
    DrawCase { "FullScaleFillsToTheTop", 1.0f, 0.0f, 0.0f,
               { { 0, bright }, { 99, bright } } },
    DrawCase { "OvershootFillsToTheTop", 2.0f, 0.0f, 0.0f,
               { { 0, bright }, { 99, bright } } },
    DrawCase { "MinusTwelveFillsHalf", gainOf (-12.0f), 0.0f, 0.0f,
               { { 0, face }, { 48, face }, { 51, bright }, { 99, bright } } },
    DrawCase { "MinusHundredIsABarOfNoHeight", gainOf (-100.0f), gainOf (-100.0f), 0.0f,
               { { 0, face }, { 99, face } } },
    DrawCase { "NegativeDrawsNothing", -1.0f, -1.0f, -1.0f,
               { { 0, face }, { 99, face } } },
    DrawCase { "DimBarBehindTheBrightOne", gainOf (-12.0f), 1.0f, 0.0f,
               { { 0, dim }, { 48, dim }, { 51, bright }, { 99, bright } } },
    DrawCase { "ThresholdAtFullScaleOnTheTopRow", 0.0f, 0.0f, 1.0f,
               { { 0, line }, { 1, face }, { 99, face } } },
    DrawCase { "ThresholdOverTheBars", 1.0f, 0.0f, gainOf (-6.0f),
               { { 27, bright }, { 28, line }, { 29, bright } } }),
    CaseName());

TEST (MeterDrawing, MinusTwelveLightsExactlyTheLowerHalf)
{
    MeterComponent meter;
    meter.setSize (1, 100);
    meter.setValues (gainOf (-12.0f), 0.0f, 0.0f);

    const auto image = GuiTest::render (meter);
    int lit = 0;

    // Rows nearer the bright colour than the face: the edge may be shaded by rounding only.
    for (int y = 0; y < 100; ++y)
        if (image.getPixelAt (0, y).getRed() > (0x34 + 0xBB) / 2)
            ++lit;

    EXPECT_EQ (lit, 50);
    EXPECT_NEAR (image.getPixelAt (0, 49).getRed(), 0x34, 2);
    EXPECT_NEAR (image.getPixelAt (0, 50).getRed(), 0xBB, 2);
}
} // namespace
