// libFuzzer target: arbitrary bytes typed into the parameters as text.
//
// The bytes are read twice: as UTF-8 up to the first null (only when valid, as text from an
// editor or a host's UTF-8 string is), and as the UTF-16 code units of a host's VST3 string, which
// the VST3 wrapper turns into a juce::String through CharPointer_UTF16 up to the first zero unit.
// For each text it checks that
//  - every parameter's getValueForText gives a finite value within 0..1;
//  - the leading-number reader gives getFloatValue's result bit for bit (any NaN equal to any
//    NaN) wherever the framework reads the text without undefined behaviour, and otherwise the
//    limit the reader promises.

#include "engine/FerrinAudioProcessor.h"
#include "engine/LeadingNumber.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
FerrinAudioProcessor& processor()
{
    // Created once and kept until the process ends, as in the state fuzzer.
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    static auto* instance = new FerrinAudioProcessor();
    juce::ignoreUnused (juce);
    return *instance;
}

void check (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "check failed: %s\n", what);
        std::abort();
    }
}

enum class FrameworkReading
{
    wellDefined,
    intOverflow,    // an int of the reader overflows
    beyondFloat     // the double it reads is finite but beyond the float range
};

/** How getFloatValue fares on a text (JUCE 7.0.5: CharacterFunctions::readDoubleValue on its
    strtod path, then a conversion of the double to float).

    Past white space and a sign, the words "nan" and "inf" and texts without a digit before any
    other character stop the reading before any arithmetic. Otherwise it counts the integer
    digits dropped after the 18th significant one and accumulates the exponent's digits, both in
    an int, then adds the two when the exponent is not negative: undefined when any of the three
    exceeds INT_MAX. Last, converting a finite double beyond the largest float is undefined. */
FrameworkReading frameworkReading (const juce::String& text)
{
    constexpr std::int64_t intMax = std::numeric_limits<int>::max();

    auto t = text.getCharPointer().findEndOfWhitespace();

    if (*t == '-' || *t == '+')
        ++t;

    std::int64_t significantIntegerDigits = 0;
    bool anyDigit = false, pointFound = false;

    for (;;)
    {
        if (t.isDigit())
        {
            const auto digit = t.getAndAdvance();
            anyDigit = true;

            if (! pointFound && (significantIntegerDigits > 0 || digit != '0'))
                ++significantIntegerDigits;
        }
        else if (! pointFound && *t == '.')
        {
            pointFound = true;
            ++t;
        }
        else
        {
            break;
        }
    }

    if (anyDigit)
    {
        const auto dropped = std::max<std::int64_t> (0, significantIntegerDigits - 18);

        if (dropped > intMax)
            return FrameworkReading::intOverflow;

        if (*t == 'e' || *t == 'E')
        {
            bool negative = false;
            ++t;

            if (*t == '-' || *t == '+')
            {
                negative = *t == '-';
                ++t;
            }

            std::int64_t exponent = 0;

            while (t.isDigit())
                exponent = std::min (exponent * 10 + (t.getAndAdvance() - '0'), intMax + 1);

            if (exponent > intMax || (! negative && dropped + exponent > intMax))
                return FrameworkReading::intOverflow;
        }
    }

    const auto value = text.getDoubleValue();

    if (std::isfinite (value) && std::abs (value) > (double) std::numeric_limits<float>::max())
        return FrameworkReading::beyondFloat;

    return FrameworkReading::wellDefined;
}

std::uint32_t bitsOf (float value)
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

void checkReader (const juce::String& text)
{
    const auto ours = leadingNumber (text);

    switch (frameworkReading (text))
    {
        case FrameworkReading::wellDefined:
        {
            const auto theirs = text.getFloatValue();
            check ((std::isnan (ours) && std::isnan (theirs)) || bitsOf (ours) == bitsOf (theirs),
                   "the leading number reads as getFloatValue");
            break;
        }

        case FrameworkReading::intOverflow:
            check (ours == 0.0f || std::isinf (ours), "an overflowing exponent reads as zero or infinity");
            break;

        case FrameworkReading::beyondFloat:
            check ((std::isinf (ours) || std::abs (ours) == std::numeric_limits<float>::max())
                       && std::signbit (ours) == std::signbit (text.getDoubleValue()),
                   "a double beyond the floats reads as the largest float or infinity");
            break;
    }
}

void checkParameters (const juce::String& text)
{
    for (auto* parameter : processor().getParameters())
    {
        const auto value = parameter->getValueForText (text);

        if (std::getenv ("PARAMETER_TEXT_FUZZER_VERBOSE") != nullptr)
            std::fprintf (stderr, "%s: %g\n", parameter->getName (100).toRawUTF8(), (double) value);

        check (std::isfinite (value) && value >= 0.0f && value <= 1.0f, "parameter value for the text within 0..1");
    }
}

void checkText (const juce::String& text)
{
    checkReader (text);
    checkParameters (text);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    processor();

    const auto* bytes = reinterpret_cast<const char*> (data);
    const auto* firstNull = static_cast<const char*> (std::memchr (bytes, 0, size));
    const auto utf8Length = firstNull != nullptr ? (size_t) (firstNull - bytes) : size;

    if (utf8Length <= (size_t) std::numeric_limits<int>::max()
        && juce::CharPointer_UTF8::isValidString (bytes, (int) utf8Length))
        checkText (juce::String::fromUTF8 (bytes, (int) utf8Length));

    // Code units in the machine's byte order, as a host's char16 array lies in memory.
    std::vector<juce::CharPointer_UTF16::CharType> units (size / 2 + 1, 0);
    std::memcpy (units.data(), data, (size / 2) * sizeof (units[0]));
    checkText (juce::String (juce::CharPointer_UTF16 (units.data())));
    return 0;
}
