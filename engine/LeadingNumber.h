#pragma once

#include <juce_core/juce_core.h>

/*
    The decimal number a text starts with, as a float.

    Reads exactly as juce::String::getFloatValue does (JUCE 7.0.5), with the same result bit for
    bit wherever the framework's reading is well defined: leading white space as the framework
    finds it, an optional sign, digits with at most one decimal point, an optional exponent,
    anything after the number ignored; no number reads as 0, the words "nan" and "inf" (any case,
    after the sign) as NaN and infinity. Its quirks are kept too: only the first 18 significant
    digits count, an exponent beyond 309 reads as infinity and one below -308 as zero whatever
    the digits, "-0" reads as +0.

    Where the framework's reading overflows an int (an exponent whose digits exceed 2147483647)
    the exponent is taken at its full size, so the text reads as the infinity or zero that rule
    gives. A double beyond the float range becomes the largest float or infinity, whichever round
    to nearest gives, rather than going through a conversion the language leaves undefined.
*/
float leadingNumber (const juce::String& text);
