#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

/**
    Loops that run several of the framework's filters side by side, sample position by sample
    position, for the signal chain.

    The framework's own block processing runs one filter over a whole block, one channel after
    the other, and every sample waits for the result of the one before it. Filters that do not
    feed each other within a sample position (the two channels of a cascade, the four crossover
    filters, the all-pass) can run at the same time instead. These loops do that: for every
    filter and channel they compute exactly what the filter's own processSample would, operation
    for operation and in the same order, keep the filters' memories where the filters keep them,
    and leave them as the framework's block processing would at the end of the block (rounded
    to zero within 1e-8 where it does that). The filters stay what they are; only the order in
    which their independent work is done changes.

    Audio thread; no allocation (except where the filter itself would allocate: a section
    whose coefficients changed order is reset first, as its processSample does). NaNs pass
    through every filter as they would through the framework's own processing.
*/
namespace SideBySide
{
using IirFilter = juce::dsp::IIR::Filter<float>;
using IirDuplicator = juce::dsp::ProcessorDuplicator<IirFilter, juce::dsp::IIR::Coefficients<float>>;
using LinkwitzRiley = juce::dsp::LinkwitzRileyFilter<float>;

/** Runs two channels through cascades of the same length, section i of the left cascade and
    section i of the right one side by side: the same as calling processSample of every section
    in turn on every sample of its channel. In place when in and out are the same. Like
    processSample, it leaves the memories as they are at the end (no rounding to zero). */
void runCascades (IirFilter* left, IirFilter* right, size_t numSections,
                  const float* inLeft, const float* inRight, float* outLeft, float* outRight, size_t numSamples) noexcept;

/** The same as the duplicator's process() on the block in place (every channel through its own
    filter, the memories rounded to zero at the end), with the channels side by side. */
void process (IirDuplicator& duplicator, const juce::dsp::AudioBlock<float>& block) noexcept;

/** The four crossover filters and the low band's all-pass. Without an all-pass (nullptr) the
    low band is firstLowPass's output as it stands, for an all-pass that runs elsewhere. */
struct Crossover
{
    LinkwitzRiley& firstLowPass;
    LinkwitzRiley& firstHighPass;
    LinkwitzRiley& secondHighPass;
    LinkwitzRiley& secondLowPass;
    IirDuplicator* lowAllPass;
};

/** Splits the input into low = all-pass (firstLowPass (x)), mid = secondLowPass (firstHighPass (x))
    and high = secondHighPass (firstHighPass (x)): the same as each filter's process() over the
    whole block in turn (firstLowPass into low, the all-pass on low, firstHighPass into mid,
    secondHighPass from mid into high, secondLowPass on mid), types and cut-offs as they are set. */
void split (Crossover& filters, const juce::dsp::AudioBlock<float>& input, const juce::dsp::AudioBlock<float>& low,
            const juce::dsp::AudioBlock<float>& mid, const juce::dsp::AudioBlock<float>& high) noexcept;

//==============================================================================
/** The filter of one channel of a duplicator (which must have been prepared for it). */
IirFilter& filterForChannel (IirDuplicator& duplicator, size_t channel) noexcept;

/** The memory {s0, s1} that a first- or second-order section carries from one sample to the
    next (s1 is 0 for a first order), and setting it: for handing a section's state to another
    implementation of the same section. A section whose memory does not match the order of its
    coefficients is first reset, as its next processSample would do. */
std::array<float, 2> getMemory (IirFilter& section) noexcept;
void setMemory (IirFilter& section, std::array<float, 2> memory) noexcept;
} // namespace SideBySide
