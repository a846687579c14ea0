/*
 * Checks the processor's parameters as hosts see them, and the text conversions hosts use to show
 * and read values. A fixture owns one FerrinAudioProcessor and looks parameters up by ID in its
 * apvts, converting between plain and normalised values the way a host does. parameterTable gives
 * each parameter's expected ID, name, kind, range, default and skew in layout order. Further tests
 * call the ParameterText formatting functions directly, covering rounding and locale, and check
 * the rawValues array the processor keeps for reading plain values.
 */
#include "engine/FerrinAudioProcessor.h"
#include "engine/ParameterText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace
{
enum class Kind { floating, boolean, integer };

struct ParameterRow
{
    const char* id;
    const char* name;
    Kind kind;
    float start, end, defaultValue;
    float skew;          // floats only
    float valueAtHalf;   // plain value at normalised 0.5, floats only
};

// The parameters as hosts see them, in order.
const ParameterRow parameterTable[] = {
    { "attack",         "Attack",            Kind::floating, 0.0f,   500.0f,   0.0f,    1.0f,        250.0f },
    { "release",        "Release",           Kind::floating, 0.0f,   500.0f,   30.0f,   1.0f,        250.0f },
    { "gain",           "Output Gain",       Kind::floating, -70.0f, 0.0f,     0.0f,    3.6859293f,  -12.0f },
    { "range",          "Range",             Kind::floating, 0.0f,   100.0f,   99.0f,   0.6784578f,  36.0f },
    { "hardknee",       "Hard knee",         Kind::boolean,  0.0f,   1.0f,     0.0f,    0.0f,        0.0f },
    { "multiband",      "Multiband",         Kind::boolean,  0.0f,   1.0f,     0.0f,    0.0f,        0.0f },
    { "crossover-low",  "First crossover",   Kind::floating, 10.0f,  20000.0f, 500.0f,  0.18690355f, 500.0f },
    { "crossover-high", "Second crossover",  Kind::floating, 10.0f,  20000.0f, 5000.0f, 0.18690355f, 500.0f },
    { "crossover-lock", "Crossover lock",    Kind::boolean,  0.0f,   1.0f,     0.0f,    0.0f,        0.0f },
    { "dc-offset-pre",  "DC Blocker (Pre)",  Kind::boolean,  0.0f,   1.0f,     0.0f,    0.0f,        0.0f },
    { "dc-offset-post", "DC Blocker (Post)", Kind::boolean,  0.0f,   1.0f,     0.0f,    0.0f,        0.0f },
    { "limiter",        "Limiting mode",     Kind::integer,  0.0f,   1.0f,     1.0f,    0.0f,        0.0f },
    { "mix",            "Mix",               Kind::floating, 0.0f,   1.0f,     1.0f,    1.0f,        0.5f },
};

class ParameterTest : public ::testing::Test
{
protected:
    juce::RangedAudioParameter& parameter (const char* id)
    {
        auto* p = processor.apvts.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    /** The text a host shows for a plain value. */
    juce::String textFor (const char* id, float plainValue)
    {
        auto& p = parameter (id);
        // getText takes a normalised value, so the plain value is converted first. 1024 is the
        // longest text allowed.
        return p.getText (p.convertTo0to1 (plainValue), 1024);
    }

    /** The plain value a host gets when the user types a text. */
    float valueFor (const char* id, const juce::String& text)
    {
        auto& p = parameter (id);
        // getValueForText yields a normalised value, so it is converted back to plain units to
        // compare against the cases.
        return p.convertFrom0to1 (p.getValueForText (text));
    }

    FerrinAudioProcessor processor;
};
} // namespace

TEST_F (ParameterTest, LayoutHoldsThirteenParametersInOrderWithTheirKindsRangesAndDefaults)
{
    const auto& params = processor.getParameters();
    // The table is in layout order, so row i must match parameter index i.
    ASSERT_EQ (params.size(), (int) std::size (parameterTable));

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& row = parameterTable[i];
        SCOPED_TRACE (row.id);

        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), row.id);
        EXPECT_EQ (ranged->getName (100), row.name);
        EXPECT_EQ (ranged->getLabel(), "");
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_EQ (ranged->getParameterIndex(), i);

        const auto& range = ranged->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.start);
        EXPECT_FLOAT_EQ (range.end, row.end);
        // Both the default and the current value are checked, so a freshly built processor must
        // hold every default.
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getDefaultValue()), row.defaultValue);
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getValue()), row.defaultValue);

        switch (row.kind)
        {
            case Kind::floating:
                EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (ranged), nullptr);
                EXPECT_EQ (ranged->getCategory(), juce::AudioProcessorParameter::genericParameter);
                EXPECT_EQ (range.interval, 0.0f);
                EXPECT_FALSE (range.symmetricSkew);
                // The tolerance is relative to the skew, which is 1 for the linear time and mix
                // ranges.
                EXPECT_NEAR (range.skew, row.skew, 1.0e-6f * row.skew);
                // Checking the value at normalised 0.5 catches a wrong skew even when start and
                // end match. Gain's skew puts 0.5 at -12 dB, and the tolerance scales with the
                // span: 0.007 dB for gain's 70 dB.
                EXPECT_NEAR (ranged->convertFrom0to1 (0.5f), row.valueAtHalf, 1.0e-4f * std::abs (row.end - row.start));
                break;
            case Kind::boolean:
                EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (ranged), nullptr);
                break;
            case Kind::integer:
                EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (ranged), nullptr);
                break;
        }
    }
}

TEST_F (ParameterTest, CrossoversShareOneRange)
{
    const auto& low = parameter ("crossover-low").getNormalisableRange();
    const auto& high = parameter ("crossover-high").getNormalisableRange();

    // Both crossovers must map every tested normalised value to exactly the same frequency, ends
    // included.
    for (float n : { 0.0f, 0.1f, 0.5f, 0.9f, 1.0f })
        EXPECT_EQ (low.convertFrom0to1 (n), high.convertFrom0to1 (n));
}

TEST_F (ParameterTest, ValuesShowAsTheirUnits)
{
    struct Case { const char* id; float value; const char* text; };

    // Range values show negated in dB, mix as a rounded percentage, booleans as Off or On, and the
    // integer limiter mode as a bare number.
    const Case cases[] = {
        { "range",          0.0f,    "-0.0 dB" },
        { "range",          99.0f,   "-99.0 dB" },
        { "range",          100.0f,  "-100.0 dB" },
        { "mix",            1.0f,    "100%" },
        { "mix",            0.5f,    "50%" },
        { "mix",            0.0f,    "0%" },
        { "gain",           -12.0f,  "-12.0 dB" },
        { "gain",           0.0f,    "0.0 dB" },
        { "gain",           -70.0f,  "-70.0 dB" },
        { "crossover-low",  500.0f,  "500.0 Hz" },
        { "crossover-high", 5000.0f, "5000.0 Hz" },
        { "crossover-high", 20000.0f, "20000.0 Hz" },
        { "attack",         0.0f,    "0.0 ms" },
        { "release",        30.0f,   "30.0 ms" },
        { "release",        500.0f,  "500.0 ms" },
        { "hardknee",       0.0f,    "Off" },
        { "multiband",      1.0f,    "On" },
        { "limiter",        0.0f,    "0" },
        { "limiter",        1.0f,    "1" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (textFor (c.id, c.value), c.text) << c.id << " at " << c.value;
}

TEST (ParameterText, FormatsWithPrintfRoundingWhateverTheLength)
{
    // Exact decimal rounding of the single-precision value, ties to even, as printf does.
    EXPECT_EQ (timeToText (0.25f, 2), "0.2 ms");
    EXPECT_EQ (timeToText (0.05f, 2), "0.1 ms");  // 0.05f lies just above 0.05
    EXPECT_EQ (timeToText (0.35f, 2), "0.3 ms");  // 0.35f lies just below 0.35
    // Negative zero keeps its sign, as printf prints it.
    EXPECT_EQ (outputGainToText (-0.0f, 0), "-0.0 dB");
    // The second argument varies from 0 to 3 across these calls without changing the one-decimal
    // format.
    EXPECT_EQ (frequencyToText (12.25f, 1), "12.2 Hz");
    EXPECT_EQ (rangeToText (99.95f, 3), "-99.9 dB");
    EXPECT_EQ (mixToText (0.555f, 0), "56%");     // 55.5 after the float multiply: tie to even
    EXPECT_EQ (mixToText (0.545f, 0), "54%");
    EXPECT_EQ (mixToText (0.005f, 0), "0%");
}

TEST (ParameterText, IgnoresTheProcessLocale)
{
    const auto* previous = std::setlocale (LC_NUMERIC, nullptr);
    // setlocale may overwrite the string it returned on a later call, so the name is copied before
    // switching. A null result falls back to the C locale.
    const std::string saved = previous != nullptr ? previous : "C";

    // A locale with a decimal comma, where the machine has one.
    if (std::setlocale (LC_NUMERIC, "de_DE.UTF-8") == nullptr && std::setlocale (LC_NUMERIC, "de_DE") == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma on this machine";

    const auto text = frequencyToText (500.5f, 0);
    // The locale is restored before the check, so later tests run under the previous locale.
    std::setlocale (LC_NUMERIC, saved.c_str());
    EXPECT_EQ (text, "500.5 Hz");
}

TEST_F (ParameterTest, TypedTextReadsTheLeadingNumberAndIsLimitedToTheRange)
{
    struct Case { const char* id; const char* text; float value; };

    // Range text is read by magnitude, so "-20" and "20" both give 20, and mix reads percent, so
    // 50 gives 0.5. Numbers outside the range land on its end: 150 gives 100, 6 dB gives 0 and 5
    // Hz gives 10. Text with no leading number gives the range start.
    const Case cases[] = {
        { "range",          "20",       20.0f },
        { "range",          "-20",      20.0f },
        { "range",          "-20 dB",   20.0f },
        { "range",          "150",      100.0f },
        { "mix",            "50",       0.5f },
        { "mix",            "50%",      0.5f },
        { "mix",            "",         0.0f },
        { "gain",           "6",        0.0f },
        { "gain",           "-12 dB",   -12.0f },
        { "crossover-low",  "5",        10.0f },
        { "crossover-high", "1.5e3 Hz", 1500.0f },
        { "attack",         "  12.5ms", 12.5f },
        { "attack",         "fast",     0.0f },
        { "release",        "+40",      40.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (valueFor (c.id, c.text), c.value, 1.0e-3f) << c.id << " from \"" << c.text << "\"";
}

TEST_F (ParameterTest, RawValuesFollowTheParametersInTheirPlainUnits)
{
    // Twelve entries, one for each of the thirteen parameters except the crossover lock.
    ASSERT_EQ (processor.rawValues.size(), 12u);

    for (size_t i = 0; i < processor.rawValues.size(); ++i)
    {
        SCOPED_TRACE (FerrinAudioProcessor::rawValueIds[i]);
        ASSERT_NE (processor.rawValues[i], nullptr);
        // Each entry must be the pointer apvts hands out for that ID, so a load reads the value
        // that parameter currently holds.
        EXPECT_EQ (processor.rawValues[i], processor.apvts.getRawParameterValue (FerrinAudioProcessor::rawValueIds[i]));
    }

    // Every parameter but the crossover lock, in layout order.
    const char* expected[] = { "attack", "release", "gain", "range", "hardknee", "multiband", "crossover-low",
                               "crossover-high", "dc-offset-pre", "dc-offset-post", "limiter", "mix" };

    for (size_t i = 0; i < std::size (expected); ++i)
        EXPECT_STREQ (FerrinAudioProcessor::rawValueIds[i], expected[i]);

    // Normalised 0.5 on gain is -12 dB per the table's valueAtHalf. The raw value is in plain
    // units, not the normalised 0.5.
    parameter ("gain").setValueNotifyingHost (0.5f);
    EXPECT_NEAR (processor.rawValues[FerrinAudioProcessor::rawGain]->load(), -12.0f, 1.0e-3f);

    parameter ("multiband").setValueNotifyingHost (1.0f);
    EXPECT_EQ (processor.rawValues[FerrinAudioProcessor::rawMultiband]->load(), 1.0f);

    // Setting 0 moves limiter off its default of 1, so the check sees a real change.
    parameter ("limiter").setValueNotifyingHost (0.0f);
    EXPECT_EQ (processor.rawValues[FerrinAudioProcessor::rawLimiter]->load(), 0.0f);
}
