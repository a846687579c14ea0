#include "gui/LookAndFeel.h"

namespace vf::gui
{
namespace
{
/** The colour in which the block toggle draws, named "BlockToggle::toggleColor". */
constexpr int blockToggleColourId = 0x1001;
} // namespace

LookAndFeel* LookAndFeel::defaultInstance = nullptr;

LookAndFeel::LookAndFeel()
{
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x77000000));
    setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xFF677D82));
    setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xFFB2BDC0));
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF343434));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xFF373737));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xFF272727));
    setColour (juce::ToggleButton::tickDisabledColourId, juce::Colour (0xFF343434));
    setColour (juce::ToggleButton::tickColourId, juce::Colour (0xFFBB4646));
    setColour (blockToggleColourId, juce::Colour (0xFFF95A4C));
}

LookAndFeel::~LookAndFeel()
{
    // Any instance clears the pointer, derived styles included; getDefault makes a new one.
    defaultInstance = nullptr;

    if (initialised)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

LookAndFeel* LookAndFeel::getDefault()
{
    if (defaultInstance == nullptr)
        defaultInstance = new LookAndFeel();

    return defaultInstance;
}

bool LookAndFeel::isInitialised() const
{
    return initialised;
}

void LookAndFeel::ensureInitialised()
{
    if (! initialised)
    {
        juce::LookAndFeel::setDefaultLookAndFeel (this);
        initialised = true;
    }
}
} // namespace vf::gui
