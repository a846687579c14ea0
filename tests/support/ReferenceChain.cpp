/*
 * Runs a plain, stage-by-stage copy of the plug-in's signal chain so tests can compare the
 * processor's output and meters with it. Each call to process works on one block in place, in this
 * order: set up the band levelers, push the dry signal into the mixer, then the optional pre DC
 * blocker, single-band or three-band leveling, the optional post DC blocker, the limiter or a hard
 * clip, the dry/wet mix and the output gain. prepare must run first, because it stores the sample
 * rate, channel count and block size that process and makeRoomFor rely on. Any filter that float
 * cannot run as designed goes through a double-precision section instead, and usedDoublePrecision
 * records that this happened.
 */
#include "tests/support/ReferenceChain.h"

#include "engine/SinglePrecisionStability.h"

#include <cmath>
#include <limits>

//==============================================================================
void ReferenceChain::prepare (double sampleRate, int samplesPerBlock, int numChannels)
{
    // A negative block size is clamped to 0 before the unsigned cast, so the spec never gets a
    // wrapped, huge size.
    const juce::dsp::ProcessSpec spec { sampleRate,
                                        (juce::uint32) juce::jmax (0, samplesPerBlock),
                                        (juce::uint32) numChannels };

    // All three levelers are prepared, although single-band mode uses only the first, so that
    // switching to three bands finds each one already set to this sample rate.
    for (auto& leveler : levelers)
        leveler.prepare (spec);

    lowAllPass.prepare (spec);
    lowAllPassInDouble.prepare (spec);

    for (auto* crossover : { &firstLowPass, &firstHighPass, &secondLowPass, &secondHighPass })
        crossover->prepare (spec);

    // A ninth-order Butterworth high-pass at 10 Hz; applyPendingDesign puts the design into effect
    // before the first block.
    preDcFilter.setType (FilterStage::butterworthHighPass);
    preDcFilter.setSampleRate (sampleRate);
    preDcFilter.setFrequency (10.0f);
    preDcFilter.setOrder (9);
    preDcFilter.applyPendingDesign();

    // The limiter's settings are fixed here; process only decides whether it runs.
    limiter.prepare (spec);
    limiter.setThreshold (0.0f);
    limiter.setAttack (10.0f);
    limiter.setRelease (10.0f);

    *postDcFilter.state = juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (sampleRate, 10.0f);
    postDcFilter.prepare (spec);
    postDcFilterInDouble.prepare (spec);
    // The double design is checked against the float coefficients set just above. When
    // canRunInFloat says no, every post DC pass goes through postDcFilterInDouble for as long as
    // this preparation lasts.
    const auto postDcDesign = juce::dsp::IIR::ArrayCoefficients<double>::makeHighPass (sampleRate, 10.0);
    postDcFilterUsesDouble = ! SinglePrecisionStability::canRunInFloat (*postDcFilter.state, postDcDesign);
    postDcFilterInDouble.setCoefficients (postDcDesign);

    // With a wet latency of zero, the dry samples are not delayed, so they line up with the wet
    // samples of the same block.
    dryWetMixer.setMixingRule (juce::dsp::DryWetMixingRule::linear);
    dryWetMixer.setWetLatency (0.0f);
    dryWetMixer.prepare (spec);

    // With avoidReallocating set, levelThreeBands can later resize these buffers to any block size
    // up to this one without allocating again.
    for (auto* band : { &lowBand, &midBand, &highBand })
        band->setSize ((int) spec.numChannels, (int) spec.maximumBlockSize, false, false, true);

    // These values are kept for the assert in process and for makeRoomFor.
    preparedSampleRate = sampleRate;
    preparedBlockSize = (int) spec.maximumBlockSize;
    preparedChannels = (int) spec.numChannels;
}

// Only the mixer is prepared again, and only when the block grows. For example, after preparing
// for 512, a 1024-sample block prepares it for 1024, and later 256-sample blocks leave it at 1024.
// The band buffers are resized on every three-band call.
void ReferenceChain::makeRoomFor (const juce::AudioBuffer<float>& buffer)
{
    if (buffer.getNumSamples() > preparedBlockSize)
    {
        preparedBlockSize = buffer.getNumSamples();
        dryWetMixer.prepare ({ preparedSampleRate, (juce::uint32) preparedBlockSize, (juce::uint32) preparedChannels });
    }
}

void ReferenceChain::process (juce::AudioBuffer<float>& buffer, const Values& values)
{
    // The buffer must have the channel count given to prepare, and prepare must have run.
    jassert (buffer.getNumChannels() == preparedChannels && preparedSampleRate > 0.0);

    juce::ScopedNoDenormals noDenormals;

    const auto value = [&values] (FerrinAudioProcessor::RawValue which) { return values[(size_t) which]; };

    // Attack and release arrive in milliseconds. The floor is the range taken as a cut: a range of
    // 20 gives -20 dB, which is a gain of 0.1.
    const auto attackSeconds = value (FerrinAudioProcessor::rawAttack) / 1000.0;
    const auto releaseSeconds = value (FerrinAudioProcessor::rawRelease) / 1000.0;
    const auto floorGain = juce::Decibels::decibelsToGain (-value (FerrinAudioProcessor::rawRange));
    const auto softKnee = (int) value (FerrinAudioProcessor::rawHardKnee) == 0;

    // The levelers are set before the empty-block return, so parameter changes reach them even in
    // a block with no samples. setAttack and setRelease only recompute when the value actually
    // changes.
    for (auto& leveler : levelers)
    {
        leveler.setAttack (attackSeconds);
        leveler.setRelease (releaseSeconds);
        leveler.setFloorGain (floorGain);
        leveler.setKneeOn (softKnee);
    }

    // For an empty buffer the meters read zero and nothing else runs, including the mixer's dry
    // push.
    if (buffer.getNumSamples() == 0)
    {
        meters.fill (0.0f);
        return;
    }

    makeRoomFor (buffer);

    auto block = juce::dsp::AudioBlock<float> (buffer);

    // The dry samples are pushed before any stage changes the block, so the mix blends the
    // untouched input with the processed signal.
    dryWetMixer.pushDrySamples (block);

    // Switch values are truncated to int; any value other than zero means on.
    if ((int) value (FerrinAudioProcessor::rawDcOffsetPre) != 0)
        runPreDcFilter (block);

    if ((int) value (FerrinAudioProcessor::rawMultiband) == 0)
        levelSingleBand (block);
    else
        levelThreeBands (block, values);

    if ((int) value (FerrinAudioProcessor::rawDcOffsetPost) != 0)
    {
        if (postDcFilterUsesDouble)
            runInDouble (postDcFilterInDouble, block);
        else
            postDcFilter.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    // Mode 0 runs the limiter, mode 1 clips each sample hard to [-1, 1], and any other value
    // passes the block through unchanged.
    switch ((int) value (FerrinAudioProcessor::rawLimiter))
    {
        case 0:
            limiter.process (juce::dsp::ProcessContextReplacing<float> (block));
            break;

        case 1:
            for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
            {
                auto* samples = block.getChannelPointer (channel);

                for (size_t i = 0; i < block.getNumSamples(); ++i)
                {
                    if (samples[i] < -1.0f)
                        samples[i] = -1.0f;
                    else if (samples[i] > 1.0f)
                        samples[i] = 1.0f;
                }
            }
            break;

        default:
            break;
    }

    // The mix value is clamped to [0, 1] before it is used.
    dryWetMixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, value (FerrinAudioProcessor::rawMix)));
    dryWetMixer.mixWetSamples (block);

    // The output gain comes after the mix, so it scales both dry and wet signal. For example, -6
    // dB multiplies by about 0.501.
    block.multiplyBy (juce::Decibels::decibelsToGain (value (FerrinAudioProcessor::rawGain)));
}

// Sets the flag for good, then feeds each sample through the section with its channel index, so
// the section keeps separate state per channel.
void ReferenceChain::runInDouble (DoublePrecisionSection& section, juce::dsp::AudioBlock<float>& block)
{
    usedDoublePrecision = true;

    for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
    {
        auto* samples = block.getChannelPointer (channel);

        for (size_t i = 0; i < block.getNumSamples(); ++i)
            samples[i] = section.processSample (channel, samples[i]);
    }
}

// For each index in the first entry of getFilters, asks whether that filter runs in double. The
// flag is set before processing and stays true once set.
void ReferenceChain::runPreDcFilter (juce::dsp::AudioBlock<float>& block)
{
    for (size_t i = 0; i < preDcFilter.getFilters()[0].size(); ++i)
        usedDoublePrecision = usedDoublePrecision || preDcFilter.runsInDoublePrecision (i);

    for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
    {
        auto* samples = block.getChannelPointer (channel);

        for (size_t i = 0; i < block.getNumSamples(); ++i)
            samples[i] = preDcFilter.processSample ((int) channel, samples[i]);
    }
}

// The three "before" meters all get the whole block's peak and the three "after" meters the peak
// after leveling. Only the first leveler runs.
void ReferenceChain::levelSingleBand (juce::dsp::AudioBlock<float>& block)
{
    const auto before = FerrinAudioProcessor::peakLevel (block);

    for (size_t i = 0; i < 3; ++i)
        meters[i] = before;

    levelers[0].process (juce::dsp::ProcessContextReplacing<float> (block));

    const auto after = FerrinAudioProcessor::peakLevel (block);

    for (size_t i = 3; i < 6; ++i)
        meters[i] = after;
}

void ReferenceChain::levelThreeBands (juce::dsp::AudioBlock<float>& block, const Values& values)
{
    const auto numChannels = (int) block.getNumChannels();
    const auto numSamples = (int) block.getNumSamples();

    // The band buffers are reshaped to this block's size, within the memory reserved in prepare.
    for (auto* band : { &lowBand, &midBand, &highBand })
        band->setSize (numChannels, numSamples, false, false, true);

    juce::dsp::AudioBlock<float> low (lowBand), mid (midBand), high (highBand);

    const auto crossoverLow = values[FerrinAudioProcessor::rawCrossoverLow];
    const auto crossoverHigh = values[FerrinAudioProcessor::rawCrossoverHigh];
    const auto limit = (float) (preparedSampleRate * FerrinAudioProcessor::maxCrossoverRatio);
    // first is the lower crossover and second the higher, each capped at the limit. For example,
    // crossovers of 2000 and 500 below the limit give first = 500 and second = 2000. If both are
    // above the limit, they are equal.
    const auto first = juce::jmin (crossoverLow, crossoverHigh, limit);
    const auto second = juce::jmin (juce::jmax (crossoverLow, crossoverHigh), limit);

    using FilterType = juce::dsp::LinkwitzRileyFilterType;
    using NonReplacing = juce::dsp::ProcessContextNonReplacing<float>;
    using Replacing = juce::dsp::ProcessContextReplacing<float>;

    // The low band is the input low-passed at first, then passed through an all-pass at second.
    // This follows the usual three-band Linkwitz-Riley arrangement: it gives the low band the same
    // phase shift as the split at second that the other two bands go through.
    firstLowPass.setType (FilterType::lowpass);
    firstLowPass.setCutoffFrequency (first);
    firstLowPass.process (NonReplacing (block, low));

    // An all-pass whose float design is unstable or tuned away from the design runs in double
    // precision; the one taking over continues from the other's memory.
    *lowAllPass.state = juce::dsp::IIR::ArrayCoefficients<float>::makeAllPass (preparedSampleRate, second);
    const auto allPassDesign = juce::dsp::IIR::ArrayCoefficients<double>::makeAllPass (preparedSampleRate, (double) second);
    const auto allPassInDouble = ! SinglePrecisionStability::canRunInFloat (*lowAllPass.state, allPassDesign);
    lowAllPassInDouble.setCoefficients (allPassDesign);

    if (allPassInDouble && ! lowAllPassUsesDouble)
        lowAllPassInDouble.takeOverFrom (lowAllPass);
    else if (lowAllPassUsesDouble && ! allPassInDouble)
        lowAllPassInDouble.handBackTo (lowAllPass);

    // The flag remembers which filter ran last, so state is handed over once per switch and not on
    // every block.
    lowAllPassUsesDouble = allPassInDouble;

    if (allPassInDouble)
        runInDouble (lowAllPassInDouble, low);
    else
        lowAllPass.process (Replacing (low));

    // This order matters: high is taken from mid before mid is low-passed in place at second.
    firstHighPass.setType (FilterType::highpass);
    firstHighPass.setCutoffFrequency (first);
    firstHighPass.process (NonReplacing (block, mid));

    secondHighPass.setType (FilterType::highpass);
    secondHighPass.setCutoffFrequency (second);
    secondHighPass.process (NonReplacing (mid, high));

    secondLowPass.setType (FilterType::lowpass);
    secondLowPass.setCutoffFrequency (second);
    secondLowPass.process (Replacing (mid));

    std::array<juce::dsp::AudioBlock<float>*, 3> bands { &low, &mid, &high };

    // Meters 0 to 2 hold each band's peak before leveling, and meters 3 to 5 the peak after.
    for (size_t i = 0; i < 3; ++i)
        meters[i] = FerrinAudioProcessor::peakLevel (*bands[i]);

    for (size_t i = 0; i < 3; ++i)
        levelers[i].process (Replacing (*bands[i]));

    for (size_t i = 0; i < 3; ++i)
        meters[3 + i] = FerrinAudioProcessor::peakLevel (*bands[i]);

    // The block is rebuilt as the sum of the three bands, then scaled by -8 dB, which is about
    // 0.398.
    block.clear();

    for (auto* band : bands)
        block.add (*band);

    block.multiplyBy (juce::Decibels::decibelsToGain (-8.0f));
}

//==============================================================================
namespace
{
// Converts seconds to whole samples by truncation. The result is never below 1, so aimRampAt never
// divides by zero. NaN, infinity and values outside int all fail the range test and give 1. For
// example, 48000 Hz times 0.0105 s gives 504, and 0 s gives 1.
int rampLengthInSamples (double sampleRate, double seconds) noexcept
{
    const auto samples = sampleRate * seconds;

    const auto representable = samples > (double) std::numeric_limits<int>::min() - 1.0
                            && samples < (double) std::numeric_limits<int>::max() + 1.0;

    if (! representable)
        return 1;

    return juce::jmax (1, (int) samples);
}
} // namespace

// Ramp lengths are recomputed only when the rate changes. The rate starts at 0, so the first
// prepare with a real rate always recomputes them.
void ReferenceChain::Leveler::prepare (const juce::dsp::ProcessSpec& processSpec)
{
    if (processSpec.sampleRate != sampleRate)
    {
        sampleRate = processSpec.sampleRate;
        update();
    }
}

void ReferenceChain::Leveler::setAttack (double seconds)
{
    if (seconds != attackSec)
    {
        attackSec = seconds;
        update();
    }
}

void ReferenceChain::Leveler::setRelease (double seconds)
{
    if (seconds != releaseSec)
    {
        releaseSec = seconds;
        update();
    }
}

// After the lengths change, the ramp is aimed again from the current level toward the target,
// which restarts the countdown with the new length.
void ReferenceChain::Leveler::update()
{
    attackSamples = rampLengthInSamples (sampleRate, attackSec);
    releaseSamples = rampLengthInSamples (sampleRate, releaseSec);
    aimRampAt (target);
}

// Spreads the distance to the new peak evenly over the attack or release length. For example,
// going from 0.5 to 0.1 with a release of 100 samples gives a step of -0.004 per sample for 100
// samples. When peak equals current, step and countdown stay as they were.
void ReferenceChain::Leveler::aimRampAt (float peak) noexcept
{
    if (current > peak)
    {
        countdown = releaseSamples;
        step = (1.0f / (float) releaseSamples) * (peak - current);
    }
    else if (peak > current)
    {
        countdown = attackSamples;
        step = (1.0f / (float) attackSamples) * (peak - current);
    }
}

// For each sample position, takes the peak across all channels. A new peak aims the ramp again.
// While the countdown runs, the envelope moves by step; after that it jumps straight to the peak.
// Gain is 1/envelope, but 1 for an envelope of 0, an envelope above 1 or an envelope below the
// floor. Inside the knee, the gain blends linearly toward 1: with a floor of 0.1 and an envelope
// of 0.1005, t is 0.25 and the gain is about 3.24. The factor is never below 1, so this stage only
// boosts.
void ReferenceChain::Leveler::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    const auto& inputBlock = context.getInputBlock();
    auto& outputBlock = context.getOutputBlock();

    const auto numChannels = outputBlock.getNumChannels();
    const auto numSamples = outputBlock.getNumSamples();

    for (size_t i = 0; i < numSamples; ++i)
    {
        auto peak = 0.0f;

        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            const auto magnitude = std::abs (inputBlock.getChannelPointer (channel)[i]);

            if (magnitude > peak)
                peak = magnitude;
        }

        if (peak != target)
        {
            aimRampAt (peak);
            target = peak;
        }

        float envelope;

        if (countdown > 0)
        {
            envelope = current + step;
            --countdown;
        }
        else
        {
            envelope = peak;
        }

        current = envelope;

        auto gain = envelope == 0.0f ? 1.0f : 1.0f / envelope;

        if (envelope > 1.0f)
            gain = 1.0f;

        constexpr auto kneeWidth = 0.002f;

        if (kneeOn && floorGain <= envelope && envelope < floorGain + kneeWidth)
        {
            const auto t = juce::jlimit (0.0f, 1.0f, (envelope - floorGain) / ((floorGain + kneeWidth) - floorGain));
            gain = 1.0f + (gain - 1.0f) * t;
        }

        if (floorGain > envelope)
            gain = 1.0f;

        const auto factor = juce::jmax (1.0f, gain);

        for (size_t channel = 0; channel < numChannels; ++channel)
            outputBlock.getChannelPointer (channel)[i] = inputBlock.getChannelPointer (channel)[i] * factor;
    }
}

//==============================================================================
void ReferenceChain::Limiter::prepare (const juce::dsp::ProcessSpec& processSpec)
{
    // reset, which runs after update, snaps the output volume to its target, so no ramp follows
    // prepare. Later setter calls ramp it over 1 ms.
    sampleRate = processSpec.sampleRate;

    firstStage.prepare (processSpec);
    secondStage.prepare (processSpec);

    update();
    reset();
}

void ReferenceChain::Limiter::reset()
{
    firstStage.reset();
    secondStage.reset();
    outputVolume.reset (sampleRate, 0.001);
}

void ReferenceChain::Limiter::setThreshold (float decibels)
{
    thresholdDb = decibels;
    update();
}

void ReferenceChain::Limiter::setAttack (float milliseconds)
{
    attackMs = milliseconds;
    update();
}

void ReferenceChain::Limiter::setRelease (float milliseconds)
{
    releaseMs = milliseconds;
    update();
}

// The first stage compresses 4:1 from 10 dB below the threshold. The second stage, at ratio 1000
// with a 0.001 ms attack, holds the signal close to the threshold. The output target is a fixed
// factor times the inverse of the threshold gain, so at a 0 dB threshold it is the fixed factor
// alone.
void ReferenceChain::Limiter::update()
{
    firstStage.setThreshold (thresholdDb - 10.0f);
    firstStage.setRatio (4.0f);
    firstStage.setAttack (attackMs);
    firstStage.setRelease (releaseMs);

    secondStage.setThreshold (thresholdDb);
    secondStage.setRatio (1000.0f);
    secondStage.setAttack (0.001f);
    secondStage.setRelease (releaseMs);

    const auto fixedMakeUp = (float) std::pow (10.0, 0.1875);

    outputVolume.setTargetValue (fixedMakeUp * juce::Decibels::decibelsToGain (-thresholdDb));
}

// The two compressors run over the whole block one after the other. Then either a per-sample gain
// ramp (while the volume is smoothing) or one constant multiply is applied, and a final clip to
// [-1, 1] follows.
void ReferenceChain::Limiter::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    firstStage.process (context);
    secondStage.process (context);

    auto& block = context.getOutputBlock();
    const auto numChannels = block.getNumChannels();
    const auto numSamples = (int) block.getNumSamples();

    if (outputVolume.isSmoothing())
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto gain = outputVolume.getNextValue();

            for (size_t channel = 0; channel < numChannels; ++channel)
                block.getChannelPointer (channel)[i] *= gain;
        }
    }
    else
    {
        for (size_t channel = 0; channel < numChannels; ++channel)
            juce::FloatVectorOperations::multiply (block.getChannelPointer (channel), outputVolume.getTargetValue(), numSamples);
    }

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = block.getChannelPointer (channel);
        juce::FloatVectorOperations::clip (samples, samples, -1.0f, 1.0f, numSamples);
    }
}
