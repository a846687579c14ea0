// The checks that decide whether a filter section designed in single precision may also run in
// single precision: the engine's low-cut sections against the rates they are used at, hand-made
// sections on and near the edge of stability, the promise that whatever the stability check
// accepts really has its poles inside the unit circle, and that what runs in float is the filter
// it was designed to be: the crossovers' all-pass still adds up flat with the bands.
#include "engine/FilterStage.h"
#include "engine/SinglePrecisionStability.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <cmath>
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

//==============================================================================
using WideCoefficients = juce::dsp::IIR::Coefficients<double>;
using WideArrayCoefficients = juce::dsp::IIR::ArrayCoefficients<double>;

struct TuningCase
{
    const char* name;
    std::function<Coefficients::Ptr()> design;
    std::function<WideCoefficients::Ptr()> wideDesign;
    bool stableInFloat;
    bool canRunInFloat;
};

void PrintTo (const TuningCase& c, std::ostream* os) { *os << c.name; }

class SinglePrecisionTuning : public testing::TestWithParam<TuningCase> {};

TEST_P (SinglePrecisionTuning, TellsWhetherFloatRunsTheDesign)
{
    const auto& c = GetParam();
    const auto coefficients = c.design();
    const auto wide = c.wideDesign();
    EXPECT_EQ (SinglePrecisionStability::isStableInFloat (*coefficients), c.stableInFloat);
    EXPECT_EQ (SinglePrecisionStability::canRunInFloat (*coefficients, *wide), c.canRunInFloat);

    // a second-order design may also come as the framework's array, {b0, b1, b2, a0, a1, a2}
    if (wide->getFilterOrder() == 2)
    {
        const auto* raw = wide->coefficients.begin();
        const std::array<double, 6> asArray { 2.0 * raw[0], 2.0 * raw[1], 2.0 * raw[2], 2.0, 2.0 * raw[3], 2.0 * raw[4] };
        EXPECT_EQ (SinglePrecisionStability::canRunInFloat (*coefficients, asArray), c.canRunInFloat);
    }
}

/** A low band all-pass or a low cut at the given rate and frequency, in float and in double. */
template <typename Sample>
typename juce::dsp::IIR::Coefficients<Sample>::Ptr allPass (double rate, double frequency)
{
    return new juce::dsp::IIR::Coefficients<Sample> (juce::dsp::IIR::ArrayCoefficients<Sample>::makeAllPass (rate, (Sample) frequency));
}

template <typename Sample>
typename juce::dsp::IIR::Coefficients<Sample>::Ptr lowCut (double rate, double frequency)
{
    return new juce::dsp::IIR::Coefficients<Sample> (juce::dsp::IIR::ArrayCoefficients<Sample>::makeHighPass (rate, (Sample) frequency));
}

// The all-pass's 1 + a1 + a2 is about (2 pi f / rate)^2: 1.7e-6 at 10 Hz and 48 kHz, the least
// anywhere at 44.1 or 48 kHz; 1.2e-7 at 21.21 Hz and 384 kHz, a single step of a1 near -2.
const TuningCase tuningCases[] = {
    { "AllPass10HzAt48k", [] { return allPass<float> (48000.0, 10.0); }, [] { return allPass<double> (48000.0, 10.0); }, true, true },
    // of every float from 10 Hz up, the one whose float poles lie furthest from the design at 48 kHz: 7.5 % in 1 + a1 + a2
    { "AllPassFurthestFromItsDesignAt48k", [] { return allPass<float> (48000.0, 10.6497459); }, [] { return allPass<double> (48000.0, (double) 10.6497459f); }, true, true },
    { "AllPass1kHzAt384k", [] { return allPass<float> (384000.0, 1000.0); }, [] { return allPass<double> (384000.0, 1000.0); }, true, true },
    // stable in float, but its float poles are tuned about half an octave higher than designed
    { "AllPass21_21HzAt384k", [] { return allPass<float> (384000.0, 21.21); }, [] { return allPass<double> (384000.0, (double) 21.21f); }, true, false },
    // stable in float and its float poles within a quarter of a percent of the design, but only
    // 2.4e-7 from z = 1: the float arithmetic's rounding, amplified by some 1 / 2.4e-7 at the
    // lowest frequencies, moves the band sum by a tenth of a decibel
    { "AllPass13_73HzAt176k4", [] { return allPass<float> (176400.0, 13.7278509); }, [] { return allPass<double> (176400.0, (double) 13.7278509f); }, true, false },
    { "AllPass10HzAt192k", [] { return allPass<float> (192000.0, 10.0); }, [] { return allPass<double> (192000.0, 10.0); }, false, false },
    { "PostDcBlocker10HzAt48k", [] { return lowCut<float> (48000.0, 10.0); }, [] { return lowCut<double> (48000.0, 10.0); }, true, true },
    // 1 + a1 + a2 about 4.3e-7: stable, but too close to z = 1 for float arithmetic
    { "PostDcBlocker10HzAt96k", [] { return lowCut<float> (96000.0, 10.0); }, [] { return lowCut<double> (96000.0, 10.0); }, true, false },
    { "FirstOrder10HzAt384k", [] { return new Coefficients (juce::dsp::IIR::ArrayCoefficients<float>::makeFirstOrderHighPass (384000.0, 10.0f)); },
                              [] { return new WideCoefficients (WideArrayCoefficients::makeFirstOrderHighPass (384000.0, 10.0)); }, true, true },
    { "LowPassNearNyquistAt8k", [] { return new Coefficients (ArrayCoefficients::makeLowPass (8000.0, 3920.0f)); },
                                [] { return new WideCoefficients (WideArrayCoefficients::makeLowPass (8000.0, 3920.0)); }, true, true },
    // hand-made: {b0, b1, b2, a0, a1, a2}; poles well inside, with 1 + a1 + a2 = 0.05 in the design
    { "AsDesigned", [] { return new Coefficients (1.0f, 0.0f, 0.0f, 1.0f, -1.9f, 0.95f); },
                    [] { return new WideCoefficients (1.0, 0.0, 0.0, 1.0, -1.9, 0.95); }, true, true },
    { "OffByNinePercent", [] { return new Coefficients (1.0f, 0.0f, 0.0f, 1.0f, -1.9f, 0.9545f); },
                          [] { return new WideCoefficients (1.0, 0.0, 0.0, 1.0, -1.9, 0.95); }, true, true },
    { "OffByElevenPercent", [] { return new Coefficients (1.0f, 0.0f, 0.0f, 1.0f, -1.9f, 0.9555f); },
                            [] { return new WideCoefficients (1.0, 0.0, 0.0, 1.0, -1.9, 0.95); }, true, false },
    { "DesignNotANumber", [] { return new Coefficients (1.0f, 0.0f, 0.0f, 1.0f, -1.9f, 0.95f); },
                          [] { return new WideCoefficients (1.0, 0.0, 0.0, 1.0, std::numeric_limits<double>::quiet_NaN(), 0.95); }, true, false },
    { "OrderDiffersFromTheDesign", [] { return new Coefficients (1.0f, 0.0f, 0.0f, 1.0f, -1.9f, 0.95f); },
                                   [] { return new WideCoefficients (1.0, -1.0, 1.0, -0.5); }, true, false },
    { "GainOnly", [] { auto c = new Coefficients(); c->coefficients = { 0.5f }; return c; },
                  [] { auto c = new WideCoefficients(); c->coefficients = { 0.5 }; return c; }, true, true },
};

INSTANTIATE_TEST_SUITE_P (Designs, SinglePrecisionTuning, testing::ValuesIn (tuningCases), CaseName());

TEST (SinglePrecisionStability, AStableFloatAllPassCanBeTunedElsewhere)
{
    // The low band's all-pass for an upper crossover of 21.21 Hz at 384 kHz. Its float
    // coefficients keep the poles inside the circle, but 1 + a1 + a2, the squared distance of the
    // poles from z = 1, comes out at two steps of a float near 1 (2.38e-7) where the design has
    // (2 pi 21.21 / 384000)^2 = 1.2e-7: the float poles sit at sqrt (2) times the frequency, half
    // an octave higher, and the bands' sum dips by 1.6 dB there.
    constexpr double rate = 384000.0;
    const auto f = 21.21f;
    const auto coefficients = allPass<float> (rate, f);
    const auto design = WideArrayCoefficients::makeAllPass (rate, (double) f);

    const auto* raw = coefficients->coefficients.begin();
    const auto floatDistance = 1.0 + (double) raw[3] + (double) raw[4];
    const auto designedDistance = 1.0 + design[4] + design[5];
    const auto w = 2.0 * juce::MathConstants<double>::pi * f / rate;

    EXPECT_NEAR (designedDistance, w * w, 1.0e-9);
    EXPECT_NEAR (floatDistance, 2.0 * std::numeric_limits<float>::epsilon(), 1.0e-9);
    EXPECT_NEAR (std::sqrt (floatDistance / designedDistance), std::sqrt (2.0), 0.03);

    EXPECT_TRUE (SinglePrecisionStability::isStableInFloat (*coefficients));
    EXPECT_FALSE (SinglePrecisionStability::canRunInFloat (*coefficients, design));
}

TEST (SinglePrecisionStability, EveryFilterTheEngineDesignsUpTo48kHzRunsInFloat)
{
    // What the chain runs at these rates must stay what it has always been, bit for bit: the
    // all-pass at any upper crossover the parameters reach (10 Hz up to 20 kHz, or 0.49 of the
    // rate), in steps of 0.01 %, and the DC blockers.
    for (const auto rate : { 8000.0, 22050.0, 32000.0, 44100.0, 48000.0 })
    {
        const auto top = juce::jmin (20000.0f, (float) (rate * 0.49));
        int rejected = 0;

        for (auto f = 10.0f; f <= top; f *= 1.0001f)
            if (! SinglePrecisionStability::canRunInFloat (*allPass<float> (rate, f), WideArrayCoefficients::makeAllPass (rate, (double) f)))
                ++rejected;

        EXPECT_EQ (rejected, 0) << rate << " Hz";
        EXPECT_TRUE (SinglePrecisionStability::canRunInFloat (*lowCut<float> (rate, 10.0), WideArrayCoefficients::makeHighPass (rate, 10.0))) << rate << " Hz";

        FilterStage preDcBlocker;
        preDcBlocker.setType (FilterStage::butterworthHighPass);
        preDcBlocker.setSampleRate (rate);
        preDcBlocker.setFrequency (10.0f);
        preDcBlocker.setOrder (9);
        preDcBlocker.applyPendingDesign();

        for (size_t i = 0; i < preDcBlocker.getFilters()[0].size(); ++i)
            EXPECT_FALSE (preDcBlocker.runsInDoublePrecision (i)) << rate << " Hz, section " << i;
    }
}

//==============================================================================
/** The band sum's response at a frequency, as the crossovers' formulas give it: a fourth-order
    Linkwitz-Riley low-pass and high-pass at the lower crossover (the bilinear transform of
    1 / (s^2 + sqrt (2) s + 1)^2 and of s^4 over the same), the low band through the given
    all-pass, and the other two bands adding up to the Linkwitz-Riley pair at the upper crossover. */
double bandSumMagnitude (double rate, double low, double high, const std::array<double, 2>& allPassA, double frequency)
{
    using Complex = std::complex<double>;
    const auto w = 2.0 * juce::MathConstants<double>::pi * frequency / rate;
    const auto warped = std::tan (w / 2.0);

    const auto linkwitzRiley = [&] (double cutoff, bool lowPass)
    {
        const Complex s (0.0, warped / std::tan (juce::MathConstants<double>::pi * cutoff / rate));
        const auto butterworth = (lowPass ? Complex (1.0) : s * s) / (s * s + std::sqrt (2.0) * s + 1.0);
        return butterworth * butterworth;
    };

    const auto z1 = std::polar (1.0, -w);
    const auto [a1, a2] = allPassA;
    const auto allPassResponse = (a2 + a1 * z1 + z1 * z1) / (1.0 + a1 * z1 + a2 * z1 * z1);

    return std::abs (linkwitzRiley (low, true) * allPassResponse
                     + linkwitzRiley (low, false) * (linkwitzRiley (high, true) + linkwitzRiley (high, false)));
}

TEST (SinglePrecisionStability, WhatRunsInFloatKeepsTheBandSumFlat)
{
    // Every 0.05 % of the upper crossover from 10 Hz to 40 Hz, or to rate / 4800 at the highest
    // rates, with the lower one at the same frequency: the all-pass the chain runs (its float
    // coefficients where the check lets them run, else its double design) must leave the bands'
    // sum flat within 0.05 dB, half an octave below, at and above the crossover. This is the
    // coefficients' share only; the chain's own tables measure the arithmetic too.
    for (const auto rate : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 })
    {
        const auto top = (float) juce::jmax (40.0, rate / 4800.0);
        double worst = 0.0;
        float worstAt = 0.0f;

        for (auto f = 10.0f; f <= top; f *= 1.0005f)
        {
            const auto coefficients = allPass<float> (rate, f);
            const auto design = WideArrayCoefficients::makeAllPass (rate, (double) f);
            const auto* raw = coefficients->coefficients.begin();
            const auto allPassA = SinglePrecisionStability::canRunInFloat (*coefficients, design)
                                      ? std::array<double, 2> { (double) raw[3], (double) raw[4] }
                                      : std::array<double, 2> { design[4] / design[3], design[5] / design[3] };

            for (const auto factor : { std::sqrt (0.5), 1.0, std::sqrt (2.0) })
            {
                const auto decibels = 20.0 * std::log10 (bandSumMagnitude (rate, f, f, allPassA, f * factor));

                if (std::abs (decibels) > std::abs (worst))
                {
                    worst = decibels;
                    worstAt = f;
                }
            }
        }

        EXPECT_LT (std::abs (worst), 0.05) << rate << " Hz: " << worst << " dB with both crossovers at " << worstAt << " Hz";
    }
}
} // namespace
