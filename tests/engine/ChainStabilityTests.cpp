// The whole chain at every sample rate a host may run it at, from 8 kHz to 384 kHz, with the
// filters at the ends of their ranges: finite output without DC, and a flat band sum.
#include "engine/FerrinAudioProcessor.h"
#include "engine/ParameterIds.h"
#include "tests/support/PreparedChain.h"
#include "tests/support/SignalMeasures.h"
#include "tests/support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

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
} // namespace
