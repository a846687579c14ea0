#include "engine/FerrinAudioProcessor.h"
#include "engine/ParameterIds.h"
#include "engine/StateBlobReader.h"

#include <cmath>

const std::array<const char*, FerrinAudioProcessor::numRawValues> FerrinAudioProcessor::rawValueIds {
    ParameterIds::attack,        ParameterIds::release,      ParameterIds::gain,
    ParameterIds::range,         ParameterIds::hardKnee,     ParameterIds::multiband,
    ParameterIds::crossoverLow,  ParameterIds::crossoverHigh, ParameterIds::dcOffsetPre,
    ParameterIds::dcOffsetPost,  ParameterIds::limiter,      ParameterIds::mix
};

namespace
{
const juce::Identifier parameterValueProperty ("value");

/** A stored value that is not a number would reach the parameter as NaN; without it the
    parameter takes its default, as for a node that carries no value at all. The value-tree
    state takes a parameter's value from every child that names it by "id", whatever the
    child's type, so every child is looked at. */
void dropValuesThatAreNotNumbers (juce::ValueTree& tree)
{
    for (auto child : tree)
        if (child.hasProperty (parameterValueProperty) && std::isnan ((double) child.getProperty (parameterValueProperty)))
            child.removeProperty (parameterValueProperty, nullptr);
}
} // namespace

FerrinAudioProcessor::FerrinAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "Parameters", createParameterLayout()),
      filterLock (apvts, ParameterIds::crossoverLock, ParameterIds::crossoverLow, ParameterIds::crossoverHigh),
      presets (apvts)
{
    for (auto& level : meterLevels)
        level.store (0.0f);

    for (size_t i = 0; i < rawValueIds.size(); ++i)
        rawValues[i] = apvts.getRawParameterValue (rawValueIds[i]);

    addFactoryPresets();
}

FerrinAudioProcessor::~FerrinAudioProcessor() = default;

//==============================================================================
const juce::String FerrinAudioProcessor::getName() const { return JucePlugin_Name; }

double FerrinAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool FerrinAudioProcessor::acceptsMidi() const { return false; }
bool FerrinAudioProcessor::producesMidi() const { return false; }
bool FerrinAudioProcessor::isMidiEffect() const { return false; }

int FerrinAudioProcessor::getNumPrograms() { return 1; }
int FerrinAudioProcessor::getCurrentProgram() { return 0; }
void FerrinAudioProcessor::setCurrentProgram (int) {}
const juce::String FerrinAudioProcessor::getProgramName (int) { return {}; }
void FerrinAudioProcessor::changeProgramName (int, const juce::String&) {}

bool FerrinAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

//==============================================================================
void FerrinAudioProcessor::prepareToPlay (double, int) {}

void FerrinAudioProcessor::releaseResources() {}

void FerrinAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

void FerrinAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    for (auto channel = getMainBusNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    for (auto& level : meterLevels)
        level.store (0.0f);
}

//==============================================================================
juce::AudioProcessorEditor* FerrinAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool FerrinAudioProcessor::hasEditor() const { return true; }

//==============================================================================
void FerrinAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // copyState writes the parameters' present values into the tree under the value-tree
    // state's lock before copying it, so a change made just now is saved too.
    const auto state = apvts.copyState();
    juce::MemoryOutputStream stream (destData, true);
    state.writeToStream (stream);
}

void FerrinAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    auto tree = StateBlobReader::read (data, (size_t) sizeInBytes);

    if (! tree.isValid())
        return;

    dropValuesThatAreNotNumbers (tree);
    apvts.replaceState (tree);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new FerrinAudioProcessor();
}
