#include "editor/MeterComponent.h"

#include <cmath>

namespace
{
/** Falling values move a fifth of the way towards the new one, rising ones jump to it. */
float smoothTowards (float stored, float incoming) noexcept
{
    return stored > incoming ? stored + (incoming - stored) * 0.2f : incoming;
}

/** A bar from the bottom up to the gain's height; nothing for a gain of 0 or less. */
void fillBar (juce::Graphics& g, float gain, float width, float height, juce::Colour colour)
{
    if (! (gain > 0.0f))
        return;

    const auto proportion = MeterComponent::proportionOfGain (gain);
    g.setColour (colour);
    g.fillRect (juce::Rectangle<float> (0.0f, (1.0f - proportion) * height, width, proportion * height));
}
} // namespace

MeterComponent::MeterComponent() = default;

MeterComponent::~MeterComponent() = default;

void MeterComponent::resized() {}

float MeterComponent::proportionOfGain (float gain)
{
    static const auto scale = []
    {
        juce::NormalisableRange<float> range (-100.0f, 0.0f);
        range.setSkewForCentre (-12.0f);
        return range;
    }();

    // Kept within the range: the range's own clamp asserts on a level above full scale.
    const auto decibels = gain > 0.0f ? juce::jlimit (-100.0f, 0.0f, 20.0f * std::log10 (gain)) : -100.0f;
    return scale.convertTo0to1 (decibels);
}

void MeterComponent::setValues (float a, float b, float newThreshold)
{
    if (const auto next = smoothTowards (valueA, a); next != valueA)
    {
        valueA = next;
        repaint();
    }

    if (const auto next = smoothTowards (valueB, b); next != valueB)
    {
        valueB = next;
        repaint();
    }

    if (newThreshold != threshold)
    {
        threshold = newThreshold;
        repaint();
    }
}

void MeterComponent::paint (juce::Graphics& g)
{
    // Kept at most full scale, so a glide down after an overshoot starts from the top.
    valueA = juce::jmin (valueA, 1.0f);
    valueB = juce::jmin (valueB, 1.0f);

    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    g.fillAll (juce::Colour (0xFF343434));
    fillBar (g, valueB, width, height, juce::Colour (0xFF453434));
    fillBar (g, valueA, width, height, juce::Colour (0xFFBB4646));

    if (threshold > 0.0f)
    {
        const auto proportion = proportionOfGain (threshold);
        g.setColour (juce::Colour (0xFFDB5353));
        g.fillRect (0, (int) ((1.0f - proportion) * height), getWidth(), 1);
    }
}

juce::Component* createMeterComponent (const vf::gui::FactoryParams&)
{
    return new MeterComponent();
}
