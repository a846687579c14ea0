#pragma once

#include <juce_core/juce_core.h>

/** Numbers read from template text, the same way wherever the library reads them. */
namespace vf::gui::text
{
/** The decimal integer at the start of the text: leading white space skipped, an optional
    sign ("-" or "+"), then digits up to the first other character; no digits gives 0.
    A number beyond the range of int wraps around as 32-bit arithmetic does (never undefined
    behaviour, whatever the text). */
int leadingInteger (juce::StringRef text) noexcept;

/** The 32-bit number formed by every hexadecimal digit of the text, all other characters
    skipped; with more than eight digits only the last eight count ("#FF373737" gives
    0xFF373737, "#FF0000" gives 0x00FF0000). */
juce::uint32 hexDigits32 (juce::StringRef text) noexcept;

/** A value read from a state tree as an int: numbers are truncated toward zero and kept to the
    range of int (NaN gives 0), text is read by leadingInteger(), anything else gives 0. */
int toInt (const juce::var& value) noexcept;
} // namespace vf::gui::text
