// Reading typed numbers: the leading-number reader against the framework's getFloatValue, the
// texts the framework cannot read safely, and what the float parameters make of non-finite numbers.

#include "engine/FerrinAudioProcessor.h"
#include "engine/LeadingNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
constexpr auto infinity = std::numeric_limits<float>::infinity();
constexpr auto largestFloat = std::numeric_limits<float>::max();

std::uint32_t bitsOf (float value)
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

juce::String repeated (const char* text, int times)
{
    return juce::String::repeatedString (text, times);
}

/** A text for the failure message: long ones shortened, control characters escaped. */
std::string shown (const juce::String& text)
{
    auto s = text.length() > 60 ? text.substring (0, 30) + "...(" + juce::String (text.length()) + " characters)" : text;
    return s.replace ("\t", "\\t").replace ("\n", "\\n").replace ("\r", "\\r").toStdString();
}

/** Texts on which getFloatValue is well defined: every exponent's digits stay below 2^31 and
    every finite reading lies within the float range. */
std::vector<juce::String> textsTheFrameworkReadsSafely()
{
    std::vector<juce::String> texts;

    for (const char* text : {
             // nothing to read
             "", " ", "x", "-", "+", ".", "-.", "+.", "e5", "-e5", ".e5", "--5", "+-5", "- 5", "Hz",
             // plain numbers and what follows them
             "0", "-0", "+0", "0.0", "-0.0", "0.", "-0.", "00", "-000", "0000.5", "5", "-5", "+5", "12.5 ms",
             "  12.5ms", "\t\n\v\f\r7", "-12.5 dB", "1.5e3 Hz", "1.2.3", "1,5", "5-", "0.1", "0.3", ".5", "-.5",
             "  +.5e-3x", "1e", "1e+", "1e-", "1ex", "1E5", "1e0005", "1e-0", "1e+2", "2.5E-3", "-1.e2", "1.e",
             // single-precision rounding
             "16777216", "16777217", "16777219", "0.1000000015", "3.4028234e38", "3.4028234663852886e38", "-3.4028234e38",
             "1e38", "1e-38", "1.17549435e-38", "1e-40", "1.4e-45", "1e-45", "7e-46", "7.1e-46", "1e-46", "-1e-46",
             // beyond 18 significant digits
             "123456789012345678", "1234567890123456789", "123456789012345678901234567890", "99999999999999999999",
             "1234567890123456789.5", "12345678901234567890e-5", "123456789012345678901e-3",
             "0.000000000000000000123", "0.1234567890123456789012", "000000000000000000000000001",
             // exponent limits of the double
             "1e309", "1e310", "-1e310", "1e-307", "1e-308", "1e-309", "-1e-320", "123456789012345678e-309",
             "1e999", "-1e999", "1e-999", "-1e-999", "0e999", "-0e999", "0e-999", ".0e999", "1e0000000000000000000001",
             "1e2147483647", "1e-2147483647", "-1e-2147483647", "0e2147483647",
             // words
             "nan", "NaN", "NAN", "-nan", "+nan", "nan dB", "nanx", "na", "n", "nab", "inf", "Inf", "INF", "-inf",
             "+inf", "-Inf dB", "infinity", "in", "i", "inx", "  -inf", "1nan", "1inf",
             // characters beyond ASCII: white space as the framework sees it, digits it does not read
             "\xc2\xa0" "5", "\xe2\x80\x83" "5", "\xe3\x80\x80" "5", "\xe2\x80\xa8" "5", "\xc2\x85" "5",
             "\xe2\x88\x92" "5", "\xd9\xa3", "5\xc2\xb0", "1e\xc3\xa9", "-\xc2\xa0" "5", "\xef\xbc\x95" })
        texts.push_back (utf8 (text));

    // Long digit runs: only the first 18 significant digits are kept and the dropped integer
    // digits raise the exponent, which the framework writes as three characters.
    texts.push_back (repeated ("1", 1017));              // e999: beyond the double
    texts.push_back (repeated ("1", 1018));              // e1000: no digit after the 'e', the exponent is lost
    texts.push_back (repeated ("1", 18 + 25312));        // e25312: written as "e-12"
    texts.push_back (repeated ("1", 18 + 25600));        // e25600: written as "e000"
    texts.push_back (repeated ("1", 1100) + "e-1090");   // e10
    texts.push_back ("0." + repeated ("0", 400) + "1");
    texts.push_back ("-" + repeated ("0", 500) + "25");
    texts.push_back (repeated ("9", 40) + "e-30");
    return texts;
}

void expectSameBits (float actual, float expected, const juce::String& text)
{
    EXPECT_EQ (bitsOf (actual), bitsOf (expected))
        << "\"" << shown (text) << "\": read " << actual << ", expected " << expected;
}
} // namespace

TEST (LeadingNumber, ReadsBitForBitAsGetFloatValueWhereThatIsWellDefined)
{
    for (const auto& text : textsTheFrameworkReadsSafely())
        expectSameBits (leadingNumber (text), text.getFloatValue(), text);
}

TEST (LeadingNumber, ReadsHugeExponentsAndNonFiniteNumbersAsTheirLimits)
{
    struct Case { juce::String text; float value; };

    const auto nan = std::numeric_limits<float>::quiet_NaN();

    const Case cases[] = {
        // the framework's int overflows on these exponents
        { "4444444444e4444444444",          infinity },
        { "-4444444444e4444444444",         -infinity },
        { "4444444444e-4444444444",         0.0f },
        { "-4444444444e-4444444444",        -0.0f },
        { "1e2147483648",                   infinity },
        { "1e-2147483648",                  0.0f },
        { "0e4444444444",                   infinity },   // as "0e999" reads
        { "-1e99999999999999999999999 dB",  -infinity },
        { "1e" + repeated ("9", 100),       infinity },
        { "1e-" + repeated ("9", 100),      0.0f },
        // dropped digits and the exponent together beyond an int
        { "1234567890123456789e2147483647", infinity },
        { repeated ("1", 30) + "e2147483640", infinity },
        // doubles beyond the float range, rounded to nearest
        { "3.40282356e38",                  largestFloat },
        { "-3.4028235e38",                  -largestFloat },
        { "3.40282357e38",                  infinity },
        { "1e300",                          infinity },
        { "-1e300",                         -infinity },
        // non-finite readings the framework gives too
        { "nan",                            nan },
        { "-NaN dB",                        nan },
        { "inf",                            infinity },
        { "-inf dB",                        -infinity },
        { "1e999",                          infinity },
        { "-1e999",                         -infinity },
        { "1e-999",                         0.0f },
        { "-1e-999",                        -0.0f },
    };

    for (const auto& c : cases)
        expectSameBits (leadingNumber (c.text), c.value, c.text);
}

namespace
{
class TypedParameterText : public ::testing::Test
{
protected:
    /** The plain value a host gets when the user types a text. */
    float valueFor (const char* id, const juce::String& text)
    {
        auto* parameter = processor.apvts.getParameter (id);
        EXPECT_NE (parameter, nullptr) << id;
        return parameter == nullptr ? 0.0f : parameter->convertFrom0to1 (parameter->getValueForText (text));
    }

    FerrinAudioProcessor processor;
};

// Range reads the magnitude (its floor is shown with a minus sign); Mix reads percent.
struct TypedRow
{
    const char* text;
    float attack, release, gain, range, crossoverLow, crossoverHigh, mix;
};

const TypedRow typedRows[] = {
    //  text                         attack  release gain    range   cross-low cross-high mix
    { "nan",                         0.0f,   0.0f,   0.0f,   0.0f,   10.0f,    10.0f,     0.0f },
    { "-NaN dB",                     0.0f,   0.0f,   0.0f,   0.0f,   10.0f,    10.0f,     0.0f },
    { "  nan%",                      0.0f,   0.0f,   0.0f,   0.0f,   10.0f,    10.0f,     0.0f },
    { "inf",                         500.0f, 500.0f, 0.0f,   100.0f, 20000.0f, 20000.0f,  1.0f },
    { "-inf",                        0.0f,   0.0f,   -70.0f, 100.0f, 10.0f,    10.0f,     0.0f },
    { "-inf dB",                     0.0f,   0.0f,   -70.0f, 100.0f, 10.0f,    10.0f,     0.0f },
    { "1e999",                       500.0f, 500.0f, 0.0f,   100.0f, 20000.0f, 20000.0f,  1.0f },
    { "-1e999 Hz",                   0.0f,   0.0f,   -70.0f, 100.0f, 10.0f,    10.0f,     0.0f },
    { "1e300",                       500.0f, 500.0f, 0.0f,   100.0f, 20000.0f, 20000.0f,  1.0f },
    { "4444444444e4444444444",       500.0f, 500.0f, 0.0f,   100.0f, 20000.0f, 20000.0f,  1.0f },
    { "-4444444444e4444444444",      0.0f,   0.0f,   -70.0f, 100.0f, 10.0f,    10.0f,     0.0f },
    { "4444444444e-4444444444",      0.0f,   0.0f,   0.0f,   0.0f,   10.0f,    10.0f,     0.0f },
    { "-4444444444e-4444444444",     0.0f,   0.0f,   0.0f,   0.0f,   10.0f,    10.0f,     0.0f },
    { "1e-999",                      0.0f,   0.0f,   0.0f,   0.0f,   10.0f,    10.0f,     0.0f },
};
} // namespace

TEST_F (TypedParameterText, NonFiniteAndHugeNumbersLandAtTheEndsOfTheRanges)
{
    const char* ids[] = { "attack", "release", "gain", "range", "crossover-low", "crossover-high", "mix" };

    for (const auto& row : typedRows)
    {
        const float expected[] = { row.attack, row.release, row.gain, row.range, row.crossoverLow, row.crossoverHigh, row.mix };

        for (size_t i = 0; i < std::size (ids); ++i)
            EXPECT_FLOAT_EQ (valueFor (ids[i], row.text), expected[i]) << ids[i] << " from \"" << row.text << "\"";
    }
}

TEST_F (TypedParameterText, EveryParameterGivesAFiniteNormalisedValueForAnyOfTheseTexts)
{
    std::vector<juce::String> texts = textsTheFrameworkReadsSafely();

    for (const auto& row : typedRows)
        texts.push_back (row.text);

    for (const char* text : { "1e2147483648", "1e-2147483648", "0e4444444444", "1234567890123456789e2147483647",
                              "3.40282356e38", "-3.40282357e38" })
        texts.push_back (text);

    for (auto* parameter : processor.getParameters())
    {
        for (const auto& text : texts)
        {
            const auto value = parameter->getValueForText (text);
            EXPECT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f)
                << parameter->getName (100) << " from \"" << shown (text) << "\" gives " << value;
        }
    }
}
