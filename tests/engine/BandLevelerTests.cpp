/*
 * Tests BandLeveler, which follows a peak envelope shared by all channels and multiplies each
 * frame by a gain that raises that envelope to full scale. Helpers set a leveler up as the
 * processor does (prepare, then the attack, release, floor and knee setters) and run mono vectors
 * through it in place, so a test can read either the outputs or the per-sample factors. The cases
 * cover silence, inputs that pass through unchanged at or above full scale and below the floor, a
 * soft knee over the 0.002 band above the floor, and linear attack and release ramps that last
 * sample rate times seconds, truncated. They also cover re-aiming a running ramp when a time or
 * the rate changes, NaN inputs and rates, and process running without allocation.
 */
#include <gtest/gtest.h>

#include "engine/BandLeveler.h"
#include "tests/support/AllocationCounter.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    // The brace lists in the tests fill the fields in order (rate, attack, release, floor, knee);
    // the defaults give an instant attack, an instant release and a zero floor.
    struct LevelerSettings
    {
        double sampleRate = 48000.0;
        double attackSec = 0.0;
        double releaseSec = 0.0;
        // A linear gain: envelopes below it pass at factor 1, and 0 lets any envelope above zero
        // be levelled.
        float floorGain = 0.0f;
        // Selects the soft knee, which blends the factor across the band above the floor; off, the
        // factor jumps at the floor.
        bool kneeOn = true;
    };

    /** Sets a leveler up in the order the processor does: prepare, then the per-block setters. */
    void configure (BandLeveler& leveler, const LevelerSettings& settings, juce::uint32 numChannels = 1)
    {
        // The tests below show that preparing again at the same rate leaves a running ramp alone,
        // while a new rate re-aims it.
        leveler.prepare ({ settings.sampleRate, 512, numChannels });
        leveler.setAttack (settings.attackSec);
        leveler.setRelease (settings.releaseSec);
        leveler.setFloorGain (settings.floorGain);
        leveler.setKneeOn (settings.kneeOn);
    }

    void processInPlace (BandLeveler& leveler, juce::AudioBuffer<float>& buffer)
    {
        // The block wraps the buffer without copying, so the leveler writes its output back into
        // the buffer.
        juce::dsp::AudioBlock<float> block (buffer);
        leveler.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    /** Runs one mono block through the leveler and returns the output. */
    std::vector<float> processMono (BandLeveler& leveler, const std::vector<float>& input)
    {
        juce::AudioBuffer<float> buffer (1, (int) input.size());

        for (size_t i = 0; i < input.size(); ++i)
            buffer.setSample (0, (int) i, input[i]);

        processInPlace (leveler, buffer);

        std::vector<float> output (input.size());

        for (size_t i = 0; i < input.size(); ++i)
            output[i] = buffer.getSample (0, (int) i);

        return output;
    }

    std::vector<float> constant (size_t numSamples, float value)
    {
        return std::vector<float> (numSamples, value);
    }

    /** The gain the leveler applied at each sample of a mono block. */
    std::vector<float> factorsFor (BandLeveler& leveler, const std::vector<float>& input)
    {
        // Each factor is output divided by input, so every input sample must be non-zero or the
        // factor becomes inf or NaN.
        const auto output = processMono (leveler, input);
        std::vector<float> factors (input.size());

        for (size_t i = 0; i < input.size(); ++i)
            factors[i] = output[i] / input[i];

        return factors;
    }

    ::testing::AssertionResult relativelyNear (double actual, double expected, double tolerance)
    {
        // The tolerance scales with |expected|, so an expected value of 0 passes only on an exact
        // match.
        if (std::abs (actual - expected) <= tolerance * std::abs (expected))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << actual << " is not within " << tolerance * 100.0
                                             << " % of " << expected;
    }
}

//==============================================================================
TEST (BandLeveler, SilenceStaysSilent)
{
    BandLeveler leveler;
    // Two channels and four consecutive blocks of zeros: exact equality requires that silence
    // never turns into anything but 0, block after block.
    configure (leveler, { 48000.0, 0.005, 0.2, 0.01f, true }, 2);

    juce::AudioBuffer<float> buffer (2, 512);

    for (int block = 0; block < 4; ++block)
    {
        buffer.clear();
        processInPlace (leveler, buffer);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (buffer.getSample (channel, i), 0.0f) << "block " << block << ", sample " << i;
    }
}

TEST (BandLeveler, SilenceAfterSignalStaysSilent)
{
    BandLeveler leveler;
    configure (leveler, { 48000.0, 0.001, 0.05, 0.0f, true });

    // A 0.4 block raises the envelope; the 4096 zeros after it span the whole 50 ms release (2400
    // samples at 48 kHz) and still come out exactly 0, during the fall and after it.
    processMono (leveler, constant (256, 0.4f));
    const auto output = processMono (leveler, constant (4096, 0.0f));

    for (auto sample : output)
        ASSERT_EQ (sample, 0.0f);
}

TEST (BandLeveler, RisingPeaksWithOneSampleAttackComeOutAtFullScaleOnTheLoudestChannel)
{
    // Every sample's peak is above the last, between the floor (plus the knee) and full scale.
    // The loudest channel switches sides; the other channel gets the same factor, 1 / peak.
    struct Frame { float left, right; };
    const Frame frames[] = { { 0.05f, -0.02f }, { -0.03f, 0.1f }, { 0.25f, 0.2f },
                             { -0.1f, -0.5f }, { 0.9f, 0.0f }, { -0.45f, 0.95f } };

    BandLeveler leveler;
    // Floor 0.01, instant attack, 1 s release: each frame's peak is above the last, so the
    // envelope jumps to it and each frame's factor is 1 / its own peak.
    configure (leveler, { 48000.0, 0.0, 1.0, 0.01f, true }, 2);

    juce::AudioBuffer<float> buffer (2, (int) std::size (frames));

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        buffer.setSample (0, i, frames[i].left);
        buffer.setSample (1, i, frames[i].right);
    }

    processInPlace (leveler, buffer);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto peak = std::max (std::abs (frames[i].left), std::abs (frames[i].right));
        // On a tie the left channel counts as the loudest.
        const auto loudest = std::abs (frames[i].left) >= std::abs (frames[i].right) ? 0 : 1;

        EXPECT_NEAR (std::abs (buffer.getSample (loudest, i)), 1.0f, 1.0e-6f) << "sample " << i;
        // For example, frame 2 has a peak of 0.25 on the left, so the right channel's 0.2 comes
        // out as 0.2 / 0.25 = 0.8.
        EXPECT_NEAR (buffer.getSample (1 - loudest, i),
                     (loudest == 0 ? frames[i].right : frames[i].left) / peak, 1.0e-6f) << "sample " << i;
    }
}

TEST (BandLeveler, SineCrestsComeOutAtFullScaleAndNothingAboveIt)
{
    // With an instant attack and a long release the envelope catches every crest of a
    // 0.25 sine, so the crests come out at 1.0 and the rest of the wave below it.
    BandLeveler leveler;
    configure (leveler, { 48000.0, 0.0, 1.0, 0.001f, true });

    std::vector<float> input (4800);

    // A 200 Hz sine at 48 kHz has 240 samples per cycle, which is why the scan starts at sample
    // 240.
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 200.0 * (double) i / 48000.0);

    const auto output = processMono (leveler, input);

    auto largest = 0.0f;

    for (size_t i = 240; i < output.size(); ++i)   // past the first cycle
        largest = std::max (largest, std::abs (output[i]));

    // The largest magnitude over the remaining 4560 samples equals 1 within 1e-6: the crests reach
    // full scale and nothing overshoots.
    EXPECT_NEAR (largest, 1.0f, 1.0e-6f);
}

//==============================================================================
struct PassThroughCase
{
    const char* name;
    float floorGain;
    bool kneeOn;
    float input;
};

class BandLevelerPassThrough : public ::testing::TestWithParam<PassThroughCase> {};

TEST_P (BandLevelerPassThrough, FactorIsOne)
{
    const auto& param = GetParam();

    BandLeveler leveler;
    // Attack and release are both 0, so the envelope equals each sample's magnitude.
    configure (leveler, { 48000.0, 0.0, 0.0, param.floorGain, param.kneeOn });

    // The negated sample shows that the detector works on magnitudes.
    const auto input = std::vector<float> { param.input, -param.input, param.input, param.input };
    const auto output = processMono (leveler, input);

    // Exact equality: the factor must be exactly 1, not merely close to it.
    for (size_t i = 0; i < input.size(); ++i)
        EXPECT_EQ (output[i], input[i]) << "sample " << i;
}

// At or above 1.0 the factor stays 1, even at 1e6, so the leveler does not attenuate; below the
// floor it also stays 1, even 0.0001 under it, with either knee.
INSTANTIATE_TEST_SUITE_P (BandLeveler, BandLevelerPassThrough, ::testing::Values (
    PassThroughCase { "AtFullScale", 0.01f, true, 1.0f },
    PassThroughCase { "AboveFullScale", 0.01f, true, 1.5f },
    PassThroughCase { "FarAboveFullScale", 0.0f, false, 1.0e6f },
    PassThroughCase { "AboveFullScaleHardKnee", 0.5f, false, 4.0f },
    PassThroughCase { "BelowFloor", 0.5f, true, 0.25f },
    PassThroughCase { "JustBelowFloor", 0.5f, true, 0.4999f },
    PassThroughCase { "JustBelowFloorHardKnee", 0.5f, false, 0.4999f },
    PassThroughCase { "FarBelowFloor", 0.1f, false, 1.0e-5f }),
    [] (const auto& paramInfo) { return std::string (paramInfo.param.name); });

//==============================================================================
struct FullScaleCase
{
    const char* name;
    bool kneeOn;
    float input;
};

class BandLevelerZeroFloor : public ::testing::TestWithParam<FullScaleCase> {};

TEST_P (BandLevelerZeroFloor, LevelsToFullScale)
{
    // A floor of 0 (a range of 100 dB) levels every non-zero envelope; with the knee on,
    // only envelopes inside the knee band right above 0 are levelled less than fully.
    const auto& param = GetParam();

    BandLeveler leveler;
    configure (leveler, { 48000.0, 0.0, 0.0, 0.0f, param.kneeOn });

    const auto output = processMono (leveler, { param.input, -param.input, param.input });

    // 2e-7 is a little over one float step at 1.0.
    EXPECT_NEAR (output[0], 1.0f, 2.0e-7f);
    EXPECT_NEAR (output[1], -1.0f, 2.0e-7f);
    EXPECT_NEAR (output[2], 1.0f, 2.0e-7f);
}

// With the knee on, 0.0025 lies above the 0.002 band over a zero floor, so it is levelled fully;
// knee-on envelopes inside that band are covered by BandLevelerKnee.
INSTANTIATE_TEST_SUITE_P (BandLeveler, BandLevelerZeroFloor, ::testing::Values (
    FullScaleCase { "MicroscopicHardKnee", false, 1.0e-6f },
    FullScaleCase { "TinyHardKnee", false, 1.0e-3f },
    FullScaleCase { "QuietHardKnee", false, 0.3f },
    FullScaleCase { "NearlyFullHardKnee", false, 0.999f },
    FullScaleCase { "AboveKneeBand", true, 0.0025f },
    FullScaleCase { "Quiet", true, 0.3f }),
    [] (const auto& paramInfo) { return std::string (paramInfo.param.name); });

//==============================================================================
struct KneeCase
{
    const char* name;
    float floorGain;
    // The input is constant and attack and release are 0, so the envelope equals this value from
    // the first sample.
    float envelope;
    double softFactor;   // knee on
    double hardFactor;   // knee off
};

class BandLevelerKnee : public ::testing::TestWithParam<KneeCase> {};

TEST_P (BandLevelerKnee, FactorAtEnvelope)
{
    // Inside the 0.002 band above the floor the soft knee moves the factor from 1 toward
    // 1 / env in proportion to how far env lies into the band; the hard knee jumps straight
    // to 1 / env at the floor.
    const auto& param = GetParam();

    // Each knee setting gets a fresh leveler, so no envelope carries over from the other run.
    for (auto kneeOn : { true, false })
    {
        BandLeveler leveler;
        configure (leveler, { 48000.0, 0.0, 0.0, param.floorGain, kneeOn });

        const auto factors = factorsFor (leveler, constant (3, param.envelope));
        const auto expected = kneeOn ? param.softFactor : param.hardFactor;

        for (auto factor : factors)
            EXPECT_TRUE (relativelyNear (factor, expected, 1.0e-4)) << (kneeOn ? "soft" : "hard");
    }
}

// QuarterIntoBand worked through: env 0.1005 lies 0.0005 / 0.002 = 0.25 into the band above floor
// 0.1; the hard factor is 1 / 0.1005 = 9.950249, and the soft one is 1 + 0.25 × (9.950249 − 1) =
// 3.237562. AtFloor shows that the hard knee already levels at env = floor while the soft one is
// still at 1.
INSTANTIATE_TEST_SUITE_P (BandLeveler, BandLevelerKnee, ::testing::Values (
    KneeCase { "JustBelowFloor",    0.1f,   0.0999f, 1.0,      1.0 },
    KneeCase { "AtFloor",           0.1f,   0.1f,    1.0,      10.0 },
    KneeCase { "QuarterIntoBand",   0.1f,   0.1005f, 3.237562, 9.950249 },
    KneeCase { "HalfIntoBand",      0.1f,   0.101f,  5.450495, 9.900990 },
    KneeCase { "ThreeQuartersInto", 0.1f,   0.1015f, 7.639163, 9.852217 },
    KneeCase { "AboveBand",         0.1f,   0.2f,    5.0,      5.0 },
    KneeCase { "HighFloorHalfInto", 0.5f,   0.501f,  1.498004, 1.996008 },
    KneeCase { "HighFloorAboveBand",0.5f,   0.6f,    1.666667, 1.666667 },
    KneeCase { "ZeroFloorHalfInto", 0.0f,   0.001f,  500.5,    1000.0 }),
    [] (const auto& paramInfo) { return std::string (paramInfo.param.name); });

TEST (BandLeveler, SoftKneeFactorRisesSteadilyThroughTheBand)
{
    const auto floorGain = 0.05f;
    auto previous = 1.0f;

    for (int step = 1; step <= 10; ++step)
    {
        const auto envelope = floorGain + 0.0002f * (float) step - 0.0001f;

        // A fresh leveler per step lets a single sample set the envelope directly.
        BandLeveler leveler;
        configure (leveler, { 48000.0, 0.0, 0.0, floorGain, true });

        const auto factor = factorsFor (leveler, { envelope })[0];

        EXPECT_GT (factor, previous) << "step " << step;
        EXPECT_LT (factor, 1.0f / envelope) << "step " << step;
        previous = factor;
    }
}

//==============================================================================
struct OneSampleRampCase
{
    const char* name;
    double sampleRate;
    double seconds;
};

class BandLevelerOneSampleRamp : public ::testing::TestWithParam<OneSampleRampCase> {};

TEST_P (BandLevelerOneSampleRamp, AttackReachesPeakInOneSample)
{
    const auto& param = GetParam();

    BandLeveler leveler;
    configure (leveler, { param.sampleRate, param.seconds, 1.0, 0.01f, true });

    const auto output = processMono (leveler, { 0.0f, 0.5f, 0.5f });

    // A zero input gives a zero output while the envelope is still 0.
    EXPECT_EQ (output[0], 0.0f);
    EXPECT_FLOAT_EQ (output[1], 1.0f);
    EXPECT_FLOAT_EQ (output[2], 1.0f);
}

TEST_P (BandLevelerOneSampleRamp, ReleaseReachesPeakInOneSample)
{
    const auto& param = GetParam();

    BandLeveler leveler;
    configure (leveler, { param.sampleRate, 0.0, param.seconds, 0.01f, true });

    // After 0.8, a release of at most one sample drops the envelope to 0.2 at once, so the 0.2
    // samples come out at 1.
    const auto output = processMono (leveler, { 0.8f, 0.8f, 0.2f, 0.2f });

    EXPECT_FLOAT_EQ (output[1], 1.0f);
    EXPECT_FLOAT_EQ (output[2], 1.0f);
    EXPECT_FLOAT_EQ (output[3], 1.0f);
}

// NearlyOneSample is 44100 × 2.2e-5 = 0.9702 samples and HalfASample is 48000 × 1e-5 = 0.48; both
// are below one sample and behave as one.
INSTANTIATE_TEST_SUITE_P (BandLeveler, BandLevelerOneSampleRamp, ::testing::Values (
    OneSampleRampCase { "Zero", 48000.0, 0.0 },
    OneSampleRampCase { "ExactlyOneSample", 48000.0, 1.0 / 48000.0 },
    OneSampleRampCase { "HalfASample", 48000.0, 1.0e-5 },
    OneSampleRampCase { "NearlyOneSample", 44100.0, 2.2e-5 },
    OneSampleRampCase { "Negative", 48000.0, -0.5 }),
    [] (const auto& paramInfo) { return std::string (paramInfo.param.name); });

//==============================================================================
struct RampCase
{
    const char* name;
    double sampleRate;
    double seconds;
    int rampSamples;   // sample rate times seconds, truncated
};

class BandLevelerLinearRamp : public ::testing::TestWithParam<RampCase>
{
protected:
    // The envelope is a running single-precision sum, so its rounding error grows with
    // the number of steps.
    const double tolerance = 1.0e-5 + 1.0e-7 * GetParam().rampSamples;
};

TEST_P (BandLevelerLinearRamp, AttackRampsLinearlyOverExactlyTheAttackTime)
{
    const auto& param = GetParam();
    const auto n = param.rampSamples;

    BandLeveler leveler;
    // The knee is off, the floor is 0 and the release is instant, so only the attack shapes the
    // envelope.
    configure (leveler, { param.sampleRate, param.seconds, 0.0, 0.0f, false });

    // From an envelope of 0 to 0.5: after k samples the envelope is 0.5 k / n,
    // so the factor applied to the 0.5 input gives n / k, reaching 1 at k = n.
    const auto output = processMono (leveler, constant ((size_t) n + 8, 0.5f));

    // output[k - 1] is the k-th sample; with n = 10, sample 1 gives a factor of 10 and sample 5
    // gives 2.
    for (int k = 1; k <= n; ++k)
        EXPECT_TRUE (relativelyNear (output[(size_t) k - 1], (double) n / k, tolerance)) << "sample " << k;

    // The output is exactly 1 after the ramp, so the envelope lands exactly on its target rather
    // than only approaching it.
    for (size_t i = (size_t) n; i < output.size(); ++i)
        EXPECT_EQ (output[i], 1.0f) << "after the ramp, sample " << i + 1;
}

TEST_P (BandLevelerLinearRamp, ReleaseRampsLinearlyOverExactlyTheReleaseTime)
{
    const auto& param = GetParam();
    const auto n = param.rampSamples;

    BandLeveler leveler;
    configure (leveler, { param.sampleRate, 0.0, param.seconds, 0.0f, false });

    // Four samples of 0.8 with an instant attack set the envelope to 0.8 before the release ramp
    // starts.
    processMono (leveler, constant (4, 0.8f));

    // From 0.8 down to 0.2: after k samples the envelope is 0.8 - 0.6 k / n.
    const auto output = processMono (leveler, constant ((size_t) n + 8, 0.2f));

    // With n = 10, sample 5 has an envelope of 0.8 − 0.3 = 0.5, so its factor is 0.2 / 0.5 = 0.4.
    for (int k = 1; k <= n; ++k)
        EXPECT_TRUE (relativelyNear (output[(size_t) k - 1], 0.2 / (0.8 - 0.6 * k / n), tolerance)) << "sample " << k;

    for (size_t i = (size_t) n; i < output.size(); ++i)
        EXPECT_FLOAT_EQ (output[i], 1.0f) << "after the ramp, sample " << i + 1;
}

// At 44.1 kHz, 1 ms is 44.1 samples, truncated to 44, and 0.1 ms is 4.41, truncated to 4.
INSTANTIATE_TEST_SUITE_P (BandLeveler, BandLevelerLinearRamp, ::testing::Values (
    RampCase { "TwoSamples", 48000.0, 2.0 / 48000.0, 2 },
    RampCase { "TenAt1k", 1000.0, 0.010, 10 },
    RampCase { "SixteenAt1024", 1024.0, 1.0 / 64.0, 16 },
    RampCase { "OneMsAt48k", 48000.0, 0.001, 48 },
    RampCase { "OneMsAt44k1Truncated", 44100.0, 0.001, 44 },
    RampCase { "TenthMsAt44k1Truncated", 44100.0, 0.0001, 4 },
    RampCase { "TwentyMsAt48k", 48000.0, 0.02, 960 }),
    [] (const auto& paramInfo) { return std::string (paramInfo.param.name); });

//==============================================================================
TEST (BandLeveler, EnvelopeCarriesAcrossBlocksOfAnySize)
{
    const LevelerSettings settings { 48000.0, 0.002, 0.03, 0.01f, true };

    // A fixed seed makes the input the same on every run.
    juce::Random random (7);
    std::vector<float> input (2000);

    for (size_t i = 0; i < input.size(); ++i)
        input[i] = (random.nextFloat() * 2.0f - 1.0f) * (i < 1000 ? 0.6f : 0.05f);

    BandLeveler whole;
    configure (whole, settings);
    const auto expected = processMono (whole, input);

    BandLeveler pieces;
    configure (pieces, settings);

    // The sizes add up to 2000 and include blocks of 1 and 3 samples; each block's output must
    // match the single-block run bit for bit, so all envelope state carries from one process call
    // to the next.
    const size_t blockSizes[] = { 1, 7, 64, 500, 3, 1425 };
    size_t start = 0;

    for (auto size : blockSizes)
    {
        const auto output = processMono (pieces, std::vector<float> (input.begin() + (long) start,
                                                                      input.begin() + (long) (start + size)));

        for (size_t i = 0; i < size; ++i)
            ASSERT_EQ (output[i], expected[start + i]) << "sample " << start + i;

        start += size;
    }

    ASSERT_EQ (start, input.size());
}

TEST (BandLeveler, ChangingAttackMidRampReaimsFromThePresentEnvelope)
{
    BandLeveler leveler;
    // A 10-sample attack at 1 kHz with the knee off and a zero floor, so each factor is simply 0.5
    // / envelope.
    configure (leveler, { 1000.0, 0.010, 0.0, 0.0f, false });

    // 10-sample ramp from 0 to 0.5: after 4 samples the envelope is 0.2.
    const auto first = processMono (leveler, constant (4, 0.5f));
    EXPECT_TRUE (relativelyNear (first[3], 0.5 / 0.2, 1.0e-5));

    // Now 3 samples: from 0.2 to 0.5 in steps of 0.1.
    leveler.setAttack (0.003);
    // The shorter attack covers the remaining 0.3 in 3 steps of 0.1 instead of starting again from
    // 0.
    const auto second = processMono (leveler, constant (5, 0.5f));

    EXPECT_TRUE (relativelyNear (second[0], 0.5 / 0.3, 1.0e-5));
    EXPECT_TRUE (relativelyNear (second[1], 0.5 / 0.4, 1.0e-5));
    EXPECT_FLOAT_EQ (second[2], 1.0f);
    EXPECT_EQ (second[3], 1.0f);
    EXPECT_EQ (second[4], 1.0f);
}

TEST (BandLeveler, ChangingReleaseMidRampReaimsFromThePresentEnvelope)
{
    BandLeveler leveler;
    configure (leveler, { 1000.0, 0.0, 0.010, 0.0f, false });

    // Two samples of 0.5 with an instant attack set the envelope to 0.5.
    processMono (leveler, constant (2, 0.5f));

    // 10-sample ramp from 0.5 to 0.1: after 5 samples the envelope is 0.3.
    const auto first = processMono (leveler, constant (5, 0.1f));
    // The release step is (0.5 − 0.1) / 10 = 0.04, so after 5 samples the envelope is 0.3 and the
    // factor is 0.1 / 0.3.
    EXPECT_TRUE (relativelyNear (first[4], 0.1 / 0.3, 1.0e-5));

    // Now 2 samples: from 0.3 to 0.1 in steps of 0.1.
    leveler.setRelease (0.002);
    const auto second = processMono (leveler, constant (4, 0.1f));

    EXPECT_TRUE (relativelyNear (second[0], 0.1 / 0.2, 1.0e-5));
    EXPECT_FLOAT_EQ (second[1], 1.0f);
    EXPECT_FLOAT_EQ (second[2], 1.0f);
}

TEST (BandLeveler, SettingTheSameTimesAgainLeavesARunningRampAlone)
{
    // The processor sets the times before every block; only a change may re-aim.
    BandLeveler leveler;
    configure (leveler, { 1000.0, 0.010, 0.010, 0.0f, false });

    const auto first = processMono (leveler, constant (4, 0.5f));
    EXPECT_TRUE (relativelyNear (first[3], 0.5 / 0.2, 1.0e-5));

    // These values match configure, so none of these calls may disturb the ramp.
    leveler.setAttack (0.010);
    leveler.setRelease (0.010);
    leveler.setFloorGain (0.0f);
    leveler.setKneeOn (false);

    const auto second = processMono (leveler, constant (7, 0.5f));

    for (int k = 0; k < 6; ++k)
        EXPECT_TRUE (relativelyNear (second[(size_t) k], 0.5 / (0.05 * (k + 5)), 1.0e-5)) << "sample " << k;

    EXPECT_FLOAT_EQ (second[5], 1.0f);
    EXPECT_EQ (second[6], 1.0f);
}

TEST (BandLeveler, ARiseDuringAReleaseRestartsOverTheAttackTime)
{
    BandLeveler leveler;
    configure (leveler, { 1000.0, 0.004, 0.010, 0.0f, false });

    processMono (leveler, constant (8, 0.5f));   // envelope settles at 0.5

    // Release toward 0.1 over 10 samples: 0.5 - 0.04 k; after 5 samples 0.3.
    const auto falling = processMono (leveler, constant (5, 0.1f));
    EXPECT_TRUE (relativelyNear (falling[4], 0.1 / 0.3, 1.0e-5));

    // A peak of 0.9 restarts from 0.3 over the 4-sample attack: 0.45, 0.6, 0.75, 0.9.
    const auto rising = processMono (leveler, constant (6, 0.9f));

    // 0.9 / 0.45 = 2, 0.9 / 0.6 = 1.5 and 0.9 / 0.75 = 1.2.
    EXPECT_TRUE (relativelyNear (rising[0], 2.0, 1.0e-5));
    EXPECT_TRUE (relativelyNear (rising[1], 1.5, 1.0e-5));
    EXPECT_TRUE (relativelyNear (rising[2], 1.2, 1.0e-5));
    EXPECT_FLOAT_EQ (rising[3], 1.0f);
    EXPECT_FLOAT_EQ (rising[4], 1.0f);
    EXPECT_FLOAT_EQ (rising[5], 1.0f);
}

TEST (BandLeveler, OneGainForAllChannels)
{
    BandLeveler leveler;
    configure (leveler, { 48000.0, 0.0, 0.0, 0.01f, true }, 2);

    // The left channel stays at 0.1; a loud sample on the right lowers the left's gain
    // from 1 / 0.1 to 1 / 0.8 for that sample.
    juce::AudioBuffer<float> buffer (2, 3);

    for (int i = 0; i < 3; ++i)
        buffer.setSample (0, i, 0.1f);

    buffer.setSample (1, 0, 0.0f);
    buffer.setSample (1, 1, -0.8f);
    buffer.setSample (1, 2, 0.05f);

    processInPlace (leveler, buffer);

    // Frame 0: the peak is 0.1, so the factor is 10 and the silent right channel stays exactly 0.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 0), 1.0f);
    EXPECT_EQ (buffer.getSample (1, 0), 0.0f);

    // Frame 1: the peak is 0.8, so the factor is 1.25: the left gives 0.1 × 1.25 and the right
    // gives −1.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 1), 0.125f);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 1), -1.0f);

    // Frame 2: with an instant release the peak falls back to 0.1, so the right's 0.05 × 10 gives
    // 0.5.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 2), 1.0f);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 2), 0.5f);
}

TEST (BandLeveler, NaNSampleDoesNotDriveTheDetector)
{
    BandLeveler leveler;
    configure (leveler, { 48000.0, 0.0, 0.0, 0.01f, true }, 2);

    juce::AudioBuffer<float> buffer (2, 2);
    // The left NaN must not become the peak: frame 0's factor comes from the right's 0.25, giving
    // 4, while the NaN itself stays NaN.
    buffer.setSample (0, 0, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (1, 0, 0.25f);
    buffer.setSample (0, 1, 0.1f);
    buffer.setSample (1, 1, 0.25f);

    processInPlace (leveler, buffer);

    EXPECT_TRUE (std::isnan (buffer.getSample (0, 0)));
    EXPECT_FLOAT_EQ (buffer.getSample (1, 0), 1.0f);
    // The left's 0.1 × 4 = 0.4.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 1), 0.4f);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 1), 1.0f);
}

//==============================================================================
TEST (BandLeveler, BeforeTheFirstPrepareANewPeakTakesEffectAtOnce)
{
    BandLeveler leveler;

    // Without prepare, each change of peak, up or down, is levelled at once, as if both ramps
    // lasted one sample.
    const auto output = processMono (leveler, { 0.25f, 0.5f, 0.125f });

    EXPECT_FLOAT_EQ (output[0], 1.0f);
    EXPECT_FLOAT_EQ (output[1], 1.0f);
    EXPECT_FLOAT_EQ (output[2], 1.0f);
}

TEST (BandLeveler, PrepareWithTheSameSampleRateLeavesARunningRampAlone)
{
    BandLeveler leveler;
    configure (leveler, { 1000.0, 0.010, 0.0, 0.0f, false });

    const auto first = processMono (leveler, constant (4, 0.5f));
    EXPECT_TRUE (relativelyNear (first[3], 0.5 / 0.2, 1.0e-5));

    // The rate is the same 1000 Hz; a different block size and channel count do not disturb the
    // running ramp.
    leveler.prepare ({ 1000.0, 256, 2 });

    // Still the original ramp: 0.25, 0.3, ... 0.5 in steps of 0.05.
    const auto second = processMono (leveler, constant (7, 0.5f));

    for (int k = 0; k < 6; ++k)
        EXPECT_TRUE (relativelyNear (second[(size_t) k], 0.5 / (0.05 * (k + 5)), 1.0e-5)) << "sample " << k;

    EXPECT_EQ (second[6], 1.0f);
}

TEST (BandLeveler, PrepareWithANewSampleRateReaimsARunningRamp)
{
    BandLeveler leveler;
    configure (leveler, { 1000.0, 0.010, 0.0, 0.0f, false });

    processMono (leveler, constant (4, 0.5f));   // envelope 0.2, six samples to go

    // 0.010 s at 300 Hz is 3 samples: from 0.2 to 0.5 in steps of 0.1.
    leveler.prepare ({ 300.0, 256, 1 });
    const auto output = processMono (leveler, constant (4, 0.5f));

    // The new rate changes only the number of steps; the ramp still aims for 0.5 from the present
    // 0.2.
    EXPECT_TRUE (relativelyNear (output[0], 0.5 / 0.3, 1.0e-5));
    EXPECT_TRUE (relativelyNear (output[1], 0.5 / 0.4, 1.0e-5));
    EXPECT_FLOAT_EQ (output[2], 1.0f);
}

TEST (BandLeveler, NaNSampleRateCountsAsAChange)
{
    BandLeveler leveler;
    configure (leveler, { 1000.0, 0.010, 0.010, 0.0f, false });

    processMono (leveler, constant (4, 0.5f));   // envelope 0.2, six samples to go

    // A NaN rate gives no usable ramp length: the running ramp is re-aimed as a one-sample ramp.
    leveler.prepare ({ std::numeric_limits<double>::quiet_NaN(), 256, 1 });
    // The leftover ramp finishes within this one sample, so 0.5 gives a factor of 1.
    EXPECT_FLOAT_EQ (processMono (leveler, { 0.5f })[0], 1.0f);

    // Preparing with NaN again is harmless, and a real rate brings the 10-sample ramps back:
    // from 0.5 toward 0.1 in steps of 0.04.
    leveler.prepare ({ std::numeric_limits<double>::quiet_NaN(), 256, 1 });
    leveler.prepare ({ 1000.0, 256, 1 });

    const auto output = processMono (leveler, constant (2, 0.1f));
    // Release from 0.5 in steps of 0.04 gives envelopes of 0.46 and then 0.42.
    EXPECT_TRUE (relativelyNear (output[0], 0.1 / 0.46, 1.0e-5));
    EXPECT_TRUE (relativelyNear (output[1], 0.1 / 0.42, 1.0e-5));
}

//==============================================================================
TEST (BandLeveler, ProcessDoesNotAllocate)
{
    BandLeveler leveler;
    configure (leveler, { 48000.0, 0.005, 0.05, 0.01f, true }, 2);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::Random random (3);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 512; ++i)
            buffer.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);

    juce::dsp::AudioBlock<float> block (buffer);
    // The context is built before the counter starts, so only the setter and process calls are
    // counted.
    const juce::dsp::ProcessContextReplacing<float> context (block);

    // Each pass changes every setting, so re-aiming the ramps inside these calls must not allocate
    // either.
    ScopedAllocationCounter counter;

    for (int repeat = 0; repeat < 8; ++repeat)
    {
        leveler.setAttack (0.001 * (repeat + 1));
        leveler.setRelease (0.01 * (repeat + 1));
        leveler.setFloorGain (0.001f * (float) repeat);
        leveler.setKneeOn (repeat % 2 == 0);
        leveler.process (context);
    }

    EXPECT_EQ (counter.count(), 0u);
}
