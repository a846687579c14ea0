/*
 * Checks FilterStage, a two-channel cascade of IIR sections, against JUCE's filter design
 * factories and against hand-written single-precision formulas. The tests also cover when the
 * stage redesigns, when it clears its filter memories and which sections it runs in double
 * precision. Setters only mark the coefficients and state dirty flags. Design then happens either
 * lazily on the first processSample or process call, or ahead of time through applyPendingDesign,
 * and several tests require both routes to give the same output. Helpers make seeded noise,
 * process buffers in place and compare results bit for bit. ReferenceCascade chains JUCE
 * IIR::Filter objects to act as the reference.
 */
#include "engine/FilterStage.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/SignalMeasures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using Coefficients = juce::dsp::IIR::Coefficients<float>;
using CoefficientsList = juce::ReferenceCountedArray<Coefficients>;
using Design = juce::dsp::FilterDesign<float>;

//==============================================================================
// Helpers

/** The engine's pre DC blocker: the configuration prepareToPlay gives the stage. */
void configureAsDcBlocker (FilterStage& stage, double sampleRate = 48000.0)
{
    // An order of 9 gives five sections: one first-order section and four second-order ones. These
    // calls only mark the stage dirty. Nothing is designed until something processes or
    // applyPendingDesign runs, which several tests rely on to observe the flags.
    stage.setType (FilterStage::butterworthHighPass);
    stage.setSampleRate (sampleRate);
    stage.setFrequency (10.0f);
    stage.setOrder (9);
}

// The juce::Random is seeded, so two stages fed from makeNoise with the same seed see identical
// input. nextFloat lies in [0, 1), so each sample lands in [-1, 1).
juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, juce::int64 seed)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    juce::Random random (seed);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);

    return buffer;
}

// The AudioBlock refers to the buffer's own channels, and the replacing context writes the stage's
// output over the input samples.
void processInPlace (FilterStage& stage, juce::AudioBuffer<float>& buffer)
{
    juce::dsp::AudioBlock<float> block (buffer);
    stage.process (juce::dsp::ProcessContextReplacing<float> (block));
}

/** Runs a copy of the input through the stage and returns the result. */
juce::AudioBuffer<float> processCopy (FilterStage& stage, const juce::AudioBuffer<float>& input)
{
    // Copying an AudioBuffer copies its samples, so the caller's input stays untouched and can be
    // fed to a second stage or a reference afterwards.
    juce::AudioBuffer<float> output (input);
    processInPlace (stage, output);
    return output;
}

// Exact equality gives bit-for-bit comparison, except that NaN never equals itself, so two NaNs
// count as the same value here. Because == treats +0 and -0 as equal, the pass-through test uses
// memcmp instead.
bool sameFloat (float a, float b)
{
    return a == b || (std::isnan (a) && std::isnan (b));
}

void expectSameBuffers (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
{
    // The sizes are checked with ASSERT first so that the loops below never index past either
    // buffer. A failed ASSERT inside a void helper returns only from the helper, so the first
    // mismatching sample ends the comparison.
    ASSERT_EQ (actual.getNumChannels(), expected.getNumChannels());
    ASSERT_EQ (actual.getNumSamples(), expected.getNumSamples());

    for (int channel = 0; channel < actual.getNumChannels(); ++channel)
        for (int i = 0; i < actual.getNumSamples(); ++i)
            ASSERT_TRUE (sameFloat (actual.getSample (channel, i), expected.getSample (channel, i)))
                << "channel " << channel << ", sample " << i << ": "
                << actual.getSample (channel, i) << " vs " << expected.getSample (channel, i);
}

bool buffersDiffer (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Loops over a's dimensions, so b must have at least as many channels and samples as a.
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (! sameFloat (a.getSample (channel, i), b.getSample (channel, i)))
                return true;

    return false;
}

void expectSameCoefficients (const Coefficients& actual, const Coefficients& expected, const std::string& where)
{
    // A JUCE Coefficients array holds the normalised values b0, b1, b2, a1, a2 for a second-order
    // section, or three values for a first-order one. A size mismatch therefore means the section
    // orders differ.
    ASSERT_EQ (actual.coefficients.size(), expected.coefficients.size()) << where;

    for (int i = 0; i < actual.coefficients.size(); ++i)
        EXPECT_TRUE (sameFloat (actual.coefficients[i], expected.coefficients[i]))
            << where << ", coefficient " << i << ": "
            << actual.coefficients[i] << " vs " << expected.coefficients[i];
}

/** Checks both channels against the expected list, including the sharing of objects. */
void expectDesign (const FilterStage& stage, const CoefficientsList& expected)
{
    // getFilters returns one cascade per channel. Channel 1 must hold the same Coefficients
    // objects as channel 0 by pointer, not merely equal values, and the values must match the
    // expected list bit for bit.
    const auto& filters = stage.getFilters();

    ASSERT_EQ (filters[0].size(), static_cast<size_t> (expected.size()));
    ASSERT_EQ (filters[1].size(), static_cast<size_t> (expected.size()));

    for (size_t i = 0; i < filters[0].size(); ++i)
    {
        // Checked before dereferencing, so an undesigned section fails the test instead of
        // crashing it.
        ASSERT_NE (filters[0][i].coefficients, nullptr);
        EXPECT_EQ (filters[1][i].coefficients.get(), filters[0][i].coefficients.get())
            << "section " << i << " must share its coefficient object across channels";
        expectSameCoefficients (*filters[0][i].coefficients, *expected[static_cast<int> (i)],
                                "section " + std::to_string (i));
    }
}

/** JUCE's own filters in a cascade: the reference the stage is compared with. */
struct ReferenceCascade
{
    // Each section holds a reference-counted pointer to the design's own objects. Building one
    // ReferenceCascade per channel gives every channel its own filter state over shared
    // coefficients, the same arrangement expectDesign requires of the stage.
    explicit ReferenceCascade (const CoefficientsList& design)
    {
        for (auto* c : design)
            sections.emplace_back (Coefficients::Ptr (c));
    }

    // Replaces each section's coefficient pointer in place, so that the section memories carry
    // over into the new design. This mirrors what the stage must do when only the frequency
    // changes. The design must have at least as many entries as there are sections.
    void setCoefficients (const CoefficientsList& design)
    {
        for (size_t i = 0; i < sections.size(); ++i)
            sections[i].coefficients = design[static_cast<int> (i)];
    }

    float processSample (float x)
    {
        // Sections run in list order, each taking the previous one's output. Matching the stage
        // bit for bit therefore also requires the same section order.
        for (auto& section : sections)
            x = section.processSample (x);

        return x;
    }

    std::vector<juce::dsp::IIR::Filter<float>> sections;
};

CoefficientsList dcBlockerDesign (double sampleRate = 48000.0, float frequency = 10.0f)
{
    // The factory takes the frequency before the sample rate. The defaults reproduce
    // configureAsDcBlocker's 10 Hz at 48 kHz.
    return Design::designIIRHighpassHighOrderButterworthMethod (frequency, sampleRate, 9);
}

//==============================================================================
// Every type's design against the JUCE factory it is built on

struct DesignCase
{
    const char* name;
    // A numeric type code that is passed to setType and switched on in juceDesignFor. order only
    // shapes the design for codes 1 to 3, and gain is a linear factor that only the shelves and
    // the peak use.
    int type;
    double sampleRate;
    float frequency;
    int order;
    float q;
    float gain;
};

// GoogleTest finds this overload by argument-dependent lookup, so failure messages show the case
// name instead of a dump of the struct's bytes.
void PrintTo (const DesignCase& c, std::ostream* os) { *os << c.name; }

// Maps each type code to the JUCE factory the stage is compared with. Codes 4 to 8 give a single
// section, and any other code leaves the list empty.
CoefficientsList juceDesignFor (const DesignCase& c)
{
    CoefficientsList list;

    switch (c.type)
    {
        case 1:
            // Each call creates its own Coefficients object, so an order of 3 gives three separate
            // objects with identical values, the layout
            // AllPassOrderThreeGivesThreeIdenticalSeparateSections demands of the stage.
            for (int i = 0; i < c.order; ++i)
                list.add (Coefficients::makeAllPass (c.sampleRate, c.frequency, c.q));
            break;
        case 2: list = Design::designIIRHighpassHighOrderButterworthMethod (c.frequency, c.sampleRate, c.order); break;
        case 3: list = Design::designIIRLowpassHighOrderButterworthMethod (c.frequency, c.sampleRate, c.order); break;
        // The band-pass comes from the array factory and is then copied into a heap Coefficients
        // object, so that it can live in the reference-counted list like the others.
        case 4: list.add (new Coefficients (juce::dsp::IIR::ArrayCoefficients<float>::makeBandPass (c.sampleRate, c.frequency, c.q))); break;
        case 5: list.add (Coefficients::makeHighShelf (c.sampleRate, c.frequency, c.q, c.gain)); break;
        case 6: list.add (Coefficients::makeLowShelf (c.sampleRate, c.frequency, c.q, c.gain)); break;
        case 7: list.add (Coefficients::makePeakFilter (c.sampleRate, c.frequency, c.q, c.gain)); break;
        case 8: list.add (Coefficients::makeNotch (c.sampleRate, c.frequency, c.q)); break;
        default: break;
    }

    return list;
}

void configure (FilterStage& stage, const DesignCase& c)
{
    // Every setter is called in every case, including q for the Butterworth types and gain for
    // types without a gain. The stage therefore sees a complete configuration whichever fields the
    // type ignores.
    stage.setType (c.type);
    stage.setSampleRate (c.sampleRate);
    stage.setFrequency (c.frequency);
    stage.setOrder (c.order);
    stage.setQ (c.q);
    stage.setGain (c.gain);
}

class FilterStageJuceDesignTest : public ::testing::TestWithParam<DesignCase> {};

TEST_P (FilterStageJuceDesignTest, CoefficientsEqualTheJuceFactory)
{
    const auto& c = GetParam();
    FilterStage stage;
    configure (stage, c);

    // A single sample on channel 0 is enough to run the lazy design of both channels' cascades and
    // to clear both dirty flags.
    stage.processSample (0, 0.0f);

    EXPECT_FALSE (stage.isCoefficientsDirty());
    EXPECT_FALSE (stage.isStateDirty());
    expectDesign (stage, juceDesignFor (c));
}

TEST_P (FilterStageJuceDesignTest, FiltersLikeTheJuceCascade)
{
    const auto& c = GetParam();
    FilterStage stage;
    configure (stage, c);

    // The output is compared with ASSERT_EQ, exact float equality, so the stage must multiply and
    // add in the same order as JUCE's Filter for every section.
    const auto input = makeNoise (2, 256, 7);
    const auto output = processCopy (stage, input);

    for (int channel = 0; channel < 2; ++channel)
    {
        // A fresh reference for each channel starts from cleared memories, as the stage's channel
        // 1 does, rather than carrying on from channel 0's samples.
        ReferenceCascade reference (juceDesignFor (c));

        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (channel, i), reference.processSample (input.getSample (channel, i)))
                << "channel " << channel << ", sample " << i;
    }
}

// Columns are name, type code, sample rate, frequency, order, q and gain. The two order-9 rows at
// 10 Hz are the engine's DC blocker at 48 kHz and 44.1 kHz, both rates at which the rate table
// further down expects every section to run in single precision.
const DesignCase juceDesignCases[] = {
    { "AllPassOneSection",        1, 48000.0,  1000.0f,  1, 1.0f,     1.0f },
    { "AllPassTwoSectionsLowQ",   1, 44100.0,  300.0f,   2, 0.7071f,  1.0f },
    { "AllPassHighQ",             1, 96000.0,  12000.0f, 1, 4.0f,     1.0f },
    { "HighPassOrder1",           2, 48000.0,  100.0f,   1, 1.0f,     1.0f },
    { "HighPassOrder2",           2, 44100.0,  250.0f,   2, 1.0f,     1.0f },
    { "HighPassOrder9DcBlocker",  2, 48000.0,  10.0f,    9, 1.0f,     1.0f },
    { "HighPassOrder9DcBlockerAt44k1", 2, 44100.0, 10.0f, 9, 1.0f,    1.0f },
    { "HighPassOrder6",           2, 96000.0,  40.0f,    6, 1.0f,     1.0f },
    { "LowPassOrder3",            3, 48000.0,  5000.0f,  3, 1.0f,     1.0f },
    { "LowPassOrder4",            3, 44100.0,  1000.0f,  4, 1.0f,     1.0f },
    { "LowPassOrder8",            3, 192000.0, 20000.0f, 8, 1.0f,     1.0f },
    { "BandPass",                 4, 48000.0,  1000.0f,  1, 1.0f,     1.0f },
    { "BandPassNarrow",           4, 44100.0,  3000.0f,  1, 8.0f,     1.0f },
    { "HighShelfBoost",           5, 48000.0,  4000.0f,  1, 1.0f,     4.0f },
    { "HighShelfCut",             5, 44100.0,  8000.0f,  1, 0.7071f,  0.25f },
    { "LowShelfBoost",            6, 48000.0,  200.0f,   1, 1.0f,     2.0f },
    { "LowShelfCut",              6, 96000.0,  80.0f,    1, 0.5f,     0.1f },
    { "PeakBoost",                7, 48000.0,  1000.0f,  1, 1.0f,     2.0f },
    { "PeakCut",                  7, 44100.0,  2500.0f,  1, 3.0f,     0.5f },
    { "Notch",                    8, 48000.0,  50.0f,    1, 1.0f,     1.0f },
    { "NotchWide",                8, 44100.0,  6000.0f,  1, 0.3f,     1.0f },
};

// The generator turns each row's name into the test name. GoogleTest accepts only letters, digits
// and underscores there, which every name in the table keeps to.
INSTANTIATE_TEST_SUITE_P (FilterStage, FilterStageJuceDesignTest, ::testing::ValuesIn (juceDesignCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

//==============================================================================
// The single-section designs written out in single precision, with pi = 3.1415927

/** {b0, b1, b2, a1, a2} as stored: multiplied by 1 / a0, all zero when a0 is zero. */
std::array<float, 5> normalise (float b0, float b1, float b2, float a0, float a1, float a2)
{
    // A zero a0 gives all-zero coefficients instead of infinities. A nonzero but infinite a0 still
    // gives a0Inv of 0.
    const auto a0Inv = a0 != 0.0f ? 1.0f / a0 : 0.0f;
    return { b0 * a0Inv, b1 * a0Inv, b2 * a0Inv, a1 * a0Inv, a2 * a0Inv };
}

std::array<float, 5> writtenOutDesign (int type, double sampleRate, float frequency, float Q, float gain)
{
    // The test expects bit-for-bit equality, so every step here runs in float and must match the
    // stage's own arithmetic operation for operation. That includes the literal pi of 3.1415927f
    // and 2 pi of 6.2831855f.
    const auto sr = static_cast<float> (sampleRate);
    const auto pi = 3.1415927f;

    if (type == 1 || type == 4 || type == 8)
    {
        // n is the cotangent of pi f / sr. For example, 1000 Hz at 48 kHz gives tan 0.06545 =
        // 0.06554, so n is about 15.26. With Q = 1 the denominator is 1 + 15.26 + 232.87 = 249.13,
        // so c1 is about 0.004014.
        const auto n = 1.0f / std::tan (pi * frequency / sr);
        const auto c1 = 1.0f / (1.0f + n / Q + n * n);

        // The all-pass numerator is its denominator reversed: b0 = a2, b1 = a1 and b2 = 1, with a0
        // already 1.
        if (type == 1)
            return normalise (c1 * (1.0f - n / Q + n * n), 2.0f * c1 * (1.0f - n * n), 1.0f,
                              1.0f, 2.0f * c1 * (1.0f - n * n), c1 * (1.0f - n / Q + n * n));

        // The band-pass shares its denominator with the all-pass and the notch. b1 is zero and b2
        // = -b0 = -c1 n / Q.
        if (type == 4)
            return normalise (c1 * n / Q, 0.0f, -c1 * n / Q,
                              1.0f, 2.0f * c1 * (1.0f - n * n), c1 * (1.0f - n / Q + n * n));

        // The notch numerator has b0 = b2 = c1 (1 + n^2), which puts its zeros on the unit circle
        // at the design frequency.
        return normalise (c1 * (1.0f + n * n), 2.0f * c1 * (1.0f - n * n), c1 * (1.0f + n * n),
                          1.0f, 2.0f * c1 * (1.0f - n * n), c1 * (1.0f - n / Q + n * n));
    }

    // A is the square root of the linear gain, so a gain of 4 gives A = 2. A negative gain gives A
    // = 0 instead of the NaN that sqrt would return.
    const auto A = gain < 0.0f ? 0.0f : std::sqrt (gain);
    // Frequencies below 2 Hz are designed as at 2 Hz. For example, 0.5 Hz at 48 kHz gives w =
    // 6.2831855 * 2 / 48000, about 2.618e-4, the same as 2 Hz.
    const auto w = 6.2831855f * std::max (frequency, 2.0f) / sr;
    const auto cosw = std::cos (w);
    const auto sinw = std::sin (w);

    if (type == 5 || type == 6)
    {
        // beta uses the square root of A. A gain of 4 gives A = 2 and a factor of about 1.414 on
        // sin w / Q.
        const auto beta = std::sqrt (A) * sinw / Q;

        // The high shelf and the low shelf differ only in the signs of the (A - 1) cos w terms and
        // of b1 and a1.
        if (type == 5)
            return normalise (A * ((A + 1.0f) + (A - 1.0f) * cosw + beta),
                              -2.0f * A * ((A - 1.0f) + (A + 1.0f) * cosw),
                              A * ((A + 1.0f) + (A - 1.0f) * cosw - beta),
                              (A + 1.0f) - (A - 1.0f) * cosw + beta,
                              2.0f * ((A - 1.0f) - (A + 1.0f) * cosw),
                              (A + 1.0f) - (A - 1.0f) * cosw - beta);

        return normalise (A * ((A + 1.0f) - (A - 1.0f) * cosw + beta),
                          2.0f * A * ((A - 1.0f) - (A + 1.0f) * cosw),
                          A * ((A + 1.0f) - (A - 1.0f) * cosw - beta),
                          (A + 1.0f) + (A - 1.0f) * cosw + beta,
                          -2.0f * ((A - 1.0f) + (A + 1.0f) * cosw),
                          (A + 1.0f) + (A - 1.0f) * cosw - beta);
    }

    // At A = 0, from a negative gain, alpha / A is infinite. a0 becomes infinite and a0Inv becomes
    // 0, and a2 becomes -inf * 0, a NaN. Only sameFloat's NaN rule lets such a row still compare
    // equal.
    const auto alpha = sinw / (2.0f * Q);
    return normalise (1.0f + alpha * A, -2.0f * cosw, 1.0f - alpha * A,
                      1.0f + alpha / A, -2.0f * cosw, 1.0f - alpha / A);
}

struct WrittenOutCase
{
    const char* name;
    int type;
    double sampleRate;
    float frequency;
    float gain;
};

void PrintTo (const WrittenOutCase& c, std::ostream* os) { *os << c.name; }

class FilterStageWrittenOutDesignTest : public ::testing::TestWithParam<WrittenOutCase> {};

// q and order keep their defaults of 1, so each type designs exactly one section.
TEST_P (FilterStageWrittenOutDesignTest, SectionHoldsTheFormulaValuesBitForBit)
{
    // Q stays at its default of 1, as everywhere in the engine.
    const auto& c = GetParam();
    FilterStage stage;
    stage.setType (c.type);
    stage.setSampleRate (c.sampleRate);
    stage.setFrequency (c.frequency);
    stage.setGain (c.gain);
    // Designs without processing any audio, so the coefficients are read straight from the design
    // step.
    stage.applyPendingDesign();

    const auto& filters = stage.getFilters();
    ASSERT_EQ (filters[0].size(), 1u);

    const auto expected = writtenOutDesign (c.type, c.sampleRate, c.frequency, 1.0f, c.gain);
    const auto& actual = filters[0][0].coefficients->coefficients;
    // Five entries even for types whose order is 1, because these types are designed as one full
    // second-order section.
    ASSERT_EQ (actual.size(), 5);

    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE (sameFloat (actual[i], expected[static_cast<size_t> (i)]))
            << "coefficient " << i << ": " << actual[i] << " vs " << expected[static_cast<size_t> (i)];
}

// The Below2Hz rows check the 2 Hz clamp, down to 0 Hz for the peak, and the NegativeGain rows
// check the A = 0 path, including the NaN it gives the peak.
const WrittenOutCase writtenOutCases[] = {
    { "AllPass1k",               1, 48000.0,  1000.0f,  1.0f },
    { "AllPass10k",              1, 44100.0,  10000.0f, 1.0f },
    { "BandPass1k",              4, 48000.0,  1000.0f,  1.0f },
    { "BandPass150",             4, 96000.0,  150.0f,   1.0f },
    { "HighShelf4k",             5, 48000.0,  4000.0f,  4.0f },
    { "HighShelfCut",            5, 44100.0,  12000.0f, 0.3f },
    { "HighShelfBelow2Hz",       5, 48000.0,  0.5f,     2.0f },
    { "HighShelfNegativeGain",   5, 48000.0,  1000.0f,  -2.0f },
    { "LowShelf200",             6, 48000.0,  200.0f,   2.0f },
    { "LowShelfCut",             6, 96000.0,  60.0f,    0.125f },
    { "LowShelfBelow2Hz",        6, 44100.0,  1.0f,     3.0f },
    { "LowShelfNegativeGain",    6, 48000.0,  300.0f,   -0.5f },
    { "Peak1k",                  7, 48000.0,  1000.0f,  2.0f },
    { "PeakCut",                 7, 44100.0,  7000.0f,  0.5f },
    { "PeakBelow2Hz",            7, 48000.0,  0.0f,     1.5f },
    { "PeakNegativeGain",        7, 48000.0,  1000.0f,  -1.0f },
    { "Notch50",                 8, 48000.0,  50.0f,    1.0f },
    { "Notch5k",                 8, 44100.0,  5000.0f,  1.0f },
};

INSTANTIATE_TEST_SUITE_P (FilterStage, FilterStageWrittenOutDesignTest, ::testing::ValuesIn (writtenOutCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

//==============================================================================
// Construction and setters

TEST (FilterStage, StartsEmptyWithDefaultsAndBothFlagsSet)
{
    FilterStage stage;

    // A new stage has no sections, a sample rate, type and frequency of 0, an order, q and gain of
    // 1, and both flags set, so its first process call designs.
    EXPECT_TRUE (stage.getFilters()[0].empty());
    EXPECT_TRUE (stage.getFilters()[1].empty());
    EXPECT_EQ (stage.getSampleRate(), 0.0);
    EXPECT_EQ (stage.getType(), 0);
    EXPECT_EQ (stage.getFrequency(), 0.0f);
    EXPECT_EQ (stage.getOrder(), 1);
    EXPECT_EQ (stage.getQ(), 1.0f);
    EXPECT_EQ (stage.getGain(), 1.0f);
    EXPECT_TRUE (stage.isCoefficientsDirty());
    EXPECT_TRUE (stage.isStateDirty());
}

struct SetterCase
{
    const char* name;
    // setSameValue must repeat what prepareBandPass set. The Type row sets 4, so the table relies
    // on bandPass being type code 4, which is also band-pass in juceDesignFor.
    std::function<void (FilterStage&)> setSameValue;
    std::function<void (FilterStage&)> setNewValue;
    // True where the change alters the cascade's structure (type, rate, order), which must clear
    // the memories. Frequency, q and gain only swap coefficients and keep the memories.
    bool newValueClearsMemory;
};

void PrintTo (const SetterCase& c, std::ostream* os) { *os << c.name; }

class FilterStageSetterTest : public ::testing::TestWithParam<SetterCase> {};

/** A designed band-pass with both flags cleared, ready to observe what a setter marks. */
void prepareBandPass (FilterStage& stage)
{
    stage.setType (FilterStage::bandPass);
    stage.setSampleRate (48000.0);
    stage.setFrequency (1000.0f);
    stage.setOrder (2);
    stage.setQ (0.5f);
    stage.setGain (2.0f);
    // Designs ahead so that both flags start cleared and any flag seen afterwards comes from the
    // setter under test.
    stage.applyPendingDesign();

    ASSERT_FALSE (stage.isCoefficientsDirty());
    ASSERT_FALSE (stage.isStateDirty());
}

TEST_P (FilterStageSetterTest, SameValueMarksNothing)
{
    FilterStage stage;
    prepareBandPass (stage);

    GetParam().setSameValue (stage);

    EXPECT_FALSE (stage.isCoefficientsDirty());
    EXPECT_FALSE (stage.isStateDirty());
}

TEST_P (FilterStageSetterTest, NewValueMarksTheRedesignAndClearsMemoryOnlyWhereNeeded)
{
    FilterStage stage;
    prepareBandPass (stage);

    GetParam().setNewValue (stage);

    EXPECT_TRUE (stage.isCoefficientsDirty());
    EXPECT_EQ (stage.isStateDirty(), GetParam().newValueClearsMemory);
}

const SetterCase setterCases[] = {
    { "Type",       [] (FilterStage& s) { s.setType (4); },           [] (FilterStage& s) { s.setType (8); },            true },
    { "SampleRate", [] (FilterStage& s) { s.setSampleRate (48000.0); }, [] (FilterStage& s) { s.setSampleRate (44100.0); }, true },
    { "Order",      [] (FilterStage& s) { s.setOrder (2); },          [] (FilterStage& s) { s.setOrder (3); },           true },
    { "Frequency",  [] (FilterStage& s) { s.setFrequency (1000.0f); }, [] (FilterStage& s) { s.setFrequency (1000.5f); }, false },
    { "Q",          [] (FilterStage& s) { s.setQ (0.5f); },           [] (FilterStage& s) { s.setQ (0.75f); },           false },
    { "Gain",       [] (FilterStage& s) { s.setGain (2.0f); },        [] (FilterStage& s) { s.setGain (3.0f); },         false },
};

INSTANTIATE_TEST_SUITE_P (FilterStage, FilterStageSetterTest, ::testing::ValuesIn (setterCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (FilterStage, NaNFrequencyAlwaysCountsAsAChange)
{
    // An unknown type designs nothing, so the flags can be cleared without designing at NaN.
    FilterStage stage;
    stage.setType (9);
    // NaN never compares equal to anything, including itself, so a stored NaN frequency can never
    // match a new one.
    stage.setFrequency (std::numeric_limits<float>::quiet_NaN());
    stage.applyPendingDesign();
    ASSERT_FALSE (stage.isCoefficientsDirty());

    stage.setFrequency (std::numeric_limits<float>::quiet_NaN());

    EXPECT_TRUE (stage.isCoefficientsDirty());
    // The frequency setter marks only the coefficients, as in the setter table, even when the
    // value is NaN.
    EXPECT_FALSE (stage.isStateDirty());
}

//==============================================================================
// Pass-through without design

juce::AudioBuffer<float> makeAwkwardSignal()
{
    // Noise plus values that any arithmetic would disturb: denormals, extremes, signed zero.
    auto buffer = makeNoise (2, 256, 3);
    // 1e-40 and -1e-42 are float denormals, below the smallest normal float of about 1.18e-38.
    const float specials[] = { 1.0e-40f, -1.0e-42f, std::numeric_limits<float>::max(),
                               -std::numeric_limits<float>::max(), -0.0f, 1.0e30f, 3.0f };

    // Sample positions 10 + 20 i + channel put the seven values at 10 to 130 on channel 0 and at
    // 11 to 131 on channel 1, all within the 256 samples.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 7; ++i)
            buffer.setSample (channel, 10 + i * 20 + channel, specials[i]);

    return buffer;
}

struct PassThroughCase
{
    const char* name;
    int type;
    float gain;
};

void PrintTo (const PassThroughCase& c, std::ostream* os) { *os << c.name; }

class FilterStagePassThroughTest : public ::testing::TestWithParam<PassThroughCase> {};

// Types that do not filter must return the input untouched without designing anything. memcmp
// catches differences that == would miss, such as -0 turning into +0 or a changed NaN payload.
TEST_P (FilterStagePassThroughTest, OutputEqualsInputBitForBitWithoutDesigning)
{
    FilterStage stage;
    stage.setType (GetParam().type);
    stage.setSampleRate (48000.0);
    stage.setFrequency (1000.0f);
    stage.setGain (GetParam().gain);

    const auto input = makeAwkwardSignal();
    const auto output = processCopy (stage, input);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (std::memcmp (output.getReadPointer (channel) + i, input.getReadPointer (channel) + i, sizeof (float)), 0)
                << "channel " << channel << ", sample " << i;

    EXPECT_TRUE (stage.getFilters()[0].empty());
    EXPECT_TRUE (stage.getFilters()[1].empty());
    // Both flags stay set after processing, which shows that the pass-through path ran no design
    // step.
    EXPECT_TRUE (stage.isCoefficientsDirty());
    EXPECT_TRUE (stage.isStateDirty());
}

// Type 0 passes at any gain. Type 7, the peak in juceDesignFor, only passes at a gain of exactly
// 1.
const PassThroughCase passThroughCases[] = {
    { "None",          0, 1.0f },
    { "NoneWithGain",  0, 2.0f },
    { "PeakAtUnity",   7, 1.0f },
};

INSTANTIATE_TEST_SUITE_P (FilterStage, FilterStagePassThroughTest, ::testing::ValuesIn (passThroughCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// A gain only 0.0001 above unity already makes the peak filter, so the pass-through applies to
// exactly unity alone. The output must also equal JUCE's peak filter sample for sample.
TEST (FilterStage, PeakSlightlyAboveUnityFilters)
{
    FilterStage stage;
    stage.setType (FilterStage::peak);
    stage.setSampleRate (48000.0);
    stage.setFrequency (1000.0f);
    stage.setGain (1.0001f);

    const auto input = makeNoise (2, 512, 11);
    const auto output = processCopy (stage, input);

    EXPECT_TRUE (buffersDiffer (output, input));
    ASSERT_EQ (stage.getFilters()[0].size(), 1u);

    CoefficientsList expected;
    expected.add (Coefficients::makePeakFilter (48000.0, 1000.0f, 1.0f, 1.0001f));

    for (int channel = 0; channel < 2; ++channel)
    {
        ReferenceCascade reference (expected);

        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (channel, i), reference.processSample (input.getSample (channel, i)));
    }
}

TEST (FilterStage, SuspendedTypeKeepsTheOldSectionsUntilFilteringReturns)
{
    FilterStage stage;
    stage.setType (FilterStage::bandPass);
    stage.setSampleRate (48000.0);
    stage.setFrequency (1000.0f);
    // Processing once designs the band-pass, so there is an old section for the suspension to
    // keep.
    processCopy (stage, makeNoise (2, 64, 1));

    const auto* designed = stage.getFilters()[0][0].coefficients.get();

    // Type 0, and type 7 at its default gain of 1, both suspend filtering. The stage must pass
    // audio through while keeping the earlier sections by pointer and leaving both flags set.
    for (const int suspending : { 0, 7 })
    {
        stage.setType (suspending);

        const auto input = makeNoise (2, 64, 2);
        expectSameBuffers (processCopy (stage, input), input);

        ASSERT_EQ (stage.getFilters()[0].size(), 1u);
        EXPECT_EQ (stage.getFilters()[0][0].coefficients.get(), designed);
        EXPECT_TRUE (stage.isCoefficientsDirty());
        EXPECT_TRUE (stage.isStateDirty());
    }

    // Back to filtering: a fresh design with cleared memories, as if nothing had been processed.
    stage.setType (FilterStage::bandPass);
    // Returning to the band-pass must behave like a new stage: a fresh design with cleared
    // memories, so the 64 suspended samples leave no trace.
    FilterStage fresh;
    fresh.setType (FilterStage::bandPass);
    fresh.setSampleRate (48000.0);
    fresh.setFrequency (1000.0f);

    const auto input = makeNoise (2, 128, 3);
    expectSameBuffers (processCopy (stage, input), processCopy (fresh, input));
}

//==============================================================================
// The engine's DC blocker

TEST (FilterStage, NinthOrderHighPassHasOneFirstOrderAndFourSecondOrderSections)
{
    FilterStage stage;
    configureAsDcBlocker (stage);
    stage.processSample (0, 0.0f);

    const auto& filters = stage.getFilters();

    for (const auto& cascade : filters)
    {
        // (9 + 1) / 2 = 5 sections, the first of them first-order.
        ASSERT_EQ (cascade.size(), 5u);
        EXPECT_EQ (cascade[0].coefficients->getFilterOrder(), 1u);

        for (size_t i = 1; i < 5; ++i)
            EXPECT_EQ (cascade[i].coefficients->getFilterOrder(), 2u);
    }

    // The Q of a normalised high-pass section follows from a2 = (s - d) / (s + d),
    // with s = 1 + n^2, d = n / Q and n = tan (pi f / sr).
    const double expectedQ[] = { 0.532, 0.653, 1.0, 2.879 };
    // tan (pi 10 / 48000) is about 6.545e-4, so s exceeds 1 by only about 4.3e-7.
    const auto n = std::tan (juce::MathConstants<double>::pi * 10.0 / 48000.0);
    const auto s = 1.0 + n * n;

    for (size_t i = 1; i < 5; ++i)
    {
        // Index 4 of a second-order section is a2. Solving a2 = (s - d) / (s + d) for d gives the
        // next line, and Q = n / d.
        const auto a2 = static_cast<double> (filters[0][i].coefficients->coefficients[4]);
        const auto d = s * (1.0 - a2) / (1.0 + a2);
        EXPECT_NEAR (n / d, expectedQ[i - 1], 0.002) << "section " << i;
    }

    expectDesign (stage, dcBlockerDesign());
}

TEST (FilterStage, NinthOrderHighPassRemovesAConstantInput)
{
    FilterStage stage;
    configureAsDcBlocker (stage);

    juce::AudioBuffer<float> buffer (2, 48000);
    float lastPeak = 0.0f;

    // Four one-second blocks of constants, 1.0 on one channel and -0.5 on the other. Only the last
    // block's peak is kept, after three seconds of settling.
    for (int second = 0; second < 4; ++second)
    {
        buffer.clear();
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 1.0f, buffer.getNumSamples());
        juce::FloatVectorOperations::fill (buffer.getWritePointer (1), -0.5f, buffer.getNumSamples());
        processInPlace (stage, buffer);
        // Without a channel argument, getMagnitude takes the largest absolute sample over both
        // channels.
        lastPeak = buffer.getMagnitude (0, buffer.getNumSamples());
    }

    EXPECT_LT (lastPeak, 1.0e-5f);
}

struct MagnitudeCase
{
    const char* name;
    int type;
    double sampleRate;
    float cutOff;
    int order;
    double toleranceDb;
};

void PrintTo (const MagnitudeCase& c, std::ostream* os) { *os << c.name; }

class FilterStageButterworthResponseTest : public ::testing::TestWithParam<MagnitudeCase> {};

TEST_P (FilterStageButterworthResponseTest, FollowsTheButterworthMagnitude)
{
    const auto& c = GetParam();
    FilterStage stage;
    stage.setType (c.type);
    stage.setSampleRate (c.sampleRate);
    stage.setFrequency (c.cutOff);
    stage.setOrder (c.order);
    stage.applyPendingDesign();

    const auto& cascade = stage.getFilters()[0];
    // One section per two orders, rounded up: order 1 gives 1 section, 5 gives 3 and 9 gives 5.
    ASSERT_EQ (cascade.size(), static_cast<size_t> ((c.order + 1) / 2));

    auto responseDb = [&] (double f)
    {
        double magnitude = 1.0;

        for (const auto& section : cascade)
            magnitude *= section.coefficients->getMagnitudeForFrequency (f, c.sampleRate);

        return 20.0 * std::log10 (magnitude);
    };

    // The bilinear transform with pre-warping: |H|^2 = 1 / (1 + r^(2 order)) where r is the
    // ratio of the warped frequencies (inverted for the high-pass).
    auto butterworthDb = [&] (double f)
    {
        // At f equal to the cut-off the warped ratio is 1, so |H|^2 = 1/2 and the level is -10
        // log10 2 = -3.0103 dB, the value checked first.
        const auto warped = std::tan (juce::MathConstants<double>::pi * f / c.sampleRate)
                          / std::tan (juce::MathConstants<double>::pi * c.cutOff / c.sampleRate);
        const auto r = c.type == FilterStage::butterworthLowPass ? warped : 1.0 / warped;
        return -10.0 * std::log10 (1.0 + std::pow (r, 2.0 * c.order));
    };

    EXPECT_NEAR (responseDb (c.cutOff), -3.0103, 0.02);

    for (const double factor : { 0.25, 0.5, 0.8, 1.25, 2.0, 4.0 })
    {
        const auto f = c.cutOff * factor;
        const auto expected = butterworthDb (f);

        // Points below -120 dB are skipped. For example, LowPassOrder7 at four times 5 kHz gives a
        // warped ratio of about 18.2 and 18.2^14, about 4e17, so -176 dB. The DC blocker at a
        // quarter of 10 Hz gives r of about 4 and 4^18 = 2^36, so -108 dB, which is kept.
        if (expected > -120.0)
        {
            // The tolerance grows by 0.2 percent of the expected level. At -108 dB the DC
            // blocker's tolerance becomes 0.2 + 0.217 = 0.417 dB.
            EXPECT_NEAR (responseDb (f), expected, c.toleranceDb + std::abs (expected) * 0.002) << "at " << f << " Hz";
        }
    }
}

const MagnitudeCase magnitudeCases[] = {
    // At 10 Hz the poles sit so close to z = 1 that single-precision coefficients move the
    // skirt by about 0.1 dB; the cut-off itself stays at -3 dB.
    { "DcBlocker",       2, 48000.0,  10.0f,    9, 0.2 },
    { "HighPassOrder2",  2, 44100.0,  200.0f,   2, 0.05 },
    { "HighPassOrder5",  2, 96000.0,  1000.0f,  5, 0.05 },
    { "LowPassOrder1",   3, 48000.0,  2000.0f,  1, 0.05 },
    { "LowPassOrder4",   3, 48000.0,  1000.0f,  4, 0.05 },
    { "LowPassOrder7",   3, 44100.0,  5000.0f,  7, 0.05 },
};

INSTANTIATE_TEST_SUITE_P (FilterStage, FilterStageButterworthResponseTest, ::testing::ValuesIn (magnitudeCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

//==============================================================================
// Sections that single precision cannot run as designed

/** One row: the DC blocker at a rate, and which of its five sections run in double precision. */
struct DcBlockerRateCase
{
    const char* name;
    double sampleRate;
    // One entry per section of the ninth-order design, the first-order section first.
    std::array<bool, 5> inDouble;
};

void PrintTo (const DcBlockerRateCase& c, std::ostream* os) { *os << c.name; }

class FilterStageDcBlockerAtEveryRate : public ::testing::TestWithParam<DcBlockerRateCase> {};

TEST_P (FilterStageDcBlockerAtEveryRate, RunsOnlyTheSectionsFloatCannotHoldInDoublePrecision)
{
    // The first-order section keeps its pole 2 pi 10 / rate inside the circle, 1.6e-4 even at
    // 384 kHz, which a float resolves. The second-order ones have 1 + a1 + a2 of about
    // (2 pi 10 / rate)^2, which float arithmetic needs to be at least 1e-6: true up to 48 kHz
    // (1.7e-6), not from 88.2 kHz (5.1e-7) on; from 192 kHz (1.1e-7) on it is below a single step
    // of a1 near -2, and float would not even keep them stable.
    const auto& c = GetParam();
    FilterStage stage;
    configureAsDcBlocker (stage, c.sampleRate);
    // Designing ahead is enough to fix each section's precision, with no audio processed.
    stage.applyPendingDesign();

    ASSERT_EQ (stage.getFilters()[0].size(), 5u);

    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ (stage.runsInDoublePrecision (i), c.inDouble[i]) << "section " << i;
}

TEST_P (FilterStageDcBlockerAtEveryRate, RemovesAConstantAndCutsTenHertzByThreeDecibels)
{
    const auto& c = GetParam();
    // One second in samples. Three seconds make 24000 samples at 8 kHz and 1152000 at 384 kHz.
    const auto second = (int) c.sampleRate;

    // A 10 Hz sine at half scale on a constant of 0.25: two seconds to settle, one to measure.
    juce::AudioBuffer<float> buffer (2, 3 * second);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, 0.25f + 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 10.0 * i / c.sampleRate));

    FilterStage stage;
    configureAsDcBlocker (stage, c.sampleRate);

    // Processed in 512-sample blocks, as a host would deliver them. At 44.1 kHz the 132300 samples
    // give 258 full blocks and a last one of 204.
    for (int start = 0; start < buffer.getNumSamples(); start += 512)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        auto part = block.getSubBlock ((size_t) start, (size_t) juce::jmin (512, buffer.getNumSamples() - start));
        stage.process (juce::dsp::ProcessContextReplacing<float> (part));
    }

    for (int ch = 0; ch < 2; ++ch)
    {
        double sum = 0.0;

        for (int i = 2 * second; i < 3 * second; ++i)
        {
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << "sample " << i;
            sum += buffer.getSample (ch, i);
        }

        // The sum over one second divided by its length is the mean that remains of the 0.25
        // offset, required to fall below 0.001.
        EXPECT_LT (std::abs (sum / second), 1.0e-3) << "channel " << ch;
        const auto measured = SignalMeasures::amplitudeAt (buffer, ch, c.sampleRate, 10.0, 2 * second, second);
        // A 3.0103 dB cut of the 0.5 amplitude leaves about 0.354.
        EXPECT_NEAR (20.0 * std::log10 (measured / 0.5), -3.0103, 0.2) << "channel " << ch;
    }
}

const DcBlockerRateCase dcBlockerRateCases[] = {
    { "At8k",     8000.0,   { false, false, false, false, false } },
    { "At44k1",   44100.0,  { false, false, false, false, false } },
    { "At48k",    48000.0,  { false, false, false, false, false } },
    { "At88k2",   88200.0,  { false, true,  true,  true,  true  } },
    { "At96k",    96000.0,  { false, true,  true,  true,  true  } },
    { "At176k4",  176400.0, { false, true,  true,  true,  true  } },
    { "At192k",   192000.0, { false, true,  true,  true,  true  } },
    { "At352k8",  352800.0, { false, true,  true,  true,  true  } },
    { "At384k",   384000.0, { false, true,  true,  true,  true  } },
};

INSTANTIATE_TEST_SUITE_P (FilterStage, FilterStageDcBlockerAtEveryRate, ::testing::ValuesIn (dcBlockerRateCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (FilterStage, ASectionChangingPrecisionWithTheFrequencyKeepsItsMemory)
{
    // A second-order low cut at 192 kHz: at 60 Hz float holds it, at 10 Hz it runs in double
    // precision. Its memory holds the offset it is cutting away: moved from one design to the
    // other under an offset 2 kHz sine, the output carries on as the sine alone, where a cleared
    // memory would let the whole offset through and die away only over tens of milliseconds.
    constexpr double rate = 192000.0;
    constexpr float offset = 0.25f;
    FilterStage stage;
    // A second-order Butterworth has a single section, so section 0 is the one whose precision
    // changes. The 60 Hz design gives (2 pi 60 / 192000)^2, about 3.9e-6, which float holds; 10 Hz
    // gives about 1.1e-7, which needs double.
    stage.setType (FilterStage::butterworthHighPass);
    stage.setSampleRate (rate);
    stage.setOrder (2);
    stage.setFrequency (60.0f);

    const auto block = 4096;
    float largestError = 0.0f;

    for (int b = 0; b < 12; ++b)
    {
        // Blocks 4 to 7 run at 10 Hz, and the two changes move the section into double precision
        // and back out again.
        if (b == 4)
            stage.setFrequency (10.0f);

        if (b == 8)
            stage.setFrequency (60.0f);

        juce::AudioBuffer<float> buffer (2, block);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
                buffer.setSample (ch, i, offset + 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 2000.0 * (b * block + i) / rate));

        // Keeps the unfiltered block, because the next line overwrites the buffer.
        const auto input = buffer;
        processInPlace (stage, buffer);
        // Precision must follow the current frequency block by block, not only the first design.
        EXPECT_EQ (stage.runsInDoublePrecision (0), b >= 4 && b < 8) << "block " << b;

        // from the third block on the offset has long been cut away at 60 Hz
        if (b >= 2)
            for (int i = 0; i < block; ++i)
                largestError = juce::jmax (largestError, std::abs (buffer.getSample (1, i) - (input.getSample (1, i) - offset)));
    }

    // at 2 kHz the 60 Hz section turns the phase by about 2^0.5 * 60 / 2000 rad: 0.011 of 0.25
    EXPECT_LT (largestError, 0.02f);
}

//==============================================================================
// Memories

TEST (FilterStage, NewFrequencyRedesignsButKeepsTheMemories)
{
    FilterStage stage;
    configureAsDcBlocker (stage);

    // Two noise buffers with different seeds: one before the frequency change and one after it.
    const auto first = makeNoise (2, 300, 21);
    const auto second = makeNoise (2, 300, 22);
    const auto firstOut = processCopy (stage, first);

    // Only the coefficients are marked. The state flag stays clear, so the memories of the first
    // 300 samples must survive into the 25 Hz design.
    stage.setFrequency (25.0f);
    EXPECT_TRUE (stage.isCoefficientsDirty());
    EXPECT_FALSE (stage.isStateDirty());

    const auto secondOut = processCopy (stage, second);
    expectDesign (stage, dcBlockerDesign (48000.0, 25.0f));

    for (int channel = 0; channel < 2; ++channel)
    {
        // The reference replays both halves with one set of JUCE filters, swapping in the 25 Hz
        // coefficients between them without resetting, which is what the stage must match.
        ReferenceCascade reference (dcBlockerDesign());

        for (int i = 0; i < first.getNumSamples(); ++i)
            ASSERT_EQ (firstOut.getSample (channel, i), reference.processSample (first.getSample (channel, i)));

        reference.setCoefficients (dcBlockerDesign (48000.0, 25.0f));

        for (int i = 0; i < second.getNumSamples(); ++i)
            ASSERT_EQ (secondOut.getSample (channel, i), reference.processSample (second.getSample (channel, i)))
                << "channel " << channel << ", sample " << i;
    }

    // Had the memories been cleared, the result would be that of a fresh stage.
    FilterStage fresh;
    configureAsDcBlocker (fresh);
    // A stage that starts at 25 Hz has no history, so its output must differ: proof that the
    // memories mattered.
    fresh.setFrequency (25.0f);
    EXPECT_TRUE (buffersDiffer (secondOut, processCopy (fresh, second)));
}

struct ClearingChangeCase
{
    const char* name;
    std::function<void (FilterStage&)> change;
};

void PrintTo (const ClearingChangeCase& c, std::ostream* os) { *os << c.name; }

class FilterStageClearingChangeTest : public ::testing::TestWithParam<ClearingChangeCase> {};

// Each change here alters the structure, so all memories must be cleared before the next sample.
// Afterwards the stage must behave exactly like a fresh stage given the same settings.
TEST_P (FilterStageClearingChangeTest, ClearsEveryMemoryBeforeTheNextSample)
{
    FilterStage stage;
    configureAsDcBlocker (stage);
    processCopy (stage, makeNoise (2, 500, 31));

    GetParam().change (stage);

    FilterStage fresh;
    configureAsDcBlocker (fresh);
    GetParam().change (fresh);

    // Silence shows left-over memory directly; noise then checks the whole new design.
    juce::AudioBuffer<float> silence (2, 64);
    silence.clear();
    const auto silentOut = processCopy (stage, silence);
    // Any memory left over from the 500 noise samples would show up as nonzero output on silence,
    // so the required peak is exactly 0.
    EXPECT_EQ (silentOut.getMagnitude (0, 64), 0.0f);

    // The fresh stage also runs the silence, so both stages have designed and processed the same
    // input before the noise is compared.
    processCopy (fresh, silence);
    const auto input = makeNoise (2, 256, 32);
    expectSameBuffers (processCopy (stage, input), processCopy (fresh, input));
}

const ClearingChangeCase clearingChangeCases[] = {
    { "SampleRate", [] (FilterStage& s) { s.setSampleRate (44100.0); } },
    { "Type",       [] (FilterStage& s) { s.setType (FilterStage::butterworthLowPass); s.setFrequency (1000.0f); } },
    { "TypeOnly",   [] (FilterStage& s) { s.setType (FilterStage::notch); } },
    { "Order",      [] (FilterStage& s) { s.setOrder (4); } },
    { "SameOrder",  [] (FilterStage& s) { s.setOrder (4); s.setOrder (9); } },
};

INSTANTIATE_TEST_SUITE_P (FilterStage, FilterStageClearingChangeTest, ::testing::ValuesIn (clearingChangeCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (FilterStage, PreparingAgainWithTheSameSettingsKeepsTheMemories)
{
    FilterStage stage;
    configureAsDcBlocker (stage);

    const auto first = makeNoise (2, 400, 41);
    const auto second = makeNoise (2, 400, 42);
    processCopy (stage, first);

    configureAsDcBlocker (stage);
    // Repeating identical settings, as a second prepareToPlay would, marks nothing.
    EXPECT_FALSE (stage.isCoefficientsDirty());
    EXPECT_FALSE (stage.isStateDirty());

    const auto secondOut = processCopy (stage, second);

    FilterStage continuous;
    configureAsDcBlocker (continuous);
    processCopy (continuous, first);
    // The continuous stage processed both buffers without interruption, so equal output means no
    // memory was lost.
    expectSameBuffers (secondOut, processCopy (continuous, second));
}

TEST (FilterStage, SkippedBlocksResumeFromTheLastProcessedSample)
{
    // The engine skips the stage while its switch is off; filtering then continues where it
    // stopped, exactly as if the skipped blocks had never existed.
    FilterStage skipping;
    configureAsDcBlocker (skipping);

    const auto first = makeNoise (2, 512, 51);
    const auto third = makeNoise (2, 512, 53);

    // The second block is never processed by this stage. The test requires the third block to
    // continue exactly where the first one stopped.
    const auto firstOut = processCopy (skipping, first);
    const auto thirdOut = processCopy (skipping, third);

    juce::AudioBuffer<float> joined (2, 1024);

    for (int channel = 0; channel < 2; ++channel)
    {
        joined.copyFrom (channel, 0, first, channel, 0, 512);
        joined.copyFrom (channel, 512, third, channel, 0, 512);
    }

    FilterStage continuous;
    configureAsDcBlocker (continuous);
    const auto joinedOut = processCopy (continuous, joined);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 512; ++i)
        {
            // The joined buffer puts the third block directly after the first, which is what the
            // skipping stage must reproduce.
            ASSERT_EQ (firstOut.getSample (channel, i), joinedOut.getSample (channel, i));
            ASSERT_EQ (thirdOut.getSample (channel, i), joinedOut.getSample (channel, 512 + i));
        }
}

//==============================================================================
// Channels

TEST (FilterStage, ChannelsShareCoefficientsButNotMemories)
{
    FilterStage stage;
    configureAsDcBlocker (stage);

    auto buffer = makeNoise (2, 1024, 61);
    // Channel 1 is silent while channel 0 carries noise. If the channels shared memories, channel
    // 0's signal would leak into channel 1's output.
    buffer.clear (1, 0, 1024);
    processInPlace (stage, buffer);

    EXPECT_GT (buffer.getMagnitude (0, 0, 1024), 0.0f);

    // Every sample on the silent channel must stay exactly 0.
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ (buffer.getSample (1, i), 0.0f) << "sample " << i;

    const auto& filters = stage.getFilters();
    ASSERT_EQ (filters[1].size(), filters[0].size());

    for (size_t i = 0; i < filters[0].size(); ++i)
        EXPECT_EQ (filters[1][i].coefficients.get(), filters[0][i].coefficients.get());
}

TEST (FilterStage, ChannelsBeyondTheSecondPassUnchanged)
{
    FilterStage stage;
    configureAsDcBlocker (stage);

    const auto input = makeNoise (3, 256, 71);
    const auto output = processCopy (stage, input);

    // Only the first two channels are filtered. A third channel in the block must come out
    // untouched.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (output.getSample (2, i), input.getSample (2, i));

    // The first two channels are filtered exactly as in a stereo block.
    FilterStage stereo;
    configureAsDcBlocker (stereo);
    juce::AudioBuffer<float> stereoInput (2, 256);

    for (int channel = 0; channel < 2; ++channel)
        stereoInput.copyFrom (channel, 0, input, channel, 0, 256);

    const auto stereoOutput = processCopy (stereo, stereoInput);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (output.getSample (channel, i), stereoOutput.getSample (channel, i));

    // A channel index outside 0 and 1, including a negative one, returns the input sample
    // unchanged.
    EXPECT_EQ (stage.processSample (5, 0.75f), 0.75f);
    EXPECT_EQ (stage.processSample (-1, -0.25f), -0.25f);
}

//==============================================================================
// Unknown types and section counts

class FilterStageUnknownTypeTest : public ::testing::TestWithParam<int> {};

// Unlike the suspending types 0 and unity peak, an unknown type drops the old sections and clears
// both flags. Later process calls then pass audio through without trying to design.
TEST_P (FilterStageUnknownTypeTest, EmptiesBothCascadesAndPassesUnchanged)
{
    FilterStage stage;
    configureAsDcBlocker (stage);
    processCopy (stage, makeNoise (2, 64, 81));
    ASSERT_EQ (stage.getFilters()[0].size(), 5u);

    stage.setType (GetParam());

    const auto input = makeAwkwardSignal();
    expectSameBuffers (processCopy (stage, input), input);

    EXPECT_TRUE (stage.getFilters()[0].empty());
    EXPECT_TRUE (stage.getFilters()[1].empty());
    EXPECT_FALSE (stage.isCoefficientsDirty());
    EXPECT_FALSE (stage.isStateDirty());
}

INSTANTIATE_TEST_SUITE_P (FilterStage, FilterStageUnknownTypeTest, ::testing::Values (9, -1, 100),
                          [] (const auto& testInfo)
                          {
                              // GoogleTest names may not contain a minus sign, so -1 becomes
                              // Minus1.
                              return testInfo.param < 0 ? "Minus" + std::to_string (-testInfo.param)
                                                    : std::to_string (testInfo.param);
                          });

TEST (FilterStage, AllPassOrderThreeGivesThreeIdenticalSeparateSections)
{
    FilterStage stage;
    stage.setType (FilterStage::allPass);
    stage.setSampleRate (48000.0);
    stage.setFrequency (800.0f);
    stage.setOrder (3);
    stage.applyPendingDesign();

    const auto& cascade = stage.getFilters()[0];
    ASSERT_EQ (cascade.size(), 3u);

    // A single JUCE design whose values every one of the three sections must equal bit for bit,
    // while still being three separate objects.
    const auto expected = Coefficients::makeAllPass (48000.0, 800.0f, 1.0f);

    for (size_t i = 0; i < 3; ++i)
    {
        expectSameCoefficients (*cascade[i].coefficients, *expected, "section " + std::to_string (i));

        for (size_t j = 0; j < i; ++j)
            EXPECT_NE (cascade[i].coefficients.get(), cascade[j].coefficients.get());
    }
}

TEST (FilterStage, AllPassWithoutSectionsPassesUnchanged)
{
    // An order of 0 or below gives no all-pass sections, and audio then passes through unchanged.
    for (const int order : { 0, -2 })
    {
        FilterStage stage;
        stage.setType (FilterStage::allPass);
        stage.setSampleRate (48000.0);
        stage.setFrequency (800.0f);
        stage.setOrder (order);

        const auto input = makeAwkwardSignal();
        expectSameBuffers (processCopy (stage, input), input);
        EXPECT_TRUE (stage.getFilters()[0].empty()) << "order " << order;
        EXPECT_TRUE (stage.getFilters()[1].empty()) << "order " << order;
    }
}

//==============================================================================
// Shelves and peak: clamped frequency, negative gain

struct LowFrequencyCase
{
    const char* name;
    int type;
    float frequency;
};

void PrintTo (const LowFrequencyCase& c, std::ostream* os) { *os << c.name; }

class FilterStageLowFrequencyTest : public ::testing::TestWithParam<LowFrequencyCase> {};

TEST_P (FilterStageLowFrequencyTest, DesignsAsAtTwoHertz)
{
    const auto& c = GetParam();

    auto designAt = [&] (float frequency)
    {
        FilterStage stage;
        stage.setType (c.type);
        stage.setSampleRate (48000.0);
        stage.setFrequency (frequency);
        stage.setGain (3.0f);
        stage.applyPendingDesign();
        // Every design here is a single section, so front() is the only one.
        return stage.getFilters()[0].front().coefficients;
    };

    const auto low = designAt (c.frequency);
    const auto atTwoHertz = designAt (2.0f);
    expectSameCoefficients (*low, *atTwoHertz, c.name);

    // A frequency just above the clamp designs something else, so the clamp is not vacuous.
    const auto above = designAt (3.0f);
    // Index 3 is a1, which does change between 2 Hz and 3 Hz, so equality at lower frequencies can
    // only come from the clamp.
    EXPECT_NE (above->coefficients[3], atTwoHertz->coefficients[3]);
}

const LowFrequencyCase lowFrequencyCases[] = {
    { "HighShelfAtZero",    5, 0.0f },
    { "HighShelfAtOne",     5, 1.0f },
    { "LowShelfAtHalf",     6, 0.5f },
    { "LowShelfJustBelow",  6, 1.999f },
    { "PeakAtZero",         7, 0.0f },
    { "PeakNegative",       7, -100.0f },
};

INSTANTIATE_TEST_SUITE_P (FilterStage, FilterStageLowFrequencyTest, ::testing::ValuesIn (lowFrequencyCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

class FilterStageNegativeGainTest : public ::testing::TestWithParam<int> {};

TEST_P (FilterStageNegativeGainTest, TreatsANegativeGainAsZero)
{
    auto designWith = [&] (float gain)
    {
        FilterStage stage;
        stage.setType (GetParam());
        stage.setSampleRate (48000.0);
        stage.setFrequency (1000.0f);
        stage.setGain (gain);
        stage.applyPendingDesign();
        return stage.getFilters()[0].front().coefficients;
    };

    // Gains of -0.5 and -4 must design exactly what a gain of 0 does, via the A = 0 path. For the
    // peak that includes the NaN in a2 traced in writtenOutDesign.
    const auto atZero = designWith (0.0f);

    for (const float gain : { -0.5f, -4.0f })
        expectSameCoefficients (*designWith (gain), *atZero, "gain " + std::to_string (gain));

    // A shelf at A = 0 removes its own band entirely: the high shelf has no gain at Nyquist,
    // the low shelf none at DC.
    if (GetParam() == FilterStage::highShelf)
    {
        // 24000 Hz is Nyquist at 48 kHz. At A = 0 every high-shelf numerator term carries a factor
        // of A, so the response there is 0.
        EXPECT_NEAR (atZero->getMagnitudeForFrequency (24000.0, 48000.0), 0.0, 1.0e-6);
    }

    if (GetParam() == FilterStage::lowShelf)
    {
        // The low shelf likewise has a zero numerator at A = 0, so its response at DC is 0.
        EXPECT_NEAR (atZero->getMagnitudeForFrequency (0.0, 48000.0), 0.0, 1.0e-6);
    }
}

INSTANTIATE_TEST_SUITE_P (FilterStage, FilterStageNegativeGainTest,
                          ::testing::Values (FilterStage::highShelf, FilterStage::lowShelf, FilterStage::peak),
                          [] (const auto& testInfo) { return "Type" + std::to_string (testInfo.param); });

//==============================================================================
// Designing ahead of the audio thread

struct PendingDesignCase
{
    const char* name;
    std::function<void (FilterStage&)> setUp;
};

void PrintTo (const PendingDesignCase& c, std::ostream* os) { *os << c.name; }

class FilterStagePendingDesignTest : public ::testing::TestWithParam<PendingDesignCase> {};

TEST_P (FilterStagePendingDesignTest, DesigningAheadChangesNoOutput)
{
    FilterStage ahead, lazy;
    GetParam().setUp (ahead);
    GetParam().setUp (lazy);

    // Only one stage designs ahead. After the same input both must give identical output, flags
    // and section counts, so applyPendingDesign may only take on work that processing would
    // otherwise do.
    ahead.applyPendingDesign();

    const auto input = makeNoise (2, 512, 91);
    expectSameBuffers (processCopy (ahead, input), processCopy (lazy, input));

    EXPECT_EQ (ahead.isCoefficientsDirty(), lazy.isCoefficientsDirty());
    EXPECT_EQ (ahead.isStateDirty(), lazy.isStateDirty());
    EXPECT_EQ (ahead.getFilters()[0].size(), lazy.getFilters()[0].size());
    EXPECT_EQ (ahead.getFilters()[1].size(), lazy.getFilters()[1].size());
}

// Besides the redesign cases, SuspendedByNone, PeakAtUnity, UnknownType and NothingPending check
// the paths where designing ahead must change nothing.
const PendingDesignCase pendingDesignCases[] = {
    { "FreshDcBlocker",   [] (FilterStage& s) { configureAsDcBlocker (s); } },
    { "NewFrequency",     [] (FilterStage& s) { configureAsDcBlocker (s); processCopy (s, makeNoise (2, 200, 92)); s.setFrequency (30.0f); } },
    { "NewSampleRate",    [] (FilterStage& s) { configureAsDcBlocker (s); processCopy (s, makeNoise (2, 200, 93)); s.setSampleRate (96000.0); } },
    { "NewOrder",         [] (FilterStage& s) { configureAsDcBlocker (s); processCopy (s, makeNoise (2, 200, 94)); s.setOrder (3); } },
    { "SuspendedByNone",  [] (FilterStage& s) { configureAsDcBlocker (s); processCopy (s, makeNoise (2, 200, 95)); s.setType (0); } },
    { "PeakAtUnity",      [] (FilterStage& s) { s.setType (7); s.setSampleRate (48000.0); s.setFrequency (500.0f); } },
    { "UnknownType",      [] (FilterStage& s) { configureAsDcBlocker (s); processCopy (s, makeNoise (2, 200, 96)); s.setType (12); } },
    { "NothingPending",  [] (FilterStage& s) { configureAsDcBlocker (s); processCopy (s, makeNoise (2, 200, 97)); } },
};

INSTANTIATE_TEST_SUITE_P (FilterStage, FilterStagePendingDesignTest, ::testing::ValuesIn (pendingDesignCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (FilterStage, DesigningAheadLeavesSuspendedTypesAlone)
{
    FilterStage stage;
    stage.setType (FilterStage::notch);
    stage.setSampleRate (48000.0);
    stage.setFrequency (60.0f);
    stage.applyPendingDesign();
    const auto* designed = stage.getFilters()[0][0].coefficients.get();

    for (const int suspending : { 0, 7 })
    {
        stage.setType (suspending);
        // Designing ahead while suspended must neither design nor drop the old sections. Both
        // flags stay set until filtering returns.
        stage.applyPendingDesign();

        EXPECT_TRUE (stage.isCoefficientsDirty());
        EXPECT_TRUE (stage.isStateDirty());
        ASSERT_EQ (stage.getFilters()[0].size(), 1u);
        EXPECT_EQ (stage.getFilters()[0][0].coefficients.get(), designed);
    }
}

TEST (FilterStage, ProcessingAllocatesNothingOnceTheDesignIsDone)
{
    FilterStage stage;
    configureAsDcBlocker (stage);
    auto buffer = makeNoise (2, 512, 101);

    // Designed ahead, so the processing inside the counted scope has no design step to run.
    stage.applyPendingDesign();

    {
        ScopedAllocationCounter counter;
        processInPlace (stage, buffer);
        processInPlace (stage, buffer);
        EXPECT_EQ (counter.count(), 0u);
    }

    // A new frequency, designed ahead as prepareToPlay does it.
    stage.setFrequency (20.0f);
    // Even a frequency change allocates nothing in the next block once it has been designed ahead.
    stage.applyPendingDesign();

    {
        ScopedAllocationCounter counter;
        processInPlace (stage, buffer);
        EXPECT_EQ (counter.count(), 0u);
    }
}

TEST (FilterStage, ProcessingAllocatesNothingAfterTheFirstDesigningBlock)
{
    FilterStage stage;
    configureAsDcBlocker (stage);
    auto buffer = makeNoise (2, 512, 111);

    {
        // The lazy design itself allocates; this also shows that the counter sees it.
        ScopedAllocationCounter counter;
        // This block runs the lazy design inside the counted scope, so a count above 0 shows the
        // counter does see allocations.
        processInPlace (stage, buffer);
        EXPECT_GT (counter.count(), 0u);
    }

    {
        ScopedAllocationCounter counter;

        // Four more blocks with nothing left to design must make no allocation.
        for (int block = 0; block < 4; ++block)
            processInPlace (stage, buffer);

        EXPECT_EQ (counter.count(), 0u);
    }
}

} // namespace
