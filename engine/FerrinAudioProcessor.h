#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/FilterLock.h"
#include "engine/PresetList.h"

#include <array>
#include <atomic>

/** The Tamsel Compressor processor: parameters, state and the signal chain. */
class FerrinAudioProcessor : public juce::AudioProcessor
{
public:
    /** Indices into rawValues: every parameter except "crossover-lock", in layout order. */
    enum RawValue
    {
        rawAttack,
        rawRelease,
        rawGain,
        rawRange,
        rawHardKnee,
        rawMultiband,
        rawCrossoverLow,
        rawCrossoverHigh,
        rawDcOffsetPre,
        rawDcOffsetPost,
        rawLimiter,
        rawMix,
        numRawValues
    };

    static constexpr int numMeterLevels = 6;

    FerrinAudioProcessor();
    ~FerrinAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;

    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    /** The 13 parameters, in the order hosts see them. */
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** The value-tree state's raw parameter IDs behind rawValues, in RawValue order. */
    static const std::array<const char*, numRawValues> rawValueIds;

    //==============================================================================
    juce::AudioProcessorValueTreeState apvts;

    /** Plain parameter values read by the audio thread (see RawValue). */
    std::array<std::atomic<float>*, numRawValues> rawValues {};

    /** Peak levels before leveling (low, mid, high), then after leveling (low, mid, high). */
    std::array<std::atomic<float>, numMeterLevels> meterLevels;

    /** Moves the two crossovers together while "crossover-lock" is on. */
    FilterLock filterLock;

    /** "Default" and the factory presets, recalled from the editor's preset menu. */
    PresetList presets;

private:
    /** Adds the nine factory presets after "Default"; the constructor's last step. */
    void addFactoryPresets();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FerrinAudioProcessor)
};
