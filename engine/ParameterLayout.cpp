/*
 * Builds the processor's parameter layout: seven float parameters, each given a range, a default
 * and a pair of text conversions from ParameterText, five on/off switches and one int with two
 * steps. The gain, range and crossover floats use skewed ranges so that a chosen value sits at the
 * middle of the normalised control; the time and mix ranges stay linear.
 */
#include "engine/FerrinAudioProcessor.h"
#include "engine/ParameterIds.h"
#include "engine/ParameterText.h"

namespace
{
using Attributes = juce::AudioParameterFloatAttributes;

// setSkewForCentre makes the centre map to a normalised 0.5; for the crossovers, 10 to 20000 Hz
// with centre 500, 500 Hz lands at the middle of the control.
juce::NormalisableRange<float> skewedRange (float start, float end, float centre)
{
    juce::NormalisableRange<float> range (start, end);
    range.setSkewForCentre (centre);
    return range;
}

Attributes textConversions (std::function<juce::String (float, int)> toText,
                            std::function<float (const juce::String&)> fromText)
{
    // Each float parameter gets the generic category and both conversions together, so the host's
    // display and typed entry use the same unit.
    return Attributes().withCategory (juce::AudioProcessorParameter::genericParameter)
                       .withStringFromValueFunction (std::move (toText))
                       .withValueFromStringFunction (std::move (fromText));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout FerrinAudioProcessor::createParameterLayout()
{
    using namespace ParameterIds;
    using Float = juce::AudioParameterFloat;
    using Bool = juce::AudioParameterBool;
    using Int = juce::AudioParameterInt;

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    const auto timeText = textConversions (timeToText, timeFromText);
    const juce::NormalisableRange<float> timeRange (0.0f, 500.0f);
    const auto crossoverRange = skewedRange (10.0f, 20000.0f, 500.0f);

    layout.add (std::make_unique<Float> (attack, "Attack", timeRange, 0.0f, timeText));
    layout.add (std::make_unique<Float> (release, "Release", timeRange, 30.0f, timeText));
    layout.add (std::make_unique<Float> (gain, "Output Gain", skewedRange (-70.0f, 0.0f, -12.0f), 0.0f,
                                         textConversions (outputGainToText, outputGainFromText)));
    layout.add (std::make_unique<Float> (range, "Range", skewedRange (0.0f, 100.0f, 36.0f), 99.0f,
                                         textConversions (rangeToText, rangeFromText)));
    layout.add (std::make_unique<Bool> (hardKnee, "Hard knee", false));
    layout.add (std::make_unique<Bool> (multiband, "Multiband", false));

    const auto frequencyText = textConversions (frequencyToText, frequencyFromText);
    layout.add (std::make_unique<Float> (crossoverLow, "First crossover", crossoverRange, 500.0f, frequencyText));
    layout.add (std::make_unique<Float> (crossoverHigh, "Second crossover", crossoverRange, 5000.0f, frequencyText));
    layout.add (std::make_unique<Bool> (crossoverLock, "Crossover lock", false));
    layout.add (std::make_unique<Bool> (dcOffsetPre, "DC Blocker (Pre)", false));
    layout.add (std::make_unique<Bool> (dcOffsetPost, "DC Blocker (Post)", false));
    // Qualified so that the namespace's ID is used even if another name limiter is in scope here;
    // its range is 0 to 1 with 1 as the default.
    layout.add (std::make_unique<Int> (ParameterIds::limiter, "Limiting mode", 0, 1, 1));
    layout.add (std::make_unique<Float> (mix, "Mix", juce::NormalisableRange<float> (0.0f, 1.0f), 1.0f,
                                         textConversions (mixToText, mixFromText)));

    return layout;
}
