// The whole chain at every sample rate a host may run it at, from 8 kHz to 384 kHz, with the
// filters at the ends of their ranges: finite output without DC, and a flat band sum; at the high
// rates also with low crossovers, where the low band's all-pass lies closest to the unit circle.
#include "engine/FerrinAudioProcessor.h"
#include "engine/ParameterIds.h"
#include "engine/SinglePrecisionStability.h"
#include "tests/support/PreparedChain.h"
#include "tests/support/SignalMeasures.h"
#include "tests/support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

namespace
{
namespace Id = ParameterIds;

const double rates[] = { 8000.0, 44100.0, 48000.0, 96000.0, 192000.0, 352800.0, 384000.0 };

std::string rateName (double rate)
{
    return std::to_string ((int) rate) + "Hz";
}

//==============================================================================
struct Setting
{
    const char* name;
    std::function<void (PreparedChain&)> apply;
};

/** Multiband with both crossovers where they are asked to be; the lock, when on, is switched on
    first at the default crossovers (500 Hz and 5 kHz) and then one crossover is dragged, taking the
    other along. */
std::function<void (PreparedChain&)> multiband (float low, float high)
{
    return [low, high] (PreparedChain& c)
    {
        c.set (Id::multiband, 1.0f);
        c.set (Id::crossoverLow, low);
        c.set (Id::crossoverHigh, high);
    };
}

const Setting settings[] = {
    { "SingleBandClipper",                 [] (PreparedChain&) {} },
    { "PreDcClipper",                      [] (PreparedChain& c) { c.set (Id::dcOffsetPre, 1.0f); } },
    { "PreDcLimiter",                      [] (PreparedChain& c) { c.set (Id::dcOffsetPre, 1.0f); c.set (Id::limiter, 0.0f); } },
    { "PostDcClipper",                     [] (PreparedChain& c) { c.set (Id::dcOffsetPost, 1.0f); } },
    { "PostDcLimiter",                     [] (PreparedChain& c) { c.set (Id::dcOffsetPost, 1.0f); c.set (Id::limiter, 0.0f); } },
    { "BothDcLimiter",                     [] (PreparedChain& c) { c.set (Id::dcOffsetPre, 1.0f); c.set (Id::dcOffsetPost, 1.0f);
                                                                   c.set (Id::limiter, 0.0f); } },
    { "CrossoversAtMinimumClipper",        multiband (10.0f, 10.0f) },
    { "CrossoversAtMinimumBothDcLimiter",  [] (PreparedChain& c) { multiband (10.0f, 10.0f) (c); c.set (Id::dcOffsetPre, 1.0f);
                                                                   c.set (Id::dcOffsetPost, 1.0f); c.set (Id::limiter, 0.0f); } },
    { "CrossoversAtMaximumBothDcClipper",  [] (PreparedChain& c) { multiband (20000.0f, 20000.0f) (c); c.set (Id::dcOffsetPre, 1.0f);
                                                                   c.set (Id::dcOffsetPost, 1.0f); } },
    { "CrossoversApartPreDcLimiter",       [] (PreparedChain& c) { multiband (10.0f, 20000.0f) (c); c.set (Id::dcOffsetPre, 1.0f);
                                                                   c.set (Id::limiter, 0.0f); } },
    { "LockedLowDraggedDownPostDcClipper", [] (PreparedChain& c) { c.set (Id::multiband, 1.0f); c.set (Id::crossoverLock, 1.0f);
                                                                   c.set (Id::crossoverLow, 10.0f); c.set (Id::dcOffsetPost, 1.0f); } },
    { "LockedHighDraggedUpPreDcLimiter",   [] (PreparedChain& c) { c.set (Id::multiband, 1.0f); c.set (Id::crossoverLock, 1.0f);
                                                                   c.set (Id::crossoverHigh, 20000.0f); c.set (Id::dcOffsetPre, 1.0f);
                                                                   c.set (Id::limiter, 0.0f); } },
};

enum class Input { sine, noise };

using StabilityCase = std::tuple<const Setting*, double, Input>;

std::vector<const Setting*> allSettings()
{
    std::vector<const Setting*> all;

    for (const auto& s : settings)
        all.push_back (&s);

    return all;
}

class ChainStability : public testing::TestWithParam<StabilityCase> {};

TEST_P (ChainStability, StaysFiniteAndFreeOfDc)
{
    const auto [setting, rate, input] = GetParam();
    PreparedChain chain (rate);
    setting->apply (chain);

    // Three seconds of a 997 Hz sine at -12 dBFS, or two of broadband noise without a low end of
    // its own (see TestSignals) at the same level. An unstable filter shows within them as NaN, or
    // as full-scale DC once the leveler has lifted its drift.
    const auto length = (int) ((input == Input::sine ? 3.0 : 2.0) * rate);
    auto signal = input == Input::sine ? TestSignals::sine (rate, 997.0f, 0.25f, length)
                                       : TestSignals::differencedNoise (length, 0.25f, 2, 7);
    chain.run (signal);

    const auto tail = (int) (0.3 * rate);

    for (int ch = 0; ch < signal.getNumChannels(); ++ch)
    {
        double sum = 0.0;

        for (int i = 0; i < length; ++i)
        {
            const auto sample = signal.getSample (ch, i);
            ASSERT_TRUE (std::isfinite (sample)) << "channel " << ch << ", sample " << i;

            if (i >= length - tail)
                sum += sample;
        }

        EXPECT_LT (std::abs (sum / tail), 0.05) << "mean of the last 0.3 s, channel " << ch;
    }

    for (const auto level : chain.meters())
        EXPECT_TRUE (std::isfinite (level));
}

INSTANTIATE_TEST_SUITE_P (Table, ChainStability,
                          testing::Combine (testing::ValuesIn (allSettings()), testing::ValuesIn (rates),
                                            testing::Values (Input::sine, Input::noise)),
                          [] (const testing::TestParamInfo<StabilityCase>& param)
                          {
                              return std::string (std::get<0> (param.param)->name) + "_" + rateName (std::get<1> (param.param))
                                     + (std::get<2> (param.param) == Input::sine ? "_Sine" : "_Noise");
                          });

//==============================================================================
struct Crossovers
{
    const char* name;
    float low, high;
};

const Crossovers crossoverPairs[] = {
    { "BothAtMinimum", 10.0f, 10.0f },
    { "Apart", 10.0f, 20000.0f },
    { "BothAtMaximum", 20000.0f, 20000.0f },
    { "Defaults", 500.0f, 5000.0f },
};

using FlatnessCase = std::tuple<Crossovers, double>;

class BandSumAtEveryRate : public testing::TestWithParam<FlatnessCase> {};

TEST_P (BandSumAtEveryRate, IsFlatTimesTheBandSumAttenuation)
{
    // With "Range" at 0 dB the levelers pass a signal below full scale unchanged, and the clipper
    // never reaches it: what comes out is low + mid + high, which the all-passes make flat, times
    // -8 dB (0.39810717).
    const auto [crossovers, rate] = GetParam();
    constexpr float amplitude = 0.25f;
    constexpr double bandSumGain = 0.39810717;

    for (const auto frequency : { 20.0f, 100.0f, 1000.0f, 3000.0f, 15000.0f })
    {
        if (frequency >= 0.45 * rate)
            continue;

        PreparedChain chain (rate);
        chain.set (Id::range, 0.0f);
        chain.set (Id::limiter, 1.0f);
        multiband (crossovers.low, crossovers.high) (chain);

        // a quarter of a second to settle, then half a second (whole periods of every frequency)
        const auto settle = (int) (rate / 4), measure = (int) (rate / 2);
        auto signal = TestSignals::sine (rate, frequency, amplitude, settle + measure);
        chain.run (signal);

        for (int ch = 0; ch < 2; ++ch)
            EXPECT_NEAR (SignalMeasures::amplitudeAt (signal, ch, rate, frequency, settle, measure) / amplitude, bandSumGain, 1.0e-3)
                << frequency << " Hz, channel " << ch;
    }
}

INSTANTIATE_TEST_SUITE_P (Table, BandSumAtEveryRate,
                          testing::Combine (testing::ValuesIn (crossoverPairs), testing::ValuesIn (rates)),
                          [] (const testing::TestParamInfo<FlatnessCase>& param)
                          {
                              return std::string (std::get<0> (param.param).name) + "_" + rateName (std::get<1> (param.param));
                          });
//==============================================================================
// Low crossovers at high rates. There the low band's all-pass has its poles closest to z = 1,
// where float coefficients and float arithmetic can leave it stable but no longer the all-pass
// the crossovers need: the bands then no longer add up flat around the upper crossover.

const double highRates[] = { 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 };

enum class Spacing { equal, apart };

void PrintTo (Spacing spacing, std::ostream* os) { *os << (spacing == Spacing::equal ? "equal" : "apart"); }

/** The crossover pairs one case visits, in this order: the upper crossover in steps of 3 % up to
    40 Hz, or at the highest rates on to rate / 4800 (80 Hz at 384 kHz), where the all-pass's
    poles lie as far from z = 1 as they do at 10 Hz at 48 kHz; the lower one equal to it from
    10 Hz up, or an octave below it from 20 Hz up. Then the pairs that were measured off by up to
    1.65 dB through the built bundle (the failure alternated with the value: 21.21 Hz, 21.22 Hz and
    21.26 Hz at 384 kHz fell on different sides), and the two at 88.2 and 96 kHz where the
    bands' sum was furthest from flat while the float all-pass only had to be stable. */
std::vector<Crossovers> lowPairs (double rate, Spacing spacing)
{
    std::vector<Crossovers> pairs;
    const auto top = (float) juce::jmax (40.0, rate / 4800.0);

    for (auto high = spacing == Spacing::equal ? 10.0f : 20.0f; high <= top; high *= 1.03f)
        pairs.push_back ({ "grid", spacing == Spacing::equal ? high : high * 0.5f, high });

    if (spacing == Spacing::equal)
    {
        for (const auto f : { 10.63f, 12.5f, 21.21f, 21.22f, 21.26f, 25.0f })
            pairs.push_back ({ "reported", f, f });

        for (const auto f : { 10.294148f, 10.581072f })
            pairs.push_back ({ "furthest before", f, f });
    }
    else
    {
        pairs.push_back ({ "reported", 10.0f, 21.21f });
    }

    return pairs;
}

using LowCrossoverCase = std::tuple<double, Spacing>;

class BandSumAtLowCrossovers : public testing::TestWithParam<LowCrossoverCase> {};

TEST_P (BandSumAtLowCrossovers, IsFlatAtAndAroundBothCrossovers)
{
    // With "Range" at 0 dB the chain is low + mid + high times -8 dB, and the bands add up to the
    // input through an all-pass at either crossover: flat within 0.1 dB at every frequency. It is
    // measured from the response to a smooth pulse (TestSignals::pulse): the output's spectrum
    // divided by the pulse's at half an octave below, at and above each crossover; a sine there
    // would get that gain once settled. One chain goes through all the pairs as a slow sweep:
    // the crossovers glide to each pair over four blocks, then the pulse follows and the response
    // is left two and a half periods of the lower crossover to die away (to within 0.01 dB of
    // what it adds up to).
    const auto [rate, spacing] = GetParam();
    constexpr double bandSumGain = 0.39810717;
    constexpr float height = 0.5f;
    constexpr int blockSize = 512;

    PreparedChain chain (rate, blockSize);
    chain.set (Id::range, 0.0f);
    chain.set (Id::limiter, 1.0f);
    multiband (10.0f, 10.0f) (chain);

    struct Miss { std::string where; double decibels; };
    std::vector<Miss> misses;
    auto previous = Crossovers { "start", 10.0f, 10.0f };

    for (const auto& pair : lowPairs (rate, spacing))
    {
        for (int step = 1; step <= 4; ++step)
        {
            const auto t = (float) step / 4.0f;
            multiband (previous.low * std::pow (pair.low / previous.low, t), previous.high * std::pow (pair.high / previous.high, t)) (chain);
            juce::AudioBuffer<float> silence (2, blockSize);
            silence.clear();
            chain.run (silence);
        }

        previous = pair;

        const auto pulseLength = (int) (rate / (2.0 * std::sqrt (2.0) * pair.high));
        const auto length = pulseLength + (int) (2.5 / pair.low * rate);
        const auto input = TestSignals::pulse (pulseLength, height, length);
        auto output = input;
        chain.run (output);

        // (with the crossovers equal or an octave apart, some of these fall together)
        std::vector<double> frequencies;

        for (const auto f : { (double) pair.low, (double) pair.high })
            for (const auto factor : { std::sqrt (0.5), 1.0, std::sqrt (2.0) })
                if (std::none_of (frequencies.begin(), frequencies.end(), [&] (double g) { return std::abs (g - f * factor) < 1.0e-3; }))
                    frequencies.push_back (f * factor);

        const auto out = SignalMeasures::spectrumAt (output, 0, rate, frequencies, 0, length);
        const auto in = SignalMeasures::spectrumAt (input, 0, rate, frequencies, 0, pulseLength);

        for (size_t k = 0; k < frequencies.size(); ++k)
        {
            const auto decibels = 20.0 * std::log10 (std::abs (out[k] / in[k]) / bandSumGain);

            if (! (std::abs (decibels) <= 0.1))
            {
                std::ostringstream where;
                where << pair.name << " " << pair.low << " / " << pair.high << " Hz, at " << frequencies[k] << " Hz";
                misses.push_back ({ where.str(), decibels });
            }
        }
    }

    std::sort (misses.begin(), misses.end(), [] (const Miss& a, const Miss& b) { return std::abs (a.decibels) > std::abs (b.decibels); });
    std::ostringstream report;

    for (size_t i = 0; i < juce::jmin ((size_t) 10, misses.size()); ++i)
        report << "\n  " << misses[i].where << ": " << misses[i].decibels << " dB";

    EXPECT_TRUE (misses.empty()) << misses.size() << " measurements off by more than 0.1 dB, the largest:" << report.str();
}

INSTANTIATE_TEST_SUITE_P (Table, BandSumAtLowCrossovers,
                          testing::Combine (testing::ValuesIn (highRates), testing::Values (Spacing::equal, Spacing::apart)),
                          [] (const testing::TestParamInfo<LowCrossoverCase>& param)
                          {
                              return rateName (std::get<0> (param.param)) + (std::get<1> (param.param) == Spacing::equal ? "_Equal" : "_Apart");
                          });

//==============================================================================
TEST (ChainStability, TheAllPassChangesPrecisionWithoutAClick)
{
    // At 176.4 kHz an upper crossover near 30 Hz leaves the all-pass's float poles close enough to
    // their design for float at some values and not at the next: two such neighbours, as the
    // processor receives them from the parameter, found with the check itself. A 30 Hz sine plays
    // while the upper crossover steps between them every block, so that the all-pass's memory
    // goes from float to double and back 80 times. Handed over whole, the output stays as smooth
    // as the sine: its second difference stays near the sine's own, (2 pi 30 / 176400)^2 times its
    // amplitude, where memory lost or mixed up would make a step of about the low band's size.
    constexpr double rate = 176400.0;
    constexpr int blockSize = 512;

    PreparedChain chain (rate, blockSize);
    chain.set (Id::range, 0.0f);
    chain.set (Id::limiter, 1.0f);
    multiband (10.0f, 30.0f) (chain);

    float inFloat = 0.0f, inDouble = 0.0f;

    for (auto f = 29.0f; f < 33.0f && (inFloat == 0.0f || inDouble == 0.0f); f = std::nextafter (f, 100.0f))
    {
        chain.set (Id::crossoverHigh, f);
        const auto received = chain.processor.apvts.getRawParameterValue (Id::crossoverHigh)->load();
        const juce::dsp::IIR::Coefficients<float> floatDesign (juce::dsp::IIR::ArrayCoefficients<float>::makeAllPass (rate, received));
        const auto design = juce::dsp::IIR::ArrayCoefficients<double>::makeAllPass (rate, (double) received);
        (SinglePrecisionStability::canRunInFloat (floatDesign, design) ? inFloat : inDouble) = f;
    }

    ASSERT_GT (inFloat, 0.0f);
    ASSERT_GT (inDouble, 0.0f);
    chain.set (Id::crossoverHigh, inFloat);

    constexpr float amplitude = 0.25f;
    const auto settle = 100 * blockSize, switching = 80 * blockSize;
    auto signal = TestSignals::sine (rate, 30.0f, amplitude, settle + switching);
    juce::AudioBuffer<float> settling (signal.getArrayOfWritePointers(), 2, 0, settle);
    chain.run (settling);

    for (int b = 0; b < switching / blockSize; ++b)
    {
        chain.set (Id::crossoverHigh, b % 2 == 0 ? inDouble : inFloat);
        juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, settle + b * blockSize, blockSize);
        chain.run (block);
    }

    const auto smoothest = std::pow (2.0 * juce::MathConstants<double>::pi * 30.0 / rate, 2.0) * amplitude;

    for (int ch = 0; ch < 2; ++ch)
    {
        double largest = 0.0;

        for (int i = settle; i < settle + switching; ++i)
            largest = juce::jmax (largest, (double) std::abs (signal.getSample (ch, i) - 2.0f * signal.getSample (ch, i - 1) + signal.getSample (ch, i - 2)));

        EXPECT_LT (largest, 10.0 * smoothest) << "channel " << ch << ", crossovers 10 / " << inFloat << " and " << inDouble << " Hz";
    }
}
} // namespace
