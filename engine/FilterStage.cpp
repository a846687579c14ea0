#include "engine/FilterStage.h"
#include "engine/SideBySide.h"
#include "engine/SinglePrecisionStability.h"

//==============================================================================
// The setters compare with == on purpose: a NaN never equals the stored value, so it always
// counts as a change and is never silently dropped. They only record and flag, which keeps
// them constant-time and allocation-free; the work is done by the next processed sample.

void FilterStage::setType (int newType)
{
    if (newType == type)
        return;

    type = newType;
    coefficientsDirty = true;
    stateDirty = true;
}

void FilterStage::setSampleRate (double newSampleRate)
{
    if (newSampleRate == sampleRate)
        return;

    sampleRate = newSampleRate;
    coefficientsDirty = true;
    stateDirty = true;
}

void FilterStage::setFrequency (float newFrequency)
{
    // A frequency sweep must not click, so the memories survive a new frequency.
    if (newFrequency == frequency)
        return;

    frequency = newFrequency;
    coefficientsDirty = true;
}

void FilterStage::setOrder (int newOrder)
{
    if (newOrder == order)
        return;

    order = newOrder;
    coefficientsDirty = true;
    stateDirty = true;
}

void FilterStage::setQ (float newQ)
{
    // Like the frequency, Q and gain change no section's order, so the memories stay valid.
    if (newQ == Q)
        return;

    Q = newQ;
    coefficientsDirty = true;
}

void FilterStage::setGain (float newGain)
{
    if (newGain == gain)
        return;

    gain = newGain;
    coefficientsDirty = true;
}

//==============================================================================
void FilterStage::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    const auto& inputBlock = context.getInputBlock();
    auto& outputBlock = context.getOutputBlock();
    const auto numChannels = inputBlock.getNumChannels();
    const auto numSamples = inputBlock.getNumSamples();

    // Every sample would start by checking for a pending design; the first one does the work
    // and the others find nothing to do, so checking once, before the first sample, is the same.
    if (numChannels == 0 || numSamples == 0)
        return;

    // A replacing context reads and writes the same block: a sample that passes unchanged needs
    // no copying.
    if (passesUnchanged())
        return;

    applyPendingDesign();

    // Channel 0 and 1 run side by side, section by section within a sample position: each
    // section still sees its own channel's samples in order, so the results are those of one
    // channel after the other, but the two cascades no longer wait on each other.
    if (numChannels >= 2 && filters[0].size() == filters[1].size())
    {
        const auto numSections = filters[0].size();
        const float* in[] = { inputBlock.getChannelPointer (0), inputBlock.getChannelPointer (1) };
        float* out[] = { outputBlock.getChannelPointer (0), outputBlock.getChannelPointer (1) };

        // Runs of float sections go side by side, and so do the two channels of a section in
        // double precision. (In a replacing context input and output are the same block.)
        for (size_t k = 0; k < numSections;)
        {
            auto end = k;

            while (end < numSections && ! standIns[end].inUse)
                ++end;

            if (end > k)
            {
                SideBySide::runCascades (filters[0].data() + k, filters[1].data() + k, end - k, in[0], in[1], out[0], out[1], numSamples);
            }
            else
            {
                standIns[k].section.processPair (in[0], in[1], out[0], out[1], numSamples);

                end = k + 1;
            }

            in[0] = out[0];
            in[1] = out[1];
            k = end;
        }
    }
    else
    {
        for (size_t channel = 0; channel < juce::jmin (numChannels, filters.size()); ++channel)
        {
            const auto* input = inputBlock.getChannelPointer (channel);
            auto* output = outputBlock.getChannelPointer (channel);

            for (size_t i = 0; i < numSamples; ++i)
                output[i] = processSample (static_cast<int> (channel), input[i]);
        }
    }

    // Channels without a cascade pass unchanged, and are already where they belong.
}

float FilterStage::processSample (int channel, float sample)
{
    if (passesUnchanged())
        return sample;

    applyPendingDesign();

    // Only two channels have cascades; anything else is passed through rather than
    // borrowing another channel's memory.
    if (! juce::isPositiveAndBelow (channel, static_cast<int> (filters.size())))
        return sample;

    // JUCE's Filter::processSample first resets a section whose memory does not match the
    // order of its coefficients, so a section whose order changed never reads stale memory.
    auto& cascade = filters[static_cast<size_t> (channel)];

    for (size_t i = 0; i < cascade.size(); ++i)
        sample = standIns[i].inUse ? standIns[i].section.processSample (static_cast<size_t> (channel), sample)
                                   : cascade[i].processSample (sample);

    return sample;
}

void FilterStage::applyPendingDesign()
{
    if (passesUnchanged())
        return;

    if (coefficientsDirty)
    {
        updateCoefficients();
        coefficientsDirty = false;
    }

    if (stateDirty)
    {
        resetState();
        stateDirty = false;
    }
}

bool FilterStage::passesUnchanged() const noexcept
{
    return type == none || (type == peak && gain == 1.0f);
}

//==============================================================================
namespace
{
/** The sections of a filter kind, designed by the framework in the given precision. In single
    precision these are the stage's own sections; in double precision the same designs are what
    they are held against, and the stand-ins of sections that float cannot run as designed. */
template <typename Sample>
juce::ReferenceCountedArray<juce::dsp::IIR::Coefficients<Sample>> designSections (int type, double sampleRate, Sample frequency,
                                                                                  int order, Sample Q, Sample gain)
{
    using Coefficients = juce::dsp::IIR::Coefficients<Sample>;
    using Design = juce::dsp::FilterDesign<Sample>;

    juce::ReferenceCountedArray<Coefficients> designs;

    // The single-section designs are JUCE's own factories: in single precision they use
    // pi = 3.1415927f, and the shelves and the peak clamp the frequency to at least 2 Hz and
    // treat a negative gain factor as 0 (jmax (0, sqrt (gain))).
    switch (type)
    {
        case FilterStage::allPass:
            // Every section gets an object of its own (all with the same values), so a
            // cascade is a list of independent sections like the Butterworth designs.
            for (int i = 0; i < order; ++i)
                designs.add (Coefficients::makeAllPass (sampleRate, frequency, Q));
            break;

        case FilterStage::butterworthHighPass:
            // An order of 0 or less designs nothing; asking JUCE for it would only trip its assertion.
            if (order > 0)
                designs = Design::designIIRHighpassHighOrderButterworthMethod (frequency, sampleRate, order);
            break;

        case FilterStage::butterworthLowPass:
            if (order > 0)
                designs = Design::designIIRLowpassHighOrderButterworthMethod (frequency, sampleRate, order);
            break;

        case FilterStage::bandPass:
            designs.add (Coefficients::makeBandPass (sampleRate, frequency, Q));
            break;

        case FilterStage::highShelf:
            designs.add (Coefficients::makeHighShelf (sampleRate, frequency, Q, gain));
            break;

        case FilterStage::lowShelf:
            designs.add (Coefficients::makeLowShelf (sampleRate, frequency, Q, gain));
            break;

        case FilterStage::peak:
            designs.add (Coefficients::makePeakFilter (sampleRate, frequency, Q, gain));
            break;

        case FilterStage::notch:
            designs.add (Coefficients::makeNotch (sampleRate, frequency, Q));
            break;

        default:
            // Type 0 and unknown types: an empty design, so every sample passes unchanged.
            break;
    }

    return designs;
}
} // namespace

void FilterStage::updateCoefficients()
{
    const auto designs = designSections<float> (type, sampleRate, frequency, order, Q, gain);

    // Both channels point at the same coefficient objects: one design serves both, and a
    // later redesign reaches both at once. Sections added here start as JUCE's default
    // pass-through filters with zeroed memory; existing sections keep their memory.
    for (auto& cascade : filters)
    {
        cascade.resize (static_cast<size_t> (designs.size()));

        for (size_t i = 0; i < cascade.size(); ++i)
            cascade[i].coefficients = designs.getObjectPointer (static_cast<int> (i));
    }

    chooseSectionPrecision (designs);
}

void FilterStage::chooseSectionPrecision (const juce::ReferenceCountedArray<juce::dsp::IIR::Coefficients<float>>& designs)
{
    const auto numSections = static_cast<size_t> (designs.size());

    // Stand-ins added here start unused with zeroed memory, like the sections added beside them.
    const auto numBefore = juce::jmin (standIns.size(), numSections);
    standIns.resize (numSections);

    for (auto i = numBefore; i < numSections; ++i)
        standIns[i].section.prepare ({ sampleRate, 0, static_cast<juce::uint32> (filters.size()) });

    // The same design in double precision: what each float section is held against, and what a
    // section runs with where float cannot hold it.
    const auto wideDesigns = designSections<double> (type, sampleRate, frequency, order, Q, gain);
    jassert (wideDesigns.size() == designs.size());

    for (size_t i = 0; i < numSections; ++i)
    {
        auto& standIn = standIns[i];
        const auto* wide = wideDesigns[static_cast<int> (i)].get();
        const auto inDouble = wide != nullptr
                           && ! SinglePrecisionStability::canRunInFloat (*designs.getUnchecked (static_cast<int> (i)), *wide);

        if (inDouble)
            standIn.section.setCoefficients (*wide);

        // A section that changes precision while the memories are kept continues from where the
        // other one left the signal, as a float section does when it is given new coefficients.
        if (inDouble != standIn.inUse)
        {
            for (size_t channel = 0; channel < filters.size(); ++channel)
            {
                if (inDouble)
                    standIn.section.takeMemoryFrom (channel, filters[channel][i]);
                else
                    standIn.section.handMemoryTo (channel, filters[channel][i]);
            }
        }

        standIn.inUse = inDouble;
    }
}

bool FilterStage::runsInDoublePrecision (size_t section) const noexcept
{
    return section < standIns.size() && standIns[section].inUse;
}

void FilterStage::resetState()
{
    for (auto& cascade : filters)
        for (auto& section : cascade)
            section.reset();

    for (auto& standIn : standIns)
        standIn.section.reset();
}
