#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

/**
    One first- or second-order IIR section run in double precision on float audio, with a
    memory of its own for every channel: the stand-in for a juce::dsp::IIR::Filter<float> that
    float cannot run as designed, its poles too close to the unit circle or placed away from the
    design by rounding (see SinglePrecisionStability::canRunInFloat).

    It computes what the framework's filter computes (transposed direct form II, coefficients
    normalised by a0), in double precision from input to output, rounding only the output sample
    to float. Its memory has the same meaning as the float section's, so either can take over
    from the other in the middle of a signal without a click.

    prepare() may allocate; everything else is allocation-free and noexcept, for the audio thread.
    A NaN input makes that channel's memory NaN until reset, as with the framework's filter.
*/
class DoublePrecisionSection
{
public:
    using FloatSection = juce::dsp::IIR::Filter<float>;
    using FloatDuplicator = juce::dsp::ProcessorDuplicator<FloatSection, juce::dsp::IIR::Coefficients<float>>;

    DoublePrecisionSection() = default;

    /** Makes a memory for every channel the ProcessSpec names and clears them all. May allocate. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clears every channel's memory. */
    void reset() noexcept;

    /** Takes a second-order design as the framework's ArrayCoefficients make it, {b0, b1, b2,
        a0, a1, a2}, normalised by a0 the way its Coefficients are (all zero when a0 is 0). The
        memories stay, as they do when a float section gets new coefficients. */
    void setCoefficients (const std::array<double, 6>& design) noexcept;

    /** Takes a first- or second-order design made by the framework in double precision
        (a first-order one runs as a second-order section with b2 and a2 at 0). */
    void setCoefficients (const juce::dsp::IIR::Coefficients<double>& design) noexcept;

    /** Filters every prepared channel of the block in place; channels beyond them pass unchanged. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    /** Filters numSamples samples of one channel from input to output (the two may be the same). */
    void process (size_t channel, const float* input, float* output, size_t numSamples) noexcept;

    /** Filters channels 0 and 1 side by side: the same as process() on each channel in turn. */
    void processPair (const float* inLeft, const float* inRight, float* outLeft, float* outRight, size_t numSamples) noexcept;

    /** One sample of one channel; a channel that was not prepared passes unchanged. */
    float processSample (size_t channel, float sample) noexcept;

    /** Continues from where a float section of the same design left this channel's signal. */
    void takeMemoryFrom (size_t channel, FloatSection& section) noexcept;

    /** Lets a float section of the same design continue from where this channel's signal is. */
    void handMemoryTo (size_t channel, FloatSection& section) const noexcept;

    /** Takes over from, or hands back to, the float filters of a duplicator prepared like this
        section: the memory of every channel moves across. */
    void takeOverFrom (FloatDuplicator& floatFilters) noexcept;
    void handBackTo (FloatDuplicator& floatFilters) const noexcept;

private:
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    std::vector<std::array<double, 2>> memories;
};
