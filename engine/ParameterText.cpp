#include "engine/ParameterText.h"
#include "engine/LeadingNumber.h"

#include <charconv>
#include <cmath>

namespace
{
/** printf's "%.Nf" of the value, always with a '.' whatever the locale. */
juce::String fixed (double value, int decimals)
{
    char buffer[400]; // room for the widest double in fixed notation
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::fixed, decimals);
    return juce::String (buffer, (size_t) (result.ptr - buffer));
}

/** The text's leading number, NaN taken as no number: a parameter cannot limit NaN to its range. */
float numberIn (const juce::String& text)
{
    const auto value = leadingNumber (text);
    return std::isnan (value) ? 0.0f : value;
}
} // namespace

juce::String timeToText (float milliseconds, int)
{
    return fixed ((double) milliseconds, 1) + " ms";
}

float timeFromText (const juce::String& text)
{
    return numberIn (text);
}

juce::String outputGainToText (float decibels, int)
{
    return fixed ((double) decibels, 1) + " dB";
}

float outputGainFromText (const juce::String& text)
{
    return numberIn (text);
}

juce::String rangeToText (float decibels, int)
{
    return "-" + fixed ((double) decibels, 1) + " dB";
}

float rangeFromText (const juce::String& text)
{
    return std::abs (numberIn (text));
}

juce::String frequencyToText (float hertz, int)
{
    return fixed ((double) hertz, 1) + " Hz";
}

float frequencyFromText (const juce::String& text)
{
    return numberIn (text);
}

juce::String mixToText (float proportion, int)
{
    const float percent = proportion * 100.0f;
    return fixed ((double) percent, 0) + "%";
}

float mixFromText (const juce::String& text)
{
    return numberIn (text) / 100.0f;
}
