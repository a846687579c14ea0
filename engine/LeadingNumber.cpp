#include "engine/LeadingNumber.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <locale.h>

/*
    This follows juce::CharacterFunctions::readDoubleValue step by step, on the same character
    pointer operations, so that white space, multi-byte characters and the digit handling come out
    the same. The framework copies up to 18 significant digits, the decimal point and a three-digit
    exponent into a small buffer and hands that to strtod in the C locale; this does the same, so
    the rounding is strtod's in both.

    The differences: the exponent is accumulated in 64 bits and saturated, where the framework's
    int overflows; and the double is narrowed to float explicitly outside the float range.
*/

namespace
{
using Text = juce::String::CharPointerType;

// 17 significant digits and one more for rounding; the buffer holds a sign, those digits, the
// decimal point, 'e', the exponent's sign, three exponent digits and the terminating null.
constexpr int maxSignificantDigits = 17 + 1;
constexpr int bufferSize = maxSignificantDigits + 7 + 1;

// Exponents at or above this are taken as they are, not accumulated further. No string that fits
// in memory has that many digits, so adding the count of dropped integer digits to a saturated
// exponent still lands on the same side of every limit as the exact sum would.
constexpr std::int64_t saturatedExponent = 1'000'000'000'000'000;

/** The three exponent characters, written as the framework writes them.

    Only an exponent of 1000 or more (from more than 1017 integer digits and no exponent in the
    text) has more than three digits: then the first character is '0' plus the hundreds, wrapped
    to a byte, which is usually no digit at all, so strtod stops at the 'e'. Kept as it is, since
    the aim is the framework's result. */
void writeExponentDigits (std::int64_t exponent, char* destination)
{
    const auto hundreds = exponent / 100;
    destination[0] = static_cast<char> (static_cast<unsigned char> ((hundreds + '0') & 0xff));
    destination[1] = static_cast<char> ('0' + (exponent % 100) / 10);
    destination[2] = static_cast<char> ('0' + exponent % 10);
}

double readDouble (Text text)
{
    constexpr auto infinity = std::numeric_limits<double>::infinity();

    bool isNegative = false;
    char buffer[bufferSize] = {};
    char* writePtr = buffer;

    text = text.findEndOfWhitespace();
    auto c = *text;

    if (c == '-')
    {
        isNegative = true;
        *writePtr++ = '-';
        c = *++text;
    }
    else if (c == '+')
    {
        c = *++text;
    }

    if (c == 'n' || c == 'N')
    {
        const auto second = text[1];

        if ((second == 'a' || second == 'A') && (text[2] == 'n' || text[2] == 'N'))
            return std::numeric_limits<double>::quiet_NaN();

        return 0.0;
    }

    if (c == 'i' || c == 'I')
    {
        const auto second = text[1];

        if ((second == 'n' || second == 'N') && (text[2] == 'f' || text[2] == 'F'))
            return isNegative ? -infinity : infinity;

        return 0.0;
    }

    int numSigFigs = 0;
    std::int64_t extraExponent = 0; // integer digits dropped after the last significant one kept
    bool decimalPointFound = false, leadingZeros = false;

    for (;;)
    {
        if (text.isDigit())
        {
            const auto digit = (int) text.getAndAdvance() - '0';

            if (decimalPointFound)
            {
                if (numSigFigs >= maxSignificantDigits)
                    continue;
            }
            else
            {
                if (numSigFigs >= maxSignificantDigits)
                {
                    ++extraExponent;
                    continue;
                }

                if (numSigFigs == 0 && digit == 0)
                {
                    leadingZeros = true;
                    continue;
                }
            }

            *writePtr++ = static_cast<char> ('0' + digit);
            ++numSigFigs;
        }
        else if (! decimalPointFound && *text == '.')
        {
            ++text;
            *writePtr++ = '.';
            decimalPointFound = true;
        }
        else
        {
            break;
        }
    }

    if (! leadingZeros && numSigFigs == 0)
        return 0.0;

    c = *text;

    if (c == 'e' || c == 'E')
    {
        *writePtr++ = 'e';
        bool exponentIsPositive = true;

        c = *++text;

        if (c == '-')
        {
            exponentIsPositive = false;
            ++text;
        }
        else if (c == '+')
        {
            ++text;
        }

        std::int64_t exponent = 0;

        while (text.isDigit())
        {
            const auto digit = (int) text.getAndAdvance() - '0';

            if (exponent < saturatedExponent)
                exponent = exponent * 10 + digit;
        }

        exponent = extraExponent + (exponentIsPositive ? exponent : -exponent);

        if (exponent < 0)
        {
            if (exponent < std::numeric_limits<double>::min_exponent10 - 1)
                return isNegative ? -0.0 : 0.0;

            *writePtr++ = '-';
            exponent = -exponent;
        }
        else if (exponent > std::numeric_limits<double>::max_exponent10 + 1)
        {
            return isNegative ? -infinity : infinity;
        }

        writeExponentDigits (exponent, writePtr);
    }
    else if (extraExponent > 0)
    {
        *writePtr++ = 'e';
        writeExponentDigits (extraExponent, writePtr);
    }

    static const locale_t cLocale = newlocale (LC_ALL_MASK, "C", nullptr);
    return strtod_l (buffer, nullptr, cLocale);
}

/** Round to nearest, as the conversion does on IEEE hardware, with the values beyond the float
    range handled here: up to half a unit past the largest float they round down to it, from
    there on (the tie included, as the largest float's last bit is odd) to infinity. */
float toFloat (double value)
{
    constexpr double firstToInfinity = 0x1.ffffffp127;
    constexpr auto largest = std::numeric_limits<float>::max();
    constexpr auto infinity = std::numeric_limits<float>::infinity();

    const auto magnitude = std::abs (value);

    if (magnitude >= firstToInfinity)
        return value < 0.0 ? -infinity : infinity;

    if (magnitude > (double) largest)
        return value < 0.0 ? -largest : largest;

    return (float) value;
}
} // namespace

float leadingNumber (const juce::String& text)
{
    return toFloat (readDouble (text.getCharPointer()));
}
