/*
 * Implements the LED's level handling and drawing: setLevel clamps each value into 0..1, lets a
 * fall glide and a rise jump, and repaints only when the stored level moves; paint shows the level
 * as the opacity of an inner disc.
 */
#include "editor/LEDComponent.h"

LEDComponent::LEDComponent()
{
    setSize (24, 24);
}

LEDComponent::~LEDComponent() = default;

void LEDComponent::setLevel (float newLevel)
{
    // Written so that NaN fails both tests and ends up as 0.
    const auto clamped = newLevel > 1.0f ? 1.0f : (newLevel >= 0.0f ? newLevel : 0.0f);
    // Example: from a stored 1, a new 0 gives 0.8, then 0.64; from 0.2, a new 0.9 is stored at
    // once.
    const auto next = level > clamped ? level + (clamped - level) * 0.2f : clamped;

    if (next != level)
    {
        level = next;
        repaint();
    }
}

void LEDComponent::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    g.setColour (juce::Colour (0xFF343434));
    g.fillEllipse (0.0f, 0.0f, width, height);

    g.setColour (juce::Colour (0xFFBB4646).withAlpha (level));
    // Inset 3 pixels on every side; the jmax keeps the size at 0 for a component under 6 pixels.
    g.fillEllipse (3.0f, 3.0f, juce::jmax (width - 6.0f, 0.0f), juce::jmax (height - 6.0f, 0.0f));
}

juce::Component* createLEDComponent (const vf::gui::FactoryParams&)
{
    return new LEDComponent();
}
