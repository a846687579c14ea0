// The check that decides whether a filter section designed in single precision may also run in
// single precision: the engine's low-cut sections against the rates they are used at, hand-made
// sections on and near the edge of stability, and the promise that whatever it accepts really has
// its poles inside the unit circle.
#include "engine/SinglePrecisionStability.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <complex>
#include <limits>

namespace
{
using Coefficients = juce::dsp::IIR::Coefficients<float>;
using ArrayCoefficients = juce::dsp::IIR::ArrayCoefficients<float>;

/** The larger pole radius of a first- or second-order section as its float coefficients place
    it, from the roots of z^2 + a1 z + a2 (or z + a1) in double precision. */
double largestPoleRadius (const Coefficients& c)
{
    const auto* raw = c.coefficients.begin();

    if (c.getFilterOrder() == 1)
        return std::abs ((double) raw[2]);

    const std::complex<double> a1 = raw[3], a2 = raw[4];
    const auto root = std::sqrt (a1 * a1 - 4.0 * a2);
    return std::max (std::abs ((-a1 + root) / 2.0), std::abs ((-a1 - root) / 2.0));
}

//==============================================================================
struct DesignCase
{
    const char* name;
    std::function<Coefficients::Ptr()> design;
    bool stableInFloat;
};

class SinglePrecisionStabilityOfDesigns : public testing::TestWithParam<DesignCase> {};

TEST_P (SinglePrecisionStabilityOfDesigns, TellsWhetherFloatCoefficientsCanRun)
{
    const auto& c = GetParam();
    const auto coefficients = c.design();
    EXPECT_EQ (SinglePrecisionStability::isStableInFloat (*coefficients), c.stableInFloat);
}

// 10 Hz at 48 kHz puts the poles of a second-order low cut about 1.3e-3 from z = 1 (a stability
// distance 1 + a1 + a2 of about (2 pi 10 / 48000)^2 = 1.7e-6, some 30 float steps); at 384 kHz
// they are 1.6e-4 away, 2.7e-8, less than a single step of a1 near -2.
const DesignCase designCases[] = {
    { "PostDcBlocker10HzAt48k", [] { return new Coefficients (ArrayCoefficients::makeHighPass (48000.0, 10.0f)); }, true },
    { "PostDcBlocker10HzAt384k", [] { return new Coefficients (ArrayCoefficients::makeHighPass (384000.0, 10.0f)); }, false },
    { "AllPass10HzAt48k", [] { return new Coefficients (ArrayCoefficients::makeAllPass (48000.0, 10.0f)); }, true },
    { "AllPass10HzAt384k", [] { return new Coefficients (ArrayCoefficients::makeAllPass (384000.0, 10.0f)); }, false },
    { "AllPass10HzAt192k", [] { return new Coefficients (ArrayCoefficients::makeAllPass (192000.0, 10.0f)); }, false },
    { "AllPass1kHzAt384k", [] { return new Coefficients (ArrayCoefficients::makeAllPass (384000.0, 1000.0f)); }, true },
    { "HighQSection10HzAt48k", [] { return new Coefficients (ArrayCoefficients::makeHighPass (48000.0, 10.0f, 2.879f)); }, true },
    { "HighQSection10HzAt384k", [] { return new Coefficients (ArrayCoefficients::makeHighPass (384000.0, 10.0f, 2.879f)); }, false },
    // a first-order low cut at 10 Hz keeps its pole 1.6e-4 inside even at 384 kHz: representable
    { "FirstOrder10HzAt384k", [] { return new Coefficients (juce::dsp::IIR::ArrayCoefficients<float>::makeFirstOrderHighPass (384000.0, 10.0f)); }, true },
    // near half the sample rate the poles approach z = -1 instead: still far enough here
    { "LowPassNearNyquistAt8k", [] { return new Coefficients (ArrayCoefficients::makeLowPass (8000.0, 3920.0f)); }, true },
    // hand-made sections: {b0, b1, b2, a0, a1, a2} and {b0, b1, a0, a1}
    { "DoublePoleAtOne", [] { return new Coefficients (1.0f, 0.0f, 0.0f, 1.0f, -2.0f, 1.0f); }, false },
    { "PolesOnTheCircle", [] { return new Coefficients (1.0f, 0.0f, 0.0f, 1.0f, -1.0f, 1.0f); }, false },
    { "PolesOutside", [] { return new Coefficients (1.0f, 0.0f, 0.0f, 1.0f, -1.9f, 1.01f); }, false },
    { "PoleAtMinusOne", [] { return new Coefficients (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, -1.0f); }, false },
    { "PolesWellInside", [] { return new Coefficients (1.0f, 0.0f, 0.0f, 1.0f, -1.9f, 0.95f); }, true },
    { "FirstOrderPoleAtOne", [] { return new Coefficients (1.0f, -1.0f, 1.0f, -1.0f); }, false },
    { "FirstOrderPoleInside", [] { return new Coefficients (1.0f, -1.0f, 1.0f, -0.5f); }, true },
    { "NotANumber", [] { return new Coefficients (1.0f, 0.0f, 0.0f, 1.0f, std::numeric_limits<float>::quiet_NaN(), 0.5f); }, false },
    // a gain alone has no poles to check
    { "GainOnly", [] { auto c = new Coefficients(); c->coefficients = { 0.5f }; return c; }, true },
};

INSTANTIATE_TEST_SUITE_P (Designs, SinglePrecisionStabilityOfDesigns, testing::ValuesIn (designCases), CaseName());

//==============================================================================
TEST (SinglePrecisionStability, AcceptsOnlySectionsWhosePolesLieInsideTheCircle)
{
    // Every low cut, high cut and all-pass the engine could design, over the rates and the
    // crossover range: what the check lets run in float has both poles strictly inside, and
    // the float design of every rejected one is within a few steps of the circle or beyond it.
    int accepted = 0, rejected = 0;

    for (const auto rate : { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 })
    {
        for (auto frequency = 10.0; frequency < rate * 0.49; frequency *= 1.07)
        {
            const auto f = (float) frequency;

            for (const auto& design : { ArrayCoefficients::makeHighPass (rate, f), ArrayCoefficients::makeLowPass (rate, f),
                                        ArrayCoefficients::makeAllPass (rate, f) })
            {
                const Coefficients coefficients (design);
                const auto radius = largestPoleRadius (coefficients);

                if (SinglePrecisionStability::isStableInFloat (coefficients))
                {
                    ++accepted;
                    EXPECT_LT (radius, 1.0) << rate << " Hz, " << f << " Hz";
                }
                else
                {
                    ++rejected;
                    EXPECT_GT (radius, 1.0 - 1.0e-3) << rate << " Hz, " << f << " Hz";
                }
            }
        }
    }

    EXPECT_GT (accepted, 1000);
    EXPECT_GT (rejected, 10);
}
} // namespace
