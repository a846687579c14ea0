/*
 * Builds the plug-in's style on the library's: the arc inset, both fonts and six colours are set
 * once in the constructor. One process-wide instance is made lazily by getInstance, and its
 * pointer is cleared only when that same object is destroyed.
 */
#include "editor/LookAndFeel.h"

LookAndFeel* LookAndFeel::instance = nullptr;

LookAndFeel::LookAndFeel()
{
    // The arc's outer edge lies on the disc's edge.
    rotaryArcInset = 0.0f;

    // toggleFont is a copy of this font, so both start as Roboto 14 Regular.
    defaultFont = juce::Font ("Roboto", 14.0f, juce::Font::plain).withTypefaceStyle ("Regular");
    toggleFont = defaultFont;

    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x77000000));
    setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xFF343434));
    setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xFFBB4646));
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF343434));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xFF373737));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xFF272727));
}

LookAndFeel::~LookAndFeel()
{
    // Another instance going away leaves the process-wide one in place.
    if (instance == this)
        instance = nullptr;
}

LookAndFeel* LookAndFeel::getInstance()
{
    if (instance == nullptr)
    {
        makeDesktopBeforeLookAndFeel();
        // Nothing here deletes it; because the destructor resets the pointer, a call after that
        // deletion makes a fresh instance.
        instance = new LookAndFeel();
    }

    return instance;
}
