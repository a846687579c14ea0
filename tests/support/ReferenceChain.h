#pragma once

#include "engine/DoublePrecisionSection.h"
#include "engine/FerrinAudioProcessor.h"
#include "engine/FilterStage.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

/**
    The processor's signal chain written the plain way, as it stood before the chain was made to
    run its filters side by side: every stage goes over the whole block in turn, one channel
    after the other, through the framework's own block processing (or, for a filter that float
    cannot run as designed, through its double-precision stand-in, sample by sample). It holds
    its own copies of the same kinds of members (the band leveler and the limiter as they were
    then, the crossover filters, the all-pass and the DC blockers, the mixer) and is prepared and
    fed the way the processor is, so that the processor's output and meters can be compared with
    it sample by sample, for exact equality.

    Test-only; single-threaded; allocates freely.
*/
class ReferenceChain
{
public:
    /** Plain parameter values, indexed by FerrinAudioProcessor::RawValue, as the processor
        reads them through its rawValues. */
    using Values = std::array<float, FerrinAudioProcessor::numRawValues>;

    /** As FerrinAudioProcessor::prepareToPlay with the given number of output channels. */
    void prepare (double sampleRate, int samplesPerBlock, int numChannels);

    /** As FerrinAudioProcessor::processBlock on a buffer of the prepared channel count. */
    void process (juce::AudioBuffer<float>& buffer, const Values& values);

    /** The six meter values, as the processor's meterLevels. */
    std::array<float, FerrinAudioProcessor::numMeterLevels> meters {};

    /** True once any filter has run in double precision: until then this is the chain of float
        filters exactly as it stood before any of them could. */
    bool hasUsedDoublePrecision() const noexcept { return usedDoublePrecision; }

    //==============================================================================
    /** The band leveler as it was: one sample position at a time, a ramp's step divided out
        whenever a new peak arrives, branches as the algorithm reads. */
    class Leveler
    {
    public:
        void prepare (const juce::dsp::ProcessSpec& processSpec);
        void setAttack (double seconds);
        void setRelease (double seconds);
        void setFloorGain (float linearGain)     { floorGain = linearGain; }
        void setKneeOn (bool shouldApplyKnee)    { kneeOn = shouldApplyKnee; }
        void update();
        void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    private:
        void aimRampAt (float peak) noexcept;

        float target = 0.0f;
        float current = 0.0f;
        float step = 0.0f;
        int countdown = 0;
        int attackSamples = 0;
        int releaseSamples = 0;
        double sampleRate = 0.0;
        double attackSec = 0.0;
        double releaseSec = 0.0;
        float floorGain = 0.0f;
        bool kneeOn = true;
    };

    /** The limiter as it was: each compressor stage over the whole block, then the make-up gain
        and the final clip. */
    class Limiter
    {
    public:
        void prepare (const juce::dsp::ProcessSpec& processSpec);
        void reset();
        void setThreshold (float decibels);
        void setAttack (float milliseconds);
        void setRelease (float milliseconds);
        void update();
        void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    private:
        juce::dsp::Compressor<float> firstStage;
        juce::dsp::Compressor<float> secondStage;
        juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> outputVolume;
        double sampleRate = 44100.0;
        float thresholdDb = -10.0f;
        float attackMs = 2.0f;
        float releaseMs = 100.0f;
    };

private:
    using IirDuplicator = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;

    void makeRoomFor (const juce::AudioBuffer<float>& buffer);
    void levelSingleBand (juce::dsp::AudioBlock<float>& block);
    void levelThreeBands (juce::dsp::AudioBlock<float>& block, const Values& values);

    /** The pre DC blocker's block processing as it was: channel after channel, sample after
        sample, through the stage's processSample. */
    void runPreDcFilter (juce::dsp::AudioBlock<float>& block);

    /** A section in double precision over the block, channel after channel, sample by sample. */
    void runInDouble (DoublePrecisionSection& section, juce::dsp::AudioBlock<float>& block);

    std::array<Leveler, 3> levelers;
    juce::AudioBuffer<float> lowBand, midBand, highBand;
    IirDuplicator lowAllPass;
    DoublePrecisionSection lowAllPassInDouble;
    bool lowAllPassUsesDouble = false;
    juce::dsp::LinkwitzRileyFilter<float> firstLowPass, firstHighPass, secondLowPass, secondHighPass;
    FilterStage preDcFilter;
    IirDuplicator postDcFilter;
    DoublePrecisionSection postDcFilterInDouble;
    bool postDcFilterUsesDouble = false;
    Limiter limiter;
    juce::dsp::DryWetMixer<float> dryWetMixer;

    double preparedSampleRate = 0.0;
    int preparedBlockSize = 0;
    int preparedChannels = 0;
    bool usedDoublePrecision = false;
};
