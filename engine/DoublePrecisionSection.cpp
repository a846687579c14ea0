/*
 * Runs one first- or second-order IIR section in double precision, with one coefficient set shared
 * by all channels and a two-value memory per prepared channel. prepare() sizes the memories,
 * setCoefficients() loads a design, and process() sends channels 0 and 1 through processPair (two
 * SSE2 lanes when available) and any further channels one at a time. A channel without a memory
 * passes unchanged. takeMemoryFrom and handMemoryTo convert the memory to and from a float
 * section's, so the two can swap mid-signal.
 */
#include "engine/DoublePrecisionSection.h"
#include "engine/SideBySide.h"

#if defined (__SSE2__) || defined (_M_X64) || (defined (_M_IX86_FP) && _M_IX86_FP >= 2)
 #include <emmintrin.h>
 // Enables the two-lane path in processPair on SSE2 targets, which includes every x86-64 target;
 // elsewhere processPair runs process() on each channel in turn.
 #define TAMSEL_DOUBLE_SECTION_SSE2 1
#else
 #define TAMSEL_DOUBLE_SECTION_SSE2 0
#endif

void DoublePrecisionSection::prepare (const juce::dsp::ProcessSpec& spec)
{
    // assign replaces every memory with a zeroed pair, so preparing also clears; with zero
    // channels every channel passes unchanged.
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
    // With a0 at 0 every coefficient becomes 0, so the output drains the old memory over two
    // samples and then stays 0.
    const auto scale = a0 == 0.0 ? 0.0 : 1.0 / a0;
    b0 = design[0] * scale;
    b1 = design[1] * scale;
    b2 = design[2] * scale;
    a1 = design[4] * scale;
    a2 = design[5] * scale;
}

void DoublePrecisionSection::setCoefficients (const juce::dsp::IIR::Coefficients<double>& design) noexcept
{
    // The framework stores normalised coefficients without a0: a first-order design as {b0, b1,
    // a1}, a second-order one as {b0, b1, b2, a1, a2}.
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
    // No memory exists for this channel, so it passes unchanged.
    if (channel >= memories.size())
        return sample;

    // The framework's order of operations: out = b0 x + s0; s0 = b1 x - a1 out + s1; s1 = b2 x - a2 out
    auto& s = memories[channel];
    const auto x = (double) sample;
    // Example: with b0 = b1 = 0.5 and the rest 0, input 1 then 0 gives 0.5 and then 0.5, the
    // second coming from the memory alone.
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

void DoublePrecisionSection::processPair (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                          size_t numSamples) noexcept
{
   #if TAMSEL_DOUBLE_SECTION_SSE2
    // With fewer than two memories this falls through to process(), which passes an unprepared
    // channel unchanged.
    if (memories.size() >= 2)
    {
        // Lane 0 is the left channel, lane 1 the right one; every operation works lane by lane
        // exactly as the single-value arithmetic of processSample does.
        const auto b0v = _mm_set1_pd (b0), b1v = _mm_set1_pd (b1), b2v = _mm_set1_pd (b2);
        const auto a1v = _mm_set1_pd (a1), a2v = _mm_set1_pd (a2);
        auto s0 = _mm_setr_pd (memories[0][0], memories[1][0]);
        auto s1 = _mm_setr_pd (memories[0][1], memories[1][1]);

        for (size_t i = 0; i < numSamples; ++i)
        {
            const auto x = _mm_setr_pd ((double) inLeft[i], (double) inRight[i]);
            const auto out = _mm_add_pd (_mm_mul_pd (b0v, x), s0);
            s0 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (b1v, x), _mm_mul_pd (a1v, out)), s1);
            s1 = _mm_sub_pd (_mm_mul_pd (b2v, x), _mm_mul_pd (a2v, out));

            // The two lanes go through an aligned array because each is narrowed to float
            // separately.
            alignas (16) double lanes[2];
            _mm_store_pd (lanes, out);
            outLeft[i] = (float) lanes[0];
            outRight[i] = (float) lanes[1];
        }

        alignas (16) double lanes[2];
        _mm_store_pd (lanes, s0);
        // Each lane's memory goes back to its own channel, so a later per-channel process()
        // continues exactly where this left off.
        memories[0][0] = lanes[0];
        memories[1][0] = lanes[1];
        _mm_store_pd (lanes, s1);
        memories[0][1] = lanes[0];
        memories[1][1] = lanes[1];
        return;
    }
   #endif

    process (0, inLeft, outLeft, numSamples);
    process (1, inRight, outRight, numSamples);
}

void DoublePrecisionSection::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    auto& block = context.getOutputBlock();
    // Channels beyond the prepared memories are not touched at all.
    const auto numChannels = juce::jmin (block.getNumChannels(), memories.size());
    const auto numSamples = block.getNumSamples();
    size_t channel = 0;

    if (numChannels >= 2)
    {
        processPair (block.getChannelPointer (0), block.getChannelPointer (1), block.getChannelPointer (0), block.getChannelPointer (1), numSamples);
        channel = 2;
    }

    for (; channel < numChannels; ++channel)
        process (channel, block.getChannelPointer (channel), block.getChannelPointer (channel), numSamples);
}

void DoublePrecisionSection::takeMemoryFrom (size_t channel, FloatSection& section) noexcept
{
    if (channel < memories.size())
    {
        // The float section's memory is widened to double, so the double section continues from
        // exactly where the float section left off.
        const auto memory = SideBySide::getMemory (section);
        memories[channel] = { (double) memory[0], (double) memory[1] };
    }
}

void DoublePrecisionSection::handMemoryTo (size_t channel, FloatSection& section) const noexcept
{
    if (channel < memories.size())
        SideBySide::setMemory (section, { (float) memories[channel][0], (float) memories[channel][1] });
}

void DoublePrecisionSection::takeOverFrom (FloatDuplicator& floatFilters) noexcept
{
    for (size_t channel = 0; channel < memories.size(); ++channel)
        takeMemoryFrom (channel, SideBySide::filterForChannel (floatFilters, channel));
}

void DoublePrecisionSection::handBackTo (FloatDuplicator& floatFilters) const noexcept
{
    for (size_t channel = 0; channel < memories.size(); ++channel)
        handMemoryTo (channel, SideBySide::filterForChannel (floatFilters, channel));
}
