#include "engine/DoublePrecisionSection.h"
#include "engine/SideBySide.h"

void DoublePrecisionSection::prepare (const juce::dsp::ProcessSpec& spec)
{
    memories.assign (spec.numChannels, {});
}

void DoublePrecisionSection::reset() noexcept
{
    std::fill (memories.begin(), memories.end(), std::array<double, 2> {});
}

void DoublePrecisionSection::setCoefficients (const std::array<double, 6>& design) noexcept
{
    // As juce::dsp::IIR::Coefficients stores a design: every value times 1 / a0.
    const auto a0 = design[3];
    const auto scale = a0 == 0.0 ? 0.0 : 1.0 / a0;
    b0 = design[0] * scale;
    b1 = design[1] * scale;
    b2 = design[2] * scale;
    a1 = design[4] * scale;
    a2 = design[5] * scale;
}

void DoublePrecisionSection::setCoefficients (const juce::dsp::IIR::Coefficients<double>& design) noexcept
{
    const auto* raw = design.coefficients.begin();

    if (design.getFilterOrder() == 1)
    {
        b0 = raw[0];
        b1 = raw[1];
        b2 = 0.0;
        a1 = raw[2];
        a2 = 0.0;
        return;
    }

    jassert (design.getFilterOrder() == 2);
    b0 = raw[0];
    b1 = raw[1];
    b2 = raw[2];
    a1 = raw[3];
    a2 = raw[4];
}

float DoublePrecisionSection::processSample (size_t channel, float sample) noexcept
{
    if (channel >= memories.size())
        return sample;

    // The framework's order of operations: out = b0 x + s0; s0 = b1 x - a1 out + s1; s1 = b2 x - a2 out
    auto& s = memories[channel];
    const auto x = (double) sample;
    const auto out = b0 * x + s[0];
    s[0] = (b1 * x - a1 * out) + s[1];
    s[1] = b2 * x - a2 * out;
    return (float) out;
}

void DoublePrecisionSection::process (size_t channel, const float* input, float* output, size_t numSamples) noexcept
{
    if (channel >= memories.size())
    {
        if (output != input)
            std::copy (input, input + numSamples, output);

        return;
    }

    // The memory is held in locals for the loop; the arithmetic is processSample's.
    auto s0 = memories[channel][0];
    auto s1 = memories[channel][1];

    for (size_t i = 0; i < numSamples; ++i)
    {
        const auto x = (double) input[i];
        const auto out = b0 * x + s0;
        s0 = (b1 * x - a1 * out) + s1;
        s1 = b2 * x - a2 * out;
        output[i] = (float) out;
    }

    memories[channel] = { s0, s1 };
}

void DoublePrecisionSection::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    auto& block = context.getOutputBlock();

    for (size_t channel = 0; channel < juce::jmin (block.getNumChannels(), memories.size()); ++channel)
        process (channel, block.getChannelPointer (channel), block.getChannelPointer (channel), block.getNumSamples());
}

void DoublePrecisionSection::takeMemoryFrom (size_t channel, FloatSection& section) noexcept
{
    if (channel < memories.size())
    {
        const auto memory = SideBySide::getMemory (section);
        memories[channel] = { (double) memory[0], (double) memory[1] };
    }
}

void DoublePrecisionSection::handMemoryTo (size_t channel, FloatSection& section) const noexcept
{
    if (channel < memories.size())
        SideBySide::setMemory (section, { (float) memories[channel][0], (float) memories[channel][1] });
}
