#include "engine/ParameterText.h"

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
} // namespace

juce::String timeToText (float milliseconds, int)
{
    return fixed ((double) milliseconds, 1) + " ms";
}

float timeFromText (const juce::String& text)
{
    return text.getFloatValue();
}

juce::String outputGainToText (float decibels, int)
{
    return fixed ((double) decibels, 1) + " dB";
}

float outputGainFromText (const juce::String& text)
{
    return text.getFloatValue();
}

juce::String rangeToText (float decibels, int)
{
    return "-" + fixed ((double) decibels, 1) + " dB";
}

float rangeFromText (const juce::String& text)
{
    return std::abs (text.getFloatValue());
}

juce::String frequencyToText (float hertz, int)
{
    return fixed ((double) hertz, 1) + " Hz";
}

float frequencyFromText (const juce::String& text)
{
    return text.getFloatValue();
}

juce::String mixToText (float proportion, int)
{
    const float percent = proportion * 100.0f;
    return fixed ((double) percent, 0) + "%";
}

float mixFromText (const juce::String& text)
{
    return text.getFloatValue() / 100.0f;
}
