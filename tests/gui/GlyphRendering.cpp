/*
 * Renders text into a fresh transparent image and reads its alpha channel, so tests can tell
 * whether a glyph drew anything and whether two drawings differ.
 */
#include "GlyphRendering.h"

juce::Image drawGlyphs (const juce::Font& font, const juce::String& text, int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());

    {
        // The Graphics lives in its own block, so it no longer refers to the image when the image
        // is returned.
        juce::Graphics g (image);
        g.setFont (font);
        g.setColour (juce::Colours::white);
        g.drawText (text, 0, 0, width, height, juce::Justification::centred, false);
    }

    return image;
}

int countInkedPixels (const juce::Image& image)
{
    int inked = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                ++inked;

    return inked;
}

bool sameAlpha (const juce::Image& a, const juce::Image& b)
{
    // Images of different bounds count as different before any pixel is read.
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y).getAlpha() != b.getPixelAt (x, y).getAlpha())
                return false;

    return true;
}
