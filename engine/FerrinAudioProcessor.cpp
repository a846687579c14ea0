#include "engine/FerrinAudioProcessor.h"
#include "engine/LeadingNumber.h"
#include "engine/ParameterIds.h"
#include "engine/SideBySide.h"
#include "engine/SinglePrecisionStability.h"
#include "engine/StateBlobReader.h"

#include <cmath>
#include <cstring>

const std::array<const char*, FerrinAudioProcessor::numRawValues> FerrinAudioProcessor::rawValueIds {
    ParameterIds::attack,        ParameterIds::release,      ParameterIds::gain,
    ParameterIds::range,         ParameterIds::hardKnee,     ParameterIds::multiband,
    ParameterIds::crossoverLow,  ParameterIds::crossoverHigh, ParameterIds::dcOffsetPre,
    ParameterIds::dcOffsetPost,  ParameterIds::limiter,      ParameterIds::mix
};

namespace
{
const juce::Identifier parameterIdProperty ("id");
const juce::Identifier parameterValueProperty ("value");

/** How long juce::dsp::DryWetMixer ramps its gains after a change of mix. */
constexpr double mixerRampSeconds = 0.05;

/** -8 dB, the attenuation of the three bands' sum; worked out once, when the module loads. */
const float bandSumGain = juce::Decibels::decibelsToGain (-8.0f);

std::uint32_t bitsOf (float value) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

/** Sets a crossover filter's type and cut-off. Setting a cut-off recomputes the filter's
    coefficients from it and the sample rate the filter was prepared with; for the cut-off it
    already has (to the bit) that gives the values it already holds, so that work is skipped. */
void setCrossover (juce::dsp::LinkwitzRileyFilter<float>& filter, juce::dsp::LinkwitzRileyFilterType type, float cutoff) noexcept
{
    filter.setType (type);

    if (bitsOf (filter.getCutoffFrequency()) != bitsOf (cutoff))
        filter.setCutoffFrequency (cutoff);
}

/** The value-tree state reads two properties of every child of a restored tree: "id", which it
    turns into text to find the parameter, and "value", which it turns into a number. A double
    that is not a number can become neither: as text the framework casts it to int, and as a
    value it would reach the parameter as NaN. Such a property is removed, which reads as a child
    without it: an "id" that names no parameter, or a parameter that takes its default. A "value"
    stored as text is read here, with the reader the parameters use for typed text (the
    framework's own reading overflows an int on long exponents), and stored as that number. */
void sanitiseRestoredTree (juce::ValueTree& tree)
{
    for (auto child : tree)
    {
        if (const auto* text = child.getPropertyPointer (parameterValueProperty); text != nullptr && text->isString())
            child.setProperty (parameterValueProperty, (double) leadingNumber (text->toString()), nullptr);

        for (int i = child.getNumProperties(); --i >= 0;)
        {
            const auto name = child.getPropertyName (i);
            const auto& property = child.getProperty (name);

            if (property.isDouble() && std::isnan ((double) property))
                child.removeProperty (name, nullptr);
        }
    }
}

/** The plain value the value-tree state takes from a restored tree for the parameter, read as
    it reads it: from the last child whose "id" names the parameter, its "value" or, without
    one, the default. False when no child names it (the parameter then keeps its value). */
bool storedValueOf (const juce::ValueTree& tree, const juce::RangedAudioParameter& parameter, float& value)
{
    auto found = false;

    for (const auto& child : tree)
    {
        if (child.getProperty (parameterIdProperty).toString() == parameter.getParameterID())
        {
            value = child.getProperty (parameterValueProperty, parameter.convertFrom0to1 (parameter.getDefaultValue()));
            found = true;
        }
    }

    return found;
}
} // namespace

FerrinAudioProcessor::FerrinAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "Parameters", createParameterLayout()),
      filterLock (apvts, ParameterIds::crossoverLock, ParameterIds::crossoverLow, ParameterIds::crossoverHigh),
      presets (apvts, &filterLock)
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
void FerrinAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const juce::dsp::ProcessSpec spec { sampleRate,
                                        (juce::uint32) juce::jmax (0, samplesPerBlock),
                                        (juce::uint32) getTotalNumOutputChannels() };

    for (auto& leveler : levelers)
        leveler.prepare (spec);

    lowAllPass.prepare (spec);
    lowAllPassInDouble.prepare (spec);

    for (auto* crossover : { &firstLowPass, &firstHighPass, &secondLowPass, &secondHighPass })
        crossover->prepare (spec);

    preDcFilter.setType (FilterStage::butterworthHighPass);
    preDcFilter.setSampleRate (sampleRate);
    preDcFilter.setFrequency (10.0f);
    preDcFilter.setOrder (9);
    // The first sample would otherwise design (and allocate) on the audio thread; nothing is
    // processed in between, so doing it now changes no output.
    preDcFilter.applyPendingDesign();

    limiter.prepare (spec);
    limiter.setThreshold (0.0f);
    limiter.setAttack (10.0f);
    limiter.setRelease (10.0f);

    *postDcFilter.state = juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (sampleRate, 10.0f);
    postDcFilter.prepare (spec);
    postDcFilterInDouble.prepare (spec);
    const auto postDcDesign = juce::dsp::IIR::ArrayCoefficients<double>::makeHighPass (sampleRate, 10.0);
    postDcFilterUsesDouble = ! SinglePrecisionStability::canRunInFloat (*postDcFilter.state, postDcDesign);

    if (postDcFilterUsesDouble)
        postDcFilterInDouble.setCoefficients (postDcDesign);

    dryWetMixer.setMixingRule (juce::dsp::DryWetMixingRule::linear);
    dryWetMixer.setWetLatency (0.0f);
    dryWetMixer.prepare (spec);
    wetGainRamp.reset (sampleRate, mixerRampSeconds);
    dryCopy.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize, false, false, true);

    // The band buffers are sized here for the largest announced block, so that the first
    // multiband block does not allocate on the audio thread.
    for (auto* band : { &lowBand, &midBand, &highBand })
        band->setSize ((int) spec.numChannels, (int) spec.maximumBlockSize, false, false, true);

    preparedSampleRate = sampleRate;
    preparedBlockSize = (int) spec.maximumBlockSize;
    preparedChannels = (int) spec.numChannels;
}

void FerrinAudioProcessor::releaseResources() {}

//==============================================================================
float FerrinAudioProcessor::peakLevel (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto numChannels = block.getNumChannels();
    const auto numSamples = (int) block.getNumSamples();

    if (numChannels == 0 || numSamples == 0)
        return 0.0f;

    auto range = juce::FloatVectorOperations::findMinAndMax (block.getChannelPointer (0), numSamples);

    for (size_t channel = 1; channel < numChannels; ++channel)
        range = range.getUnionWith (juce::FloatVectorOperations::findMinAndMax (block.getChannelPointer (channel), numSamples));

    return juce::jmax (std::abs (range.getStart()), std::abs (range.getEnd()));
}

void FerrinAudioProcessor::applyLevelerSettings()
{
    const auto attackSeconds = rawValue (rawAttack) / 1000.0;
    const auto releaseSeconds = rawValue (rawRelease) / 1000.0;
    const auto floor = floorGain (-rawValue (rawRange));
    const auto softKnee = (int) rawValue (rawHardKnee) == 0;

    for (auto& leveler : levelers)
    {
        leveler.setAttack (attackSeconds);
        leveler.setRelease (releaseSeconds);
        leveler.setFloorGain (floor);
        leveler.setKneeOn (softKnee);
    }
}

float FerrinAudioProcessor::CachedGain::operator() (float decibels) noexcept
{
    if (bitsOf (decibels) != decibelBits)
    {
        decibelBits = bitsOf (decibels);
        gain = juce::Decibels::decibelsToGain (decibels);
    }

    return gain;
}

void FerrinAudioProcessor::makeRoomFor (const juce::AudioBuffer<float>& buffer)
{
    // Hosts prepare before processing and keep to the announced block size, and then this does
    // nothing; the fall-backs below are for those that do not, and they may allocate.
    if (preparedSampleRate <= 0.0)
    {
        prepareToPlay (getSampleRate() > 0.0 ? getSampleRate() : 44100.0, buffer.getNumSamples());
        return;
    }

    if (buffer.getNumSamples() > preparedBlockSize)
    {
        // Only the mixer's dry buffer depends on the block size; the band buffers grow by
        // themselves, and every other block keeps its state.
        preparedBlockSize = buffer.getNumSamples();
        dryWetMixer.prepare ({ preparedSampleRate, (juce::uint32) preparedBlockSize, (juce::uint32) preparedChannels });
        wetGainRamp.reset (preparedSampleRate, mixerRampSeconds);
        dryCopy.setSize (preparedChannels, preparedBlockSize, false, false, true);
    }
}

void FerrinAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    applyLevelerSettings();

    // An empty block has no samples to process or to measure: every meter reads 0, and no
    // block of the chain is touched (their sample pointers are not valid for zero samples).
    if (buffer.getNumSamples() == 0)
    {
        for (auto& level : meterLevels)
            level.store (0.0f);

        return;
    }

    makeRoomFor (buffer);

    // Every block of the chain has state for the prepared channels only; channels beyond
    // them (which no supported layout produces) pass through untouched.
    auto block = juce::dsp::AudioBlock<float> (buffer);

    if (buffer.getNumChannels() > preparedChannels)
        block = block.getSubsetChannelBlock (0, (size_t) preparedChannels);

    // The mix is read once, here: the mixer is told it before the dry signal is stored, which
    // changes nothing, since storing does not look at the mix.
    const auto mix = juce::jlimit (0.0f, 1.0f, rawValue (rawMix));
    dryWetMixer.setWetMixProportion (mix);
    wetGainRamp.setTargetValue (mix);
    const auto wetOnly = mix == 1.0f && ! wetGainRamp.isSmoothing();

    if (wetOnly)
    {
        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
            juce::FloatVectorOperations::copy (dryCopy.getWritePointer ((int) channel), block.getChannelPointer (channel), (int) block.getNumSamples());
    }
    else
    {
        dryWetMixer.pushDrySamples (block);
    }

    if ((int) rawValue (rawDcOffsetPre) != 0)
        preDcFilter.process (juce::dsp::ProcessContextReplacing<float> (block));

    const auto postDcFilterOn = (int) rawValue (rawDcOffsetPost) != 0;

    if ((int) rawValue (rawMultiband) == 0)
        levelSingleBand (block);
    else
        levelThreeBands (block);

    if (postDcFilterOn)
        applyPostDcFilter (block);

    switch ((int) rawValue (rawLimiter))
    {
        case 0:
            limiter.process (juce::dsp::ProcessContextReplacing<float> (block));
            break;

        case 1:
            clip (block);
            break;

        default:
            break;
    }

    mixAndApplyGain (block, wetOnly);
    wetGainRamp.skip ((int) block.getNumSamples());
}

void FerrinAudioProcessor::applyPostDcFilter (juce::dsp::AudioBlock<float>& block) noexcept
{
    if (postDcFilterUsesDouble)
        postDcFilterInDouble.process (juce::dsp::ProcessContextReplacing<float> (block));
    else
        SideBySide::process (postDcFilter, block);
}

void FerrinAudioProcessor::clip (juce::dsp::AudioBlock<float>& block) noexcept
{
    for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
    {
        auto* samples = block.getChannelPointer (channel);

        // Below -1 becomes -1, above 1 becomes 1, anything else (NaN too) stays; written as
        // selects so that the compiler can do several samples at once.
        for (size_t i = 0; i < block.getNumSamples(); ++i)
            samples[i] = samples[i] < -1.0f ? -1.0f : (samples[i] > 1.0f ? 1.0f : samples[i]);
    }
}

void FerrinAudioProcessor::mixAndApplyGain (juce::dsp::AudioBlock<float>& block, bool wetOnly) noexcept
{
    const auto gain = outputGain (rawValue (rawGain));
    const auto numSamples = block.getNumSamples();

    if (! wetOnly)
    {
        dryWetMixer.mixWetSamples (block);

        // The mixer's sum is a result of arithmetic done with denormals flushed, so it is never
        // a denormal, and multiplying it by exactly 1 would change nothing.
        if (gain != 1.0f)
            block.multiplyBy (gain);

        return;
    }

    // With the wet gain at rest at 1 and the dry gain at 0 the mixer computes wet * 1 + dry * 0.
    // The product wet * 1 is wet itself (never a denormal here), but dry * 0 still matters: a
    // wet -0 meeting a dry input that is not negative comes out as +0, and an infinite dry
    // input makes a NaN. So that term stays, and the gain joins the same pass.
    for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
    {
        auto* samples = block.getChannelPointer (channel);
        const auto* dry = dryCopy.getReadPointer ((int) channel);

        if (gain == 1.0f)
        {
            for (size_t i = 0; i < numSamples; ++i)
                samples[i] = samples[i] + dry[i] * 0.0f;
        }
        else
        {
            for (size_t i = 0; i < numSamples; ++i)
                samples[i] = (samples[i] + dry[i] * 0.0f) * gain;
        }
    }
}

void FerrinAudioProcessor::levelSingleBand (juce::dsp::AudioBlock<float>& block)
{
    const auto before = peakLevel (block);

    for (size_t i = 0; i < numBands; ++i)
        meterLevels[i].store (before);

    levelers[0].process (juce::dsp::ProcessContextReplacing<float> (block));

    const auto after = peakLevel (block);

    for (size_t i = numBands; i < 2 * numBands; ++i)
        meterLevels[i].store (after);
}

void FerrinAudioProcessor::levelThreeBands (juce::dsp::AudioBlock<float>& block)
{
    const auto numChannels = (int) block.getNumChannels();
    const auto numSamples = (int) block.getNumSamples();

    for (auto* band : { &lowBand, &midBand, &highBand })
        band->setSize (numChannels, numSamples, false, false, true);

    const std::array<juce::dsp::AudioBlock<float>, numBands> bands { juce::dsp::AudioBlock<float> (lowBand),
                                                                     juce::dsp::AudioBlock<float> (midBand),
                                                                     juce::dsp::AudioBlock<float> (highBand) };

    // Each crossover is read once, so that both splits come from the same pair of values even
    // while the other thread (or the crossover lock) moves them.
    const auto crossoverLow = rawValue (rawCrossoverLow);
    const auto crossoverHigh = rawValue (rawCrossoverHigh);
    const auto limit = (float) (preparedSampleRate * maxCrossoverRatio);
    const auto first = juce::jmin (crossoverLow, crossoverHigh, limit);
    const auto second = juce::jmin (juce::jmax (crossoverLow, crossoverHigh), limit);

    using FilterType = juce::dsp::LinkwitzRileyFilterType;

    setCrossover (firstLowPass, FilterType::lowpass, first);
    setCrossover (firstHighPass, FilterType::highpass, first);
    setCrossover (secondHighPass, FilterType::highpass, second);
    setCrossover (secondLowPass, FilterType::lowpass, second);

    // The low band passes the upper crossover's all-pass, so that its phase matches the
    // other two bands' and the three add up flat. Its coefficients depend on nothing but the
    // frequency and the sample rate: they are designed again only when one of them moves.
    if (bitsOf (second) != bitsOf (allPassFrequency) || preparedSampleRate != allPassSampleRate)
    {
        *lowAllPass.state = juce::dsp::IIR::ArrayCoefficients<float>::makeAllPass (preparedSampleRate, second);
        allPassFrequency = second;
        allPassSampleRate = preparedSampleRate;
        chooseAllPassPrecision();
    }

    SideBySide::Crossover crossover { firstLowPass, firstHighPass, secondHighPass, secondLowPass,
                                      lowAllPassUsesDouble ? nullptr : &lowAllPass };
    SideBySide::split (crossover, block, bands[0], bands[1], bands[2]);

    if (lowAllPassUsesDouble)
    {
        auto low = bands[0];
        lowAllPassInDouble.process (juce::dsp::ProcessContextReplacing<float> (low));
    }

    for (size_t i = 0; i < numBands; ++i)
        meterLevels[i].store (peakLevel (bands[i]));

    BandLeveler::processSideBySide (levelers.data(), bands.data(), numBands);

    for (size_t i = 0; i < numBands; ++i)
        meterLevels[numBands + i].store (peakLevel (bands[i]));

    // As clearing the block, adding the three bands one after the other and multiplying by
    // the band-sum gain, in one pass. The sum starts from +0 as the cleared block does, so a
    // low band's -0 still comes out as +0.
    for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
    {
        auto* out = block.getChannelPointer (channel);
        const auto* low = bands[0].getChannelPointer (channel);
        const auto* mid = bands[1].getChannelPointer (channel);
        const auto* high = bands[2].getChannelPointer (channel);

        for (size_t i = 0; i < block.getNumSamples(); ++i)
            out[i] = (((0.0f + low[i]) + mid[i]) + high[i]) * bandSumGain;
    }
}

void FerrinAudioProcessor::chooseAllPassPrecision() noexcept
{
    const auto design = juce::dsp::IIR::ArrayCoefficients<double>::makeAllPass (allPassSampleRate, (double) allPassFrequency);
    const auto usesDouble = ! SinglePrecisionStability::canRunInFloat (*lowAllPass.state, design);

    if (usesDouble)
        lowAllPassInDouble.setCoefficients (design);

    // The crossover moves while audio runs: the filter taking over continues from where the
    // other one left the low band, as the float filter does whenever its coefficients change.
    if (usesDouble && ! lowAllPassUsesDouble)
        lowAllPassInDouble.takeOverFrom (lowAllPass);
    else if (lowAllPassUsesDouble && ! usesDouble)
        lowAllPassInDouble.handBackTo (lowAllPass);

    lowAllPassUsesDouble = usesDouble;
}

void FerrinAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    for (auto channel = getMainBusNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    for (auto& level : meterLevels)
        level.store (0.0f);
}

//==============================================================================
// createEditor is defined with the editor (editor/FerrinAudioProcessorEditor.cpp).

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

    sanitiseRestoredTree (tree);

    // The value-tree state sets the parameters one at a time; the restored crossovers and lock
    // switch belong together, so the crossover lock stands aside until all are set and then
    // engages with the restored spacing when the restored switch is on.
    const FilterLock::ScopedSuspension restoring (filterLock);
    const auto stored = storedValues (tree);
    apvts.replaceState (tree);
    setStoredValues (stored, restoring);
    settleSwitches();
}

std::vector<std::pair<juce::RangedAudioParameter*, float>> FerrinAudioProcessor::storedValues (const juce::ValueTree& tree) const
{
    // Read before the tree becomes the value-tree state's own: from then on it writes the
    // parameters' present values into it.
    std::vector<std::pair<juce::RangedAudioParameter*, float>> values;

    for (auto* parameter : getParameters())
    {
        float value = 0.0f;

        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && storedValueOf (tree, *ranged, value))
            values.emplace_back (ranged, value);
    }

    return values;
}

void FerrinAudioProcessor::setStoredValues (const std::vector<std::pair<juce::RangedAudioParameter*, float>>& values,
                                            const FilterLock::ScopedSuspension& restoring)
{
    // The value-tree state skips a stored value that equals the one it last heard of, but
    // another thread may have set the parameter just before (its report still on the way): a
    // parameter that does not read as its stored value now is set to it. Either way the stored
    // value is what the crossover lock takes, not what the parameter holds at this moment.
    for (const auto& [parameter, stored] : values)
    {
        const auto normalised = parameter->convertTo0to1 (stored);

        if (parameter->convertFrom0to1 (parameter->getValue()) != stored)
            parameter->setValueNotifyingHost (normalised);

        restoring.record (*parameter, normalised);
    }
}

void FerrinAudioProcessor::settleSwitches()
{
    // A switch keeps whatever normalised value a host wrote (0.3, say) and reads it as off,
    // and the value-tree state skips a parameter whose stored value already reads the same.
    // After a restore every switch reports exactly the 0 or 1 that the state holds.
    for (auto* parameter : getParameters())
    {
        if (auto* toggle = dynamic_cast<juce::AudioParameterBool*> (parameter))
        {
            const auto stored = apvts.getRawParameterValue (toggle->getParameterID())->load();

            if (parameter->getValue() != stored)
                parameter->setValueNotifyingHost (stored);
        }
    }
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new FerrinAudioProcessor();
}
