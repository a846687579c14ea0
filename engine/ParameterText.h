#pragma once

#include <juce_core/juce_core.h>

/*
    Text conversions of the float parameters, as hosts and the editor show and accept them.

    Value to text receives the plain value and formats it with printf's fixed-point rules,
    independent of the process locale. The maximum length is ignored: the text is returned whole.

    Text to value reads the text's leading decimal number as getFloatValue reads it (see
    LeadingNumber.h: leading white space skipped, anything after the number such as a unit
    ignored, no number at all reads as 0). The parameter limits the result to its range.
    A leading "nan" counts as no number, so it reads as 0 too; an infinity ("inf", "-inf dB",
    "1e999") is kept, and the parameter limits it to the end of its range.
*/

juce::String timeToText (float milliseconds, int maximumLength);
float timeFromText (const juce::String& text);

juce::String outputGainToText (float decibels, int maximumLength);
float outputGainFromText (const juce::String& text);

/** Range is shown as the floor it sets: a minus sign is always written before the number. */
juce::String rangeToText (float decibels, int maximumLength);
float rangeFromText (const juce::String& text);

juce::String frequencyToText (float hertz, int maximumLength);
float frequencyFromText (const juce::String& text);

/** Mix is shown in percent of the wet proportion: 1 shows as 100%. */
juce::String mixToText (float proportion, int maximumLength);
float mixFromText (const juce::String& text);
