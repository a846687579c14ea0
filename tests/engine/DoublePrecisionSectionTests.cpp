// The double-precision stand-in for a float filter section: what it computes, what it fixes,
// how it takes over from a float section and hands back to one, and what it costs at run time.
#include "engine/DoublePrecisionSection.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using FloatSection = juce::dsp::IIR::Filter<float>;

juce::dsp::ProcessSpec stereoAt (double rate) { return { rate, 512, 2 }; }

std::vector<float> noise (int length, juce::int64 seed)
{
    const auto buffer = TestSignals::noise (length, 0.5f, 1, seed);
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + length };
}

TEST (DoublePrecisionSection, ComputesWhatTheFrameworksDoubleFilterComputes)
{
    // The framework's own filter in double precision, fed the same samples widened to double and
    // its output rounded to float, for a first-order and two second-order designs.
    const juce::dsp::IIR::Coefficients<double>::Ptr designs[] = {
        juce::dsp::IIR::Coefficients<double>::makeFirstOrderHighPass (384000.0, 10.0),
        juce::dsp::IIR::Coefficients<double>::makeHighPass (384000.0, 10.0),
        juce::dsp::IIR::Coefficients<double>::makePeakFilter (48000.0, 1000.0, 2.0, 4.0),
    };

    for (const auto& design : designs)
    {
        DoublePrecisionSection section;
        section.prepare (stereoAt (48000.0));
        section.setCoefficients (*design);

        juce::dsp::IIR::Filter<double> framework (design);
        const auto input = noise (4096, 3);

        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_EQ (section.processSample (1, input[i]), (float) framework.processSample ((double) input[i]))
                << "order " << design->getFilterOrder() << ", sample " << i;
    }
}

TEST (DoublePrecisionSection, TakesTheFrameworksArrayDesignNormalised)
{
    // {b0, b1, b2, a0, a1, a2} with a0 = 2: the same filter as the design divided through by 2.
    DoublePrecisionSection fromArray, fromObject;

    for (auto* s : { &fromArray, &fromObject })
        s->prepare (stereoAt (48000.0));

    fromArray.setCoefficients (std::array<double, 6> { 0.2, 0.4, 0.2, 2.0, -1.0, 0.4 });
    fromObject.setCoefficients (juce::dsp::IIR::Coefficients<double> (0.1, 0.2, 0.1, 1.0, -0.5, 0.2));

    for (const auto x : noise (256, 5))
        ASSERT_EQ (fromArray.processSample (0, x), fromObject.processSample (0, x));
}

TEST (DoublePrecisionSection, RemovesAConstantWhereTheFloatSectionCannot)
{
    // The post DC blocker's design, 10 Hz at 352.8 kHz: in float its poles land beyond the unit
    // circle and a constant input grows without bound; in double it is gone within a second.
    constexpr double rate = 352800.0;
    const auto length = (int) rate * 2;

    DoublePrecisionSection wide;
    wide.prepare (stereoAt (rate));
    wide.setCoefficients (juce::dsp::IIR::ArrayCoefficients<double>::makeHighPass (rate, 10.0));

    FloatSection narrow (new juce::dsp::IIR::Coefficients<float> (juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (rate, 10.0f)));

    float wideLast = 0.0f, narrowLast = 0.0f;

    for (int i = 0; i < length; ++i)
    {
        wideLast = wide.processSample (0, 0.5f);
        narrowLast = narrow.processSample (0.5f);
    }

    EXPECT_LT (std::abs (wideLast), 1.0e-6f);
    EXPECT_FALSE (std::abs (narrowLast) < 1.0e-3f) << narrowLast;
}

TEST (DoublePrecisionSection, TakesOverFromAFloatSectionAndHandsBackWithoutAJump)
{
    // One design, stable in both precisions: float for a while, then the stand-in with the float
    // section's memory, then float again with the stand-in's. Each output stays within rounding
    // of a float section that ran all along, where a cleared memory would jump by about the
    // signal's own size.
    constexpr double rate = 48000.0;
    const auto coefficients = juce::dsp::IIR::ArrayCoefficients<float>::makeLowPass (rate, 200.0f);
    FloatSection allAlong (new juce::dsp::IIR::Coefficients<float> (coefficients));
    FloatSection handedOver (new juce::dsp::IIR::Coefficients<float> (coefficients));

    DoublePrecisionSection wide;
    wide.prepare (stereoAt (rate));
    wide.setCoefficients (juce::dsp::IIR::ArrayCoefficients<double>::makeLowPass (rate, 200.0));

    const auto input = noise (3000, 11);
    float largestDifference = 0.0f;

    for (size_t i = 0; i < input.size(); ++i)
    {
        if (i == 1000)
            wide.takeMemoryFrom (1, handedOver);

        if (i == 2000)
            wide.handMemoryTo (1, handedOver);

        const auto expected = allAlong.processSample (input[i]);
        const auto actual = (i >= 1000 && i < 2000) ? wide.processSample (1, input[i]) : handedOver.processSample (input[i]);
        largestDifference = juce::jmax (largestDifference, std::abs (actual - expected));
    }

    EXPECT_LT (largestDifference, 1.0e-5f);
}

TEST (DoublePrecisionSection, KeepsAMemoryPerChannelAndPassesUnpreparedChannels)
{
    DoublePrecisionSection section;
    section.prepare ({ 48000.0, 512, 2 });
    section.setCoefficients (juce::dsp::IIR::ArrayCoefficients<double>::makeLowPass (48000.0, 1000.0));

    juce::AudioBuffer<float> buffer (3, 64);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (2, 5, 0.25f);

    juce::dsp::AudioBlock<float> block (buffer);
    section.process (juce::dsp::ProcessContextReplacing<float> (block));

    EXPECT_GT (buffer.getMagnitude (0, 1, 63), 0.0f);        // the impulse rings on
    EXPECT_EQ (buffer.getMagnitude (1, 0, 64), 0.0f);        // silence stays silent
    EXPECT_EQ (buffer.getSample (2, 5), 0.25f);              // not prepared: untouched
    EXPECT_EQ (section.processSample (2, 0.75f), 0.75f);

    section.reset();
    EXPECT_EQ (section.processSample (0, 0.0f), 0.0f);
}

TEST (DoublePrecisionSection, ProcessingAndNewCoefficientsAllocateNothing)
{
    DoublePrecisionSection section;
    section.prepare (stereoAt (192000.0));

    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::dsp::AudioBlock<float> block (buffer);

    ScopedAllocationCounter allocations;
    section.setCoefficients (juce::dsp::IIR::ArrayCoefficients<double>::makeAllPass (192000.0, 12.0));
    section.process (juce::dsp::ProcessContextReplacing<float> (block));
    section.processSample (1, 0.5f);
    section.reset();

    EXPECT_EQ (allocations.count(), 0u);
}
} // namespace
