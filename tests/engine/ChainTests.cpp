// The signal chain as a whole: meters, modes, output stages, mix, gain and robustness.
#include "engine/BandLeveler.h"
#include "engine/FerrinAudioProcessor.h"
#include "engine/ParameterIds.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/AssertionCounter.h"
#include "tests/support/PlainParameterValues.h"
#include "tests/support/PreparedChain.h"
#include "tests/support/SignalMeasures.h"
#include "tests/support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <xmmintrin.h>
#include <functional>

namespace
{
using SignalMeasures::allFinite;
using TestSignals::sine;
using TestSignals::noise;

// The level that the three-band sum is expected to come out at when both levelers and the clipper
// pass the signal unchanged: 10^(-8/20). For example, a 0.25 sine should leave the chain at about
// 0.0995.
constexpr float bandSumGain = 0.39810717f; // -8 dB

/** Magnitude at f of a fourth-order Linkwitz-Riley section: two second-order Butterworth
    sections, bilinear with the cut-off pre-warped, so |LP| = 1 / (1 + r) and |HP| = r / (1 + r)
    with r = (tan (pi f / rate) / tan (pi cut-off / rate))^4. */
double linkwitzRiley (bool lowPass, double frequency, double cutoff, double rate)
{
    const auto pi = juce::MathConstants<double>::pi;
    // The frequency must stay below half the rate, where the tangent is finite. At f equal to the
    // cut-off the ratio is 1, so r is 1 and both sections return 0.5, the -6 dB crossing point of
    // a Linkwitz-Riley pair.
    const auto r = std::pow (std::tan (pi * frequency / rate) / std::tan (pi * cutoff / rate), 4.0);
    return (lowPass ? 1.0 : r) / (1.0 + r);
}

/** Settings under which the levelers pass a signal below full scale unchanged and the output
    stage is a clipper that such a signal never reaches. */
void makeTransparent (PreparedChain& chain)
{
    // The floor gain is 10^(-range/20), as the single-band reference test computes it, so a range
    // of 0 puts the floor at full scale.
    chain.set (ParameterIds::range, 0.0f);
    // A limiter value of 1 selects the clipper, 0 selects the limiter, and 2 selects neither
    // output stage, as the allocation modes below use them.
    chain.set (ParameterIds::limiter, 1.0f);
}
} // namespace

//==============================================================================
TEST (ProcessingChain, PeakLevelIsTheLargestMagnitudeOverAllChannels)
{
    // The peak sits at -0.75 in the middle channel, so the result shows that the sign is dropped
    // and every channel is scanned.
    juce::AudioBuffer<float> buffer (3, 4);
    buffer.clear();
    buffer.setSample (0, 1, 0.25f);
    buffer.setSample (1, 3, -0.75f);
    buffer.setSample (2, 0, 0.5f);

    EXPECT_EQ (FerrinAudioProcessor::peakLevel (juce::dsp::AudioBlock<float> (buffer)), 0.75f);

    // Both a zero-length buffer and a default-constructed block with no channels must give 0, not
    // a stale or undefined value.
    juce::AudioBuffer<float> empty (2, 0);
    EXPECT_EQ (FerrinAudioProcessor::peakLevel (juce::dsp::AudioBlock<float> (empty)), 0.0f);
    EXPECT_EQ (FerrinAudioProcessor::peakLevel (juce::dsp::AudioBlock<float>()), 0.0f);
}

TEST (ProcessingChain, SingleBandMetersRepeatTheWholeSignalsPeaks)
{
    PreparedChain chain;
    auto signal = sine (48000.0, 1000.0f, 0.25f, 512);
    chain.run (signal);

    // Meters 0 to 2 hold each band before its leveler and meters 3 to 5 hold them after it. With a
    // single band, the three slots of each group carry the same whole-signal value.
    const auto m = chain.meters();
    EXPECT_NEAR (m[0], 0.25f, 1.0e-4f);
    EXPECT_EQ (m[1], m[0]);
    EXPECT_EQ (m[2], m[0]);
    // far above the default floor (-99 dB) and its knee, so the leveler lifts the peaks to full scale
    EXPECT_NEAR (m[3], 1.0f, 1.0e-5f);
    EXPECT_EQ (m[4], m[3]);
    EXPECT_EQ (m[5], m[3]);
}

TEST (ProcessingChain, MultibandMetersShowEachBandBeforeAndAfterItsLeveler)
{
    constexpr double rate = 48000.0;
    constexpr double firstCrossover = 500.0, secondCrossover = 5000.0;
    constexpr float amplitude = 0.5f;
    // The default floor gain is 10^(-99/20), about 1.1e-5. The band levels are compared with it at
    // 1.5 and 0.5 times to decide which behaviour to expect.
    const auto floorGain = std::pow (10.0, -99.0 * 0.05); // "range" at its default

    // Whole blocks of these frequencies hold samples within 0.25 % of the crest.
    for (const auto frequency : { 100.0, 500.0, 1000.0, 5000.0 })
    {
        PreparedChain chain (rate);
        chain.set (ParameterIds::multiband, 1.0f);
        chain.set (ParameterIds::hardKnee, 1.0f);
        chain.set (ParameterIds::crossoverLow, (float) firstCrossover);
        chain.set (ParameterIds::crossoverHigh, (float) secondCrossover);

        // 48000 samples is one second at this rate, long enough for the crossover filters to
        // settle before the meters are read.
        auto signal = sine (rate, (float) frequency, amplitude, 48000);
        chain.run (signal);
        const auto m = chain.meters();

        // low = LP(f_lo) then an all-pass; mid = HP(f_lo) then LP(f_hi); high = HP(f_lo) then HP(f_hi)
        const std::array<double, 3> response {
            linkwitzRiley (true, frequency, firstCrossover, rate),
            linkwitzRiley (false, frequency, firstCrossover, rate) * linkwitzRiley (true, frequency, secondCrossover, rate),
            linkwitzRiley (false, frequency, firstCrossover, rate) * linkwitzRiley (false, frequency, secondCrossover, rate)
        };

        for (size_t band = 0; band < 3; ++band)
        {
            // For example, at 500 Hz the low band is LP at its own cut-off, 0.5, giving 0.25, far
            // above the floor. At 100 Hz the high band is about 0.2^4 times 0.02^4 times 0.5,
            // roughly 1e-10, far below it.
            const auto before = amplitude * response[band];
            // The tolerance of 0.5 % of the amplitude covers the sampled crest falling slightly
            // short of the true peak.
            EXPECT_NEAR (m[band], before, 5.0e-3 * amplitude) << frequency << " Hz, band " << band;

            // With the hard knee a band above the floor leaves its leveler with its peaks at full
            // scale; a band far below it passes unchanged.
            if (before > 1.5 * floorGain)
                EXPECT_NEAR (m[3 + band], 1.0f, 1.0e-5f) << frequency << " Hz, band " << band;
            else if (before < 0.5 * floorGain)
                EXPECT_EQ (m[3 + band], m[band]) << frequency << " Hz, band " << band;
            else
                ADD_FAILURE() << "too close to the floor to tell: " << frequency << " Hz, band " << band;
        }
    }
}

TEST (ProcessingChain, BypassLeavesAudioAloneUntilProcessingResumes)
{
    // This first run leaves the meters non-zero, so the bypassed run that follows has something to
    // clear.
    PreparedChain chain;
    auto signal = sine (48000.0, 440.0f, 0.3f, 2048);
    chain.run (signal);

    auto input = noise (1024, 0.5f);
    auto bypassed = input;
    // The second argument runs the block through the bypassed path.
    chain.run (bypassed, true);

    // Bypass must be sample-exact, so each sample is compared with the untouched copy rather than
    // within a tolerance.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (bypassed.getSample (ch, i), input.getSample (ch, i));

    for (auto level : chain.meters())
        EXPECT_EQ (level, 0.0f);

    // Running un-bypassed again must bring every meter back above zero. This shows that bypass did
    // not leave the chain stuck.
    chain.run (input);

    for (auto level : chain.meters())
        EXPECT_GT (level, 0.0f);
}

TEST (ProcessingChain, ExchangedCrossoversGiveTheSameAudio)
{
    // Two chains share every setting except that their two crossover values are swapped.
    PreparedChain ordered, exchanged;

    for (auto* chain : { &ordered, &exchanged })
        chain->set (ParameterIds::multiband, 1.0f);

    ordered.set (ParameterIds::crossoverLow, 300.0f);
    ordered.set (ParameterIds::crossoverHigh, 3000.0f);
    exchanged.set (ParameterIds::crossoverLow, 3000.0f);
    exchanged.set (ParameterIds::crossoverHigh, 300.0f);

    auto a = noise (8192, 0.4f);
    auto b = a;
    ordered.run (a);
    exchanged.run (b);

    // Exact equality of every sample and every meter requires the chain to treat the pair the same
    // whichever order it is given in.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << ch << ", " << i;

    EXPECT_EQ (ordered.meters(), exchanged.meters());
}

TEST (ProcessingChain, LimiterAndClipperKeepEverySampleWithinFullScale)
{
    // Modes 0 and 1 are the limiter and the clipper, each tried with one band and with three.
    for (const auto mode : { 0.0f, 1.0f })
    {
        for (const auto multiband : { 0.0f, 1.0f })
        {
            PreparedChain chain;
            chain.set (ParameterIds::limiter, mode);
            chain.set (ParameterIds::multiband, multiband);
            chain.set (ParameterIds::range, 0.0f); // leaves an over-loud signal's peaks above 1

            // Noise at an amplitude of 4 is far above full scale, so the output stage alone has to
            // bring it down.
            auto signal = noise (16384, 4.0f);
            chain.run (signal);

            EXPECT_LE (signal.getMagnitude (0, signal.getNumSamples()), 1.0f) << mode << " " << multiband;
            // The lower bound makes sure the stage keeps the signal at a usable level rather than
            // silencing it.
            EXPECT_GT (signal.getMagnitude (0, signal.getNumSamples()), 0.5f) << mode << " " << multiband;
        }
    }
}

TEST (ProcessingChain, DryPartOfTheMixCanExceedFullScale)
{
    PreparedChain chain;
    chain.set (ParameterIds::limiter, 1.0f);
    chain.set (ParameterIds::mix, 0.5f);

    // A 3.0 sine is heavily clipped on the wet path. The check reads only the second half-second,
    // well after the mix ramp from full wet has finished.
    auto signal = sine (48000.0, 100.0f, 3.0f, 48000);
    chain.run (signal);

    // clipped wet (at most 1) plus half of a 3.0 dry peak
    EXPECT_GT (signal.getMagnitude (0, 24000, 24000), 1.5f);
}

TEST (ProcessingChain, NoMixGivesTheDryInputTimesTheOutputGainWhileTheChainRuns)
{
    PreparedChain chain;
    // A mix of 0 selects the dry path only, while three bands still run so the meters can be
    // checked afterwards.
    chain.set (ParameterIds::mix, 0.0f);
    chain.set (ParameterIds::gain, -6.0f);
    chain.set (ParameterIds::multiband, 1.0f);

    const auto input = noise (48000, 0.5f);
    auto output = input;
    chain.run (output);

    // -6 dB is a factor of about 0.501, applied to the dry signal after mixing.
    const auto gain = std::pow (10.0f, -6.0f * 0.05f);

    // After the mixer's 50 ms ramp from its prepared full wet mix, only the dry signal is left.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 4800; i < input.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (ch, i), input.getSample (ch, i) * gain) << ch << ", " << i;

    // The meters stay positive, which shows the levelers still process the wet path even though
    // none of it is heard.
    for (auto level : chain.meters())
        EXPECT_GT (level, 0.0f);
}

TEST (ProcessingChain, SingleBandIsTheLevelerThenClipperThenGain)
{
    PreparedChain chain;
    chain.set (ParameterIds::limiter, 1.0f);
    chain.set (ParameterIds::gain, -3.0f);
    chain.set (ParameterIds::attack, 5.0f);
    chain.set (ParameterIds::release, 80.0f);
    chain.set (ParameterIds::range, 40.0f);

    // A separate leveler, prepared with the same rate, block size and channel count, computes what
    // the chain's single band should produce.
    BandLeveler reference;
    reference.prepare ({ 48000.0, 512, 2 });
    // the values as stored after the round trip through the normalised range
    const auto raw = [&] (FerrinAudioProcessor::RawValue which) { return chain.processor.rawValues[which]->load(); };
    ASSERT_NEAR (raw (FerrinAudioProcessor::rawAttack), 5.0f, 1.0e-4f);
    // The stored times are in milliseconds, while the leveler takes seconds.
    reference.setAttack (raw (FerrinAudioProcessor::rawAttack) / 1000.0);
    reference.setRelease (raw (FerrinAudioProcessor::rawRelease) / 1000.0);
    reference.setFloorGain (std::pow (10.0f, -raw (FerrinAudioProcessor::rawRange) * 0.05f));
    reference.setKneeOn (true);

    // Quiet noise at 0.2 is raised five-fold between samples 2048 and 4095, so the leveler's gain
    // must both fall and recover.
    auto input = noise (8192, 0.2f);

    // bursts, so that the leveler both rises and falls
    for (int i = 2048; i < 4096; ++i)
        for (int ch = 0; ch < 2; ++ch)
            input.setSample (ch, i, input.getSample (ch, i) * 5.0f);

    auto output = input;
    chain.run (output);

    auto expected = input;

    // The reference is fed in the same 512-sample blocks it was prepared for, so its
    // block-by-block state follows the chain's.
    for (int start = 0; start < expected.getNumSamples(); start += 512)
    {
        auto block = juce::dsp::AudioBlock<float> (expected).getSubBlock ((size_t) start, 512);
        reference.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    // -3 dB from the stored raw value is a factor of about 0.708.
    const auto gain = std::pow (10.0f, raw (FerrinAudioProcessor::rawGain) * 0.05f);

    // The expected output is the leveler's result clamped to plus or minus 1 and then scaled,
    // compared bit for bit.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (ch, i), juce::jlimit (-1.0f, 1.0f, expected.getSample (ch, i)) * gain) << ch << ", " << i;
}

TEST (ProcessingChain, ThreeBandsAddUpFlatTimesTheBandSumAttenuation)
{
    constexpr double rate = 48000.0;
    constexpr float amplitude = 0.25f;

    // The list covers both crossover frequencies themselves, points between and beyond them, and
    // both ends of the audible range.
    for (const auto frequency : { 40.0f, 300.0f, 500.0f, 1000.0f, 4000.0f, 5000.0f, 9000.0f, 18000.0f })
    {
        PreparedChain chain (rate);
        // With the levelers at unity and the clipper out of reach, only the crossover sum shapes
        // the output.
        makeTransparent (chain);
        chain.set (ParameterIds::multiband, 1.0f);
        chain.set (ParameterIds::crossoverLow, 500.0f);
        chain.set (ParameterIds::crossoverHigh, 5000.0f);

        // 96000 samples gives two seconds, and only the second one is measured.
        const auto input = sine (rate, frequency, amplitude, 96000);
        auto output = input;
        chain.run (output);

        // the second second: whole periods of every test frequency, long after the filters settled
        EXPECT_NEAR (SignalMeasures::amplitudeAt (output, 0, rate, frequency, 48000, 48000), amplitude * bandSumGain, 1.0e-4) << frequency;
    }
}

TEST (ProcessingChain, ThreeBandsShiftThePhaseSoTheSumIsNotTheInput)
{
    PreparedChain chain;
    makeTransparent (chain);
    chain.set (ParameterIds::multiband, 1.0f);

    const auto input = sine (48000.0, 1000.0f, 0.25f, 48000);
    auto output = input;
    chain.run (output);

    // The largest gap over the second half is used, after the filters have settled.
    float largestDifference = 0.0f;

    for (int i = 24000; i < 48000; ++i)
        largestDifference = juce::jmax (largestDifference, std::abs (output.getSample (0, i) - input.getSample (0, i) * bandSumGain));

    // The amplitude matches, as the flat-sum test shows, so a gap above 0.01 on a 0.0995 wave can
    // only come from the all-pass phase shift.
    EXPECT_GT (largestDifference, 0.01f);
}

TEST (ProcessingChain, DcBlockersRemoveAnOffset)
{
    // The pre-leveler and post-leveler blockers are each tested alone, on a constant offset of 0.3
    // lasting two seconds.
    for (const auto* blocker : { ParameterIds::dcOffsetPre, ParameterIds::dcOffsetPost })
    {
        PreparedChain chain;
        makeTransparent (chain);
        chain.set (blocker, 1.0f);

        juce::AudioBuffer<float> offset (2, 96000);
        offset.clear();

        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (offset.getWritePointer (ch), 0.3f, offset.getNumSamples());

        chain.run (offset);

        // The last 1000 samples must have decayed to under 1e-3 of full scale.
        EXPECT_LT (offset.getMagnitude (0, 95000, 1000), 1.0e-3f) << blocker;
    }
}

struct RateChange
{
    // The parameter ID of the blocker under test, followed by the rate the chain starts at and the
    // rate it is re-prepared for.
    const char* blocker;
    double firstRate, secondRate;
};

class DcBlockerAfterARateChange : public testing::TestWithParam<RateChange> {};

TEST_P (DcBlockerAfterARateChange, CutsAtTenHertzForTheNewRate)
{
    const auto p = GetParam();
    PreparedChain chain (p.firstRate);
    makeTransparent (chain);
    chain.set (p.blocker, 1.0f);

    // One second at the first rate builds up filter state designed for that rate before the
    // switch.
    auto warmUp = sine (p.firstRate, 10.0f, 0.5f, (int) p.firstRate);
    chain.run (warmUp);

    // The details are set first and then the chain is prepared at the new rate, in the order a
    // host uses.
    chain.processor.setRateAndBufferSizeDetails (p.secondRate, chain.maxBlock);
    chain.processor.prepareToPlay (p.secondRate, chain.maxBlock);

    constexpr float amplitude = 0.5f;
    const auto length = (int) p.secondRate; // one second: ten periods of 10 Hz
    // Three seconds at the new rate are generated, and only the third is measured.
    auto signal = sine (p.secondRate, 10.0f, amplitude, 3 * length);
    chain.run (signal);

    // Both blockers are Butterworth high-passes at 10 Hz (ninth order before the leveler, second
    // order after it): a 10 Hz sine comes out 3 dB down, once settled. Designed for the old rate,
    // the cut-off would sit near 4.6 or 21.8 Hz instead. The ninth order's single-precision
    // coefficients, with its poles this close to z = 1, move its response by some 0.1 dB.
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto measured = SignalMeasures::amplitudeAt (signal, ch, p.secondRate, 10.0, 2 * length, length);
        // The expected -3.0103 dB is 20·log10(1/√2), the gain of a Butterworth filter at its
        // cut-off.
        EXPECT_NEAR (20.0 * std::log10 (measured / amplitude), -3.0103, 0.2) << p.blocker << " channel " << ch;
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, DcBlockerAfterARateChange,
                          testing::Values (RateChange { ParameterIds::dcOffsetPre, 44100.0, 96000.0 },
                                           RateChange { ParameterIds::dcOffsetPre, 96000.0, 44100.0 },
                                           RateChange { ParameterIds::dcOffsetPost, 44100.0, 96000.0 },
                                           RateChange { ParameterIds::dcOffsetPost, 96000.0, 44100.0 }),
                          [] (const testing::TestParamInfo<RateChange>& param)
                          {
                              // The names read, for example, "Pre_44100_to_96000". The blocker is
                              // identified by comparing pointers to the same ID constant.
                              return std::string (param.param.blocker == ParameterIds::dcOffsetPre ? "Pre_" : "Post_")
                                     + std::to_string ((int) param.param.firstRate) + "_to_" + std::to_string ((int) param.param.secondRate);
                          });

TEST (ProcessingChain, AnEmptyBlockWritesZeroMeters)
{
    for (const auto multiband : { 0.0f, 1.0f })
    {
        PreparedChain chain;
        chain.set (ParameterIds::multiband, multiband);

        // A run with noise first makes the meters non-zero, so the empty block has to reset them.
        auto signal = noise (1024, 0.5f);
        chain.run (signal);

        juce::AudioBuffer<float> empty (2, 0);
        juce::MidiBuffer midi;
        chain.processor.processBlock (empty, midi);

        for (auto level : chain.meters())
            EXPECT_EQ (level, 0.0f) << multiband;
    }
}

TEST (ProcessingChain, AnEmptyBlockTouchesNoPartOfTheChain)
{
    // Without live assertions the counter would always read zero, so the test would prove nothing.
    if (! ScopedAssertionCounter::assertionsAreLive)
        GTEST_SKIP() << "the framework's assertions are compiled out in this build";

    for (const auto* mode : { ParameterIds::multiband, ParameterIds::dcOffsetPre, ParameterIds::dcOffsetPost })
    {
        PreparedChain chain;
        chain.set (mode, 1.0f);
        // The limiter is selected so that its path is among those an empty block could reach.
        chain.set (ParameterIds::limiter, 0.0f);

        auto signal = noise (1024, 0.5f);
        chain.run (signal);

        // Counting begins only after the warm-up run, so only the empty blocks, processed and
        // bypassed, are measured.
        ScopedAssertionCounter assertions;
        juce::MidiBuffer midi;

        for (int i = 0; i < 10; ++i)
        {
            juce::AudioBuffer<float> empty (2, 0);
            chain.processor.processBlock (empty, midi);
            chain.processor.processBlockBypassed (empty, midi);
        }

        EXPECT_EQ (assertions.count(), 0) << mode;
    }
}

TEST (ProcessingChain, ProcessesMonoInEveryMode)
{
    // A single channel with 256-sample blocks, with every optional stage switched on.
    PreparedChain chain (48000.0, 256, 1);
    chain.set (ParameterIds::multiband, 1.0f);
    chain.set (ParameterIds::dcOffsetPre, 1.0f);
    chain.set (ParameterIds::dcOffsetPost, 1.0f);

    auto signal = sine (48000.0, 220.0f, 0.1f, 4096, 1);
    chain.run (signal);

    EXPECT_TRUE (allFinite (signal));
    // In the last quarter the 0.1 input must come out larger, so the mono path is levelling rather
    // than muting.
    EXPECT_GT (signal.getMagnitude (0, 3072, 1024), 0.1f);
}

//==============================================================================
struct RateAndCrossovers
{
    double rate;
    float low, high;
};

class ChainAtEveryRate : public testing::TestWithParam<RateAndCrossovers> {};

TEST_P (ChainAtEveryRate, StaysFiniteWithCrossoversUpToTheTopOfTheirRange)
{
    const auto p = GetParam();
    // At 22050 Hz a 20000 Hz crossover lies above half the rate, at 11025 Hz. Equal crossovers at
    // 10 Hz and at 20000 Hz are covered as well, and the output is still expected to stay finite.
    PreparedChain chain (p.rate);
    chain.set (ParameterIds::multiband, 1.0f);
    chain.set (ParameterIds::dcOffsetPre, 1.0f);
    chain.set (ParameterIds::dcOffsetPost, 1.0f);
    chain.set (ParameterIds::crossoverLow, p.low);
    chain.set (ParameterIds::crossoverHigh, p.high);

    // One second of noise is used, and the second half must carry signal above 0.01.
    auto signal = noise ((int) p.rate, 0.5f);
    chain.run (signal);

    EXPECT_TRUE (allFinite (signal));
    EXPECT_GT (signal.getMagnitude (0, signal.getNumSamples() / 2, signal.getNumSamples() / 2), 0.01f);

    for (auto level : chain.meters())
        EXPECT_TRUE (std::isfinite (level));
}

INSTANTIATE_TEST_SUITE_P (Rates, ChainAtEveryRate,
                          testing::Values (RateAndCrossovers { 44100.0, 20000.0f, 20000.0f },
                                           RateAndCrossovers { 44100.0, 10.0f, 20000.0f },
                                           RateAndCrossovers { 48000.0, 19000.0f, 20000.0f },
                                           RateAndCrossovers { 96000.0, 10.0f, 20000.0f },
                                           RateAndCrossovers { 32000.0, 15000.0f, 20000.0f },
                                           RateAndCrossovers { 22050.0, 20000.0f, 20000.0f },
                                           RateAndCrossovers { 22050.0, 10.0f, 10.0f }),
                          [] (const testing::TestParamInfo<RateAndCrossovers>& param)
                          {
                              // The names read, for example, "44100Hz_20000_20000".
                              return std::to_string ((int) param.param.rate) + "Hz_" + std::to_string ((int) param.param.low)
                                     + "_" + std::to_string ((int) param.param.high);
                          });

//==============================================================================
TEST (ProcessingChain, PutsTheCallersFloatingPointModeBack)
{
    PreparedChain chain;
    auto signal = noise (512, 0.5f);

    const auto before = _mm_getcsr();
    // The test runner must not have disabled denormals already, or a chain that switches them off
    // without restoring them would go unnoticed.
    ASSERT_FALSE (juce::FloatVectorOperations::areDenormalsDisabled());
    chain.run (signal);
    EXPECT_EQ (_mm_getcsr(), before);

    // a caller's own mode, rounding included, comes back whole as well
    const auto callersMode = (before & ~0x6000u) | 0x6000u | 0x8040u; // round toward zero, FTZ, DAZ
    _mm_setcsr (callersMode);
    chain.run (signal);
    const auto after = _mm_getcsr();
    // The runner's own mode is put back before the check, so a failure cannot leave later tests
    // running in the changed mode.
    _mm_setcsr (before);
    EXPECT_EQ (after, callersMode);
}

//==============================================================================
struct Mode
{
    // The name also becomes the test name. The apply function sets the chain up before counting
    // begins.
    const char* name;
    std::function<void (PreparedChain&)> apply;
    // When set, blocks go through the bypassed path instead.
    bool bypassed = false;
    int channels = 2;
    // When given, this is called after each block with its index, to change settings mid-run.
    std::function<void (PreparedChain&, int)> moveBetweenBlocks = {};
};

/** Moves every parameter the chain reads, through the values that switch its paths: single and
    three bands, DC blockers, each output stage, a mix resting at 1 or ramping, unity gain. */
void moveEverything (PreparedChain& chain, int block)
{
    // Values are written straight into the processor's raw stores, which the chain reads at the
    // start of each block.
    auto& raw = chain.processor.rawValues;
    // Toggling multiband every 5 blocks, the pre blocker every 7 and the post blocker every 11
    // makes their on/off combinations keep changing.
    raw[FerrinAudioProcessor::rawMultiband]->store ((float) (block / 5 % 2));
    raw[FerrinAudioProcessor::rawDcOffsetPre]->store ((float) (block / 7 % 2));
    raw[FerrinAudioProcessor::rawDcOffsetPost]->store ((float) (block / 11 % 2));
    // This cycles the limiter, the clipper and no output stage, spending three blocks on each.
    raw[FerrinAudioProcessor::rawLimiter]->store ((float) (block / 3 % 3));
    // The mix stays at 1 for 25 blocks out of every 40 and then drops to 0.25, so the mix ramp
    // starts in both directions.
    raw[FerrinAudioProcessor::rawMix]->store (block % 40 < 25 ? 1.0f : 0.25f);
    raw[FerrinAudioProcessor::rawGain]->store (block % 4 == 0 ? -6.0f : 0.0f);
    raw[FerrinAudioProcessor::rawRange]->store ((float) (block % 100));
    raw[FerrinAudioProcessor::rawHardKnee]->store ((float) (block % 2));
    raw[FerrinAudioProcessor::rawRelease]->store (5.0f * (float) (block % 9));
    // This falls 50 Hz per block, reaching 5050 Hz by block 299. It therefore stays above the low
    // crossover, which reaches only 499 Hz.
    raw[FerrinAudioProcessor::rawCrossoverHigh]->store (20000.0f - 50.0f * (float) block);
}

class ChainWithoutAllocation : public testing::TestWithParam<Mode> {};

TEST_P (ChainWithoutAllocation, AllocatesNothingOnceSized)
{
    const auto channels = GetParam().channels;
    PreparedChain chain (48000.0, 512, channels);
    GetParam().apply (chain);

    auto signal = noise (512, 0.8f, channels);
    juce::MidiBuffer midi;
    size_t allocations = 0;

    {
        ScopedAllocationCounter counter;

        // Full blocks, shorter ones and an empty one, with settings moving between blocks.
        for (int i = 0; i < 300; ++i)
        {
            // The block lengths cycle through 512, 97 and 0, all over the same samples, which are
            // processed in place again on each pass.
            juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), channels, 0, i % 3 == 0 ? 512 : (i % 3 == 1 ? 97 : 0));

            if (GetParam().bypassed)
                chain.processor.processBlockBypassed (block, midi);
            else
                chain.processor.processBlock (block, midi);

            // Attack and the low crossover change after every block in every mode, not just the
            // moving ones.
            chain.processor.rawValues[FerrinAudioProcessor::rawAttack]->store (1.0f + (float) (i % 7));
            chain.processor.rawValues[FerrinAudioProcessor::rawCrossoverLow]->store (200.0f + (float) i);

            if (GetParam().moveBetweenBlocks)
                GetParam().moveBetweenBlocks (chain, i);
        }

        // The count is read while the counter is still in scope.
        allocations = counter.count();
    }

    EXPECT_EQ (allocations, 0u);
}

INSTANTIATE_TEST_SUITE_P (Modes, ChainWithoutAllocation,
                          testing::Values (Mode { "SingleBand", [] (PreparedChain&) {} },
                                           Mode { "Multiband", [] (PreparedChain& c) { c.set (ParameterIds::multiband, 1.0f); } },
                                           Mode { "BothDcBlockers", [] (PreparedChain& c) { c.set (ParameterIds::dcOffsetPre, 1.0f);
                                                                                    c.set (ParameterIds::dcOffsetPost, 1.0f); } },
                                           Mode { "MultibandEverything", [] (PreparedChain& c) { c.set (ParameterIds::multiband, 1.0f);
                                                                                         c.set (ParameterIds::dcOffsetPre, 1.0f);
                                                                                         c.set (ParameterIds::dcOffsetPost, 1.0f); } },
                                           Mode { "Limiter", [] (PreparedChain& c) { c.set (ParameterIds::limiter, 0.0f); } },
                                           Mode { "Clipper", [] (PreparedChain& c) { c.set (ParameterIds::limiter, 1.0f); } },
                                           Mode { "HalfMixAndGain", [] (PreparedChain& c) { c.set (ParameterIds::mix, 0.5f);
                                                                                    c.set (ParameterIds::gain, -6.0f); } },
                                           Mode { "NoOutputStage", [] (PreparedChain& c) { c.set (ParameterIds::multiband, 1.0f);
                                                                                   // A raw limiter value of 2 selects neither the
                                                                                   // limiter nor the clipper.
                                                                                   c.processor.rawValues[FerrinAudioProcessor::rawLimiter]->store (2.0f); } },
                                           Mode { "MonoEverything", [] (PreparedChain& c) { c.set (ParameterIds::multiband, 1.0f);
                                                                                    c.set (ParameterIds::dcOffsetPre, 1.0f);
                                                                                    c.set (ParameterIds::dcOffsetPost, 1.0f);
                                                                                    c.set (ParameterIds::limiter, 0.0f); }, false, 1 },
                                           Mode { "EverythingMoving", [] (PreparedChain&) {}, false, 2, moveEverything },
                                           Mode { "MonoEverythingMoving", [] (PreparedChain&) {}, false, 1, moveEverything },
                                           Mode { "Bypassed", [] (PreparedChain&) {}, true }),
                          [] (const testing::TestParamInfo<Mode>& param) { return std::string (param.param.name); });

//==============================================================================
TEST (ProcessingChain, CopesWithBlocksLongerThanAnnouncedAndWithANewRate)
{
    // The chain is prepared for 128-sample blocks, and blocks of 1000 and 4096 then go past that
    // announced size.
    PreparedChain chain (48000.0, 128);
    chain.set (ParameterIds::multiband, 1.0f);
    chain.set (ParameterIds::dcOffsetPre, 1.0f);
    chain.set (ParameterIds::mix, 0.5f);

    juce::MidiBuffer midi;

    for (const auto length : { 128, 1000, 4096, 64 })
    {
        auto signal = sine (48000.0, 300.0f, 0.2f, length);
        chain.processor.processBlock (signal, midi);
        EXPECT_TRUE (allFinite (signal)) << length;
        EXPECT_GT (signal.getMagnitude (0, 0, length), 0.05f) << length;
    }

    // The chain is re-prepared at double the rate and must then process a block cleanly.
    chain.processor.setRateAndBufferSizeDetails (96000.0, 256);
    chain.processor.prepareToPlay (96000.0, 256);

    auto signal = sine (96000.0, 300.0f, 0.2f, 256);
    chain.processor.processBlock (signal, midi);
    EXPECT_TRUE (allFinite (signal));
}

TEST (ProcessingChain, ProcessesEvenWithoutPreparation)
{
    // The processor never has prepareToPlay called, yet it must still produce finite audio and
    // update its first meter.
    FerrinAudioProcessor processor;
    auto signal = noise (256, 0.5f);
    juce::MidiBuffer midi;
    processor.processBlock (signal, midi);

    EXPECT_TRUE (allFinite (signal));
    EXPECT_GT (processor.meterLevels[0].load(), 0.0f);
}
