#pragma once

#include <juce_graphics/juce_graphics.h>

/** Draws the text in white, centred, into a transparent image of the given size. */
juce::Image drawGlyphs (const juce::Font& font, const juce::String& text, int width, int height);

/** The number of pixels with any ink (alpha above 0). */
int countInkedPixels (const juce::Image& image);

/** Whether two images of one size have the same alpha in every pixel. */
bool sameAlpha (const juce::Image& a, const juce::Image& b);
