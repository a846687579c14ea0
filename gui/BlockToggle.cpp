/*
 * Stores BlockToggle's icon, font and text, repainting after each change, and paints the button
 * from them. paintButton reads the toggle state and the inherited toggleColor. When the button is
 * on it fills a darkened background. It then draws the top stripe and lays the icon and the text
 * side by side in one centred area.
 */
#include "gui/BlockToggle.h"

#include "gui/FontaudioIconNames.h"

#include <cmath>

namespace vf::gui
{
BlockToggle::BlockToggle() = default;

BlockToggle::~BlockToggle()
{
    text = {};
    font = {};
    icon = {};
}

void BlockToggle::setText (juce::StringRef newText)
{
    text = newText;
    repaint();
}

void BlockToggle::setFont (juce::Font newFont)
{
    font = newFont;
    repaint();
}

void BlockToggle::setIcon (juce::StringRef iconName)
{
    // An empty name clears the icon without looking anything up in the name table.
    icon = iconName.isEmpty() ? juce::String() : buildFontaudioNameTable (iconName);
    repaint();
}

void BlockToggle::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto colour = findColour (toggleColor, true);
    const auto on = getToggleState();

    if (on)
    {
        // Half the brightness: each channel times 0.5, truncated.
        g.fillAll (juce::Colour ((juce::uint8) (colour.getRed() / 2),
                                 (juce::uint8) (colour.getGreen() / 2),
                                 (juce::uint8) (colour.getBlue() / 2),
                                 (juce::uint8) 0x77));
    }

    // The highlighted flag changes only the off state's alpha; when on, only pressing fades the
    // colour.
    if (on)
        g.setColour (colour.withAlpha (shouldDrawButtonAsDown ? 0.65f : 1.0f));
    else
        g.setColour (colour.withSaturation (0.0f)
                           .withAlpha (shouldDrawButtonAsDown ? 0.5f : (shouldDrawButtonAsHighlighted ? 0.65f : 0.25f)));

    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, (float) getWidth(), 1.0f));

    const auto glyphFont = iconFont->getFont (16.0f);

    const auto iconWidth = icon.isNotEmpty() ? (int) std::ceil (glyphFont.getStringWidthFloat (icon)) : 0;
    const auto textWidth = text.isNotEmpty() ? (int) std::ceil (font.getStringWidthFloat (text)) : 0;
    // Example: an icon 16 wide and text 40 wide with the 6-pixel gap give a total of 62. On a
    // 100-wide button the area starts at x = round(38 × 0.5) = 19.
    const auto total = iconWidth + textWidth + (icon.isNotEmpty() && text.isNotEmpty() ? 6 : 0);

    const juce::Rectangle<int> area (juce::roundToInt ((float) (getWidth() - total) * 0.5f), 0, total, getHeight());

    if (icon.isNotEmpty())
    {
        g.setFont (glyphFont);
        // The icon is left-aligned and the text right-aligned in the same area, so the two meet
        // across the gap.
        g.drawText (icon, area, juce::Justification::centredLeft, true);
    }

    if (text.isNotEmpty())
    {
        g.setFont (font);
        g.drawText (text, area, juce::Justification::centredRight, true);
    }
}
} // namespace vf::gui
