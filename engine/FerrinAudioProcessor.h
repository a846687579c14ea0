#pragma once

#include "engine/BandLeveler.h"
#include "engine/DoublePrecisionSection.h"
#include "engine/FilterLock.h"
#include "engine/FilterStage.h"
#include "engine/Limiter.h"
#include "engine/PresetList.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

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
    static constexpr int numBands = 3;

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

    /** Sets every parameter the state holds to its stored value, the crossovers too: the
        crossover lock stands aside meanwhile and engages afterwards with the restored spacing
        when the restored switch is on, whatever another thread does meanwhile; a crossover
        change that another thread makes meanwhile is followed after the restore. Not on the
        audio thread; may allocate. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    /** The 13 parameters, in the order hosts see them. */
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** The value-tree state's raw parameter IDs behind rawValues, in RawValue order. */
    static const std::array<const char*, numRawValues> rawValueIds;

    /** The largest absolute sample value over every channel and sample of the block (0 when empty). */
    static float peakLevel (const juce::dsp::AudioBlock<float>& block) noexcept;

    /** The highest crossover frequency the filters are given, as a fraction of the sample rate.
        The parameters reach 20 kHz, which lies at or above half of the lower host rates; the
        filters' designs are only stable below half the sample rate, so the cut-offs stop here. */
    static constexpr double maxCrossoverRatio = 0.49;

    //==============================================================================
    juce::AudioProcessorValueTreeState apvts;

    /** Plain parameter values read by the audio thread (see RawValue). */
    std::array<std::atomic<float>*, numRawValues> rawValues {};

    /** Peak levels before leveling (low, mid, high), then after leveling (low, mid, high). */
    std::array<std::atomic<float>, numMeterLevels> meterLevels;

    // The signal chain, then the crossover lock between the crossover filters and the DC
    // blockers, then the presets: members are built in this order and destroyed in reverse.
private:
    using IirDuplicator = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;

    std::array<BandLeveler, numBands> levelers;
    juce::AudioBuffer<float> lowBand, midBand, highBand;
    IirDuplicator lowAllPass;
    DoublePrecisionSection lowAllPassInDouble;  // in its place where float cannot hold its design
    juce::dsp::LinkwitzRileyFilter<float> firstLowPass, firstHighPass, secondLowPass, secondHighPass;

public:
    /** Moves the two crossovers together while "crossover-lock" is on. */
    FilterLock filterLock;

private:
    FilterStage preDcFilter;
    IirDuplicator postDcFilter;
    DoublePrecisionSection postDcFilterInDouble;  // in its place where float cannot hold its design
    Limiter limiter;
    juce::dsp::DryWetMixer<float> dryWetMixer;

public:
    /** "Default" and the factory presets, recalled from the editor's preset menu. */
    PresetList presets;

private:
    //==============================================================================
    void applyLevelerSettings();
    void makeRoomFor (const juce::AudioBuffer<float>& buffer);
    void levelSingleBand (juce::dsp::AudioBlock<float>& block);
    void levelThreeBands (juce::dsp::AudioBlock<float>& block);

    /** After the all-pass is designed anew: runs it in double precision when its float design is
        unstable or tuned away from the design (see SinglePrecisionStability), handing its memory
        over when that changes. */
    void chooseAllPassPrecision() noexcept;
    void applyPostDcFilter (juce::dsp::AudioBlock<float>& block) noexcept;
    void clip (juce::dsp::AudioBlock<float>& block) noexcept;
    void mixAndApplyGain (juce::dsp::AudioBlock<float>& block, bool wetOnly) noexcept;
    float rawValue (RawValue which) const noexcept { return rawValues[(size_t) which]->load(); }

    /** Every parameter that a restored tree stores, with the plain value the value-tree state
        takes from it. */
    std::vector<std::pair<juce::RangedAudioParameter*, float>> storedValues (const juce::ValueTree& tree) const;

    /** Inside a restore, after the value-tree state has set the parameters: sets every stored
        parameter that does not read as its stored value, and records every stored value with
        the crossover lock. */
    void setStoredValues (const std::vector<std::pair<juce::RangedAudioParameter*, float>>& values,
                          const FilterLock::ScopedSuspension& restoring);

    /** After a restore, sets every switch whose normalised value is not exactly the state's 0
        or 1 to that value, telling the host. */
    void settleSwitches();

    /** Adds the nine factory presets after "Default"; the constructor's last step. */
    void addFactoryPresets();

    /** What the last prepareToPlay set up for (0 before the first), so that a block the host
        did not announce can still be handled. */
    double preparedSampleRate = 0.0;
    int preparedBlockSize = 0;
    int preparedChannels = 0;

    /** juce::Decibels::decibelsToGain of the last value asked for, worked out again only when a
        value with other bits arrives: the same bits always give the same gain. */
    struct CachedGain
    {
        float operator() (float decibels) noexcept;

        std::uint32_t decibelBits = 0xffffffff; // a NaN: no value has been asked for yet
        float gain = 0.0f;
    };

    CachedGain floorGain, outputGain;

    /** The frequency and sample rate the low band's all-pass was last designed for. */
    float allPassFrequency = 0.0f;
    double allPassSampleRate = 0.0;

    /** Whether the all-pass and the post DC blocker run in double precision: a filter whose float
        coefficients put its poles too close to the unit circle (a low cut-off at a high sample
        rate) would drift or ring up without bound in single precision, and one whose float
        coefficients put them noticeably elsewhere than its design would not be that filter. */
    bool lowAllPassUsesDouble = false;
    bool postDcFilterUsesDouble = false;

    /** Follows the mixer's wet gain ramp, which the mixer keeps to itself: told the same mix
        and the same block lengths, it is ramping exactly when the mixer's is. While it rests
        at a mix of 1 the mixer would only add zeros, and the chain mixes without it. */
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> wetGainRamp { 1.0f };

    /** The dry input while the chain mixes without the mixer, sized like the mixer's own. */
    juce::AudioBuffer<float> dryCopy;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FerrinAudioProcessor)
};
