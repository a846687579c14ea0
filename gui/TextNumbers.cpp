/*
 * Turns text and juce::var values into integers leniently. leadingInteger and hexDigits32 read
 * whatever digits they find, and toInt dispatches on the var's type, reading strings through
 * leadingInteger. Input without digits gives 0.
 */
#include "gui/TextNumbers.h"

#include <cmath>
#include <limits>

namespace vf::gui::text
{
int leadingInteger (juce::StringRef text) noexcept
{
    auto p = text.text.findEndOfWhitespace();
    bool negative = false;

    if (*p == '-' || *p == '+')
    {
        negative = (*p == '-');
        ++p;
    }

    // Unsigned arithmetic wraps where signed would overflow.
    juce::uint32 value = 0;

    // Reading stops at the first non-digit: " -12px" gives -12 and "x5" gives 0; beyond 32 bits
    // the value wraps.
    for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
        value = value * 10u + (juce::uint32) (c - '0');

    if (negative)
        value = 0u - value;

    return (int) value;
}

juce::uint32 hexDigits32 (juce::StringRef text) noexcept
{
    juce::uint32 value = 0;

    for (auto p = text.text; ! p.isEmpty();)
    {
        const auto digit = juce::CharacterFunctions::getHexDigitValue (p.getAndAdvance());

        // Non-hex characters are skipped rather than ending the read: "#ff" gives 255, and only
        // the last eight digits survive the shifts.
        if (digit >= 0)
            value = (value << 4) | (juce::uint32) digit;
    }

    return value;
}

int toInt (const juce::var& value) noexcept
{
    if (value.isString())
        return leadingInteger (value.toString());

    if (value.isDouble())
    {
        const auto d = (double) value;

        if (std::isnan (d))
            return 0;

        return (int) juce::jlimit ((double) std::numeric_limits<int>::min(),
                                   (double) std::numeric_limits<int>::max(), d);
    }

    if (value.isInt() || value.isInt64() || value.isBool())
        return (int) (juce::int64) value;

    return 0;
}
} // namespace vf::gui::text
