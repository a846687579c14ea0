/*
 * Checks the Limiter through its prepare, set and process calls. Each test fills buffers from
 * small signal functions and compares every output sample against gains derived from the two
 * make-up constants. Every test first calls configureAsTheProcessorDoes, so each run starts from
 * the state a fresh prepare with a 0 dB threshold leaves. The expected values follow a linear
 * make-up ramp lasting one millisecond after preparation or a threshold change, then a steady gain
 * of fixedMakeUp, and a hard ceiling of 1.0 on every output sample. The parameterised suites
 * repeat these checks across sample rates, loud inputs, thresholds and re-prepare timings.
 */
#include <gtest/gtest.h>

#include "engine/Limiter.h"
#include "tests/support/AllocationCounter.h"

#include <cmath>
#include <functional>
#include <limits>

namespace
{
    /** +3.75 dB: the limiter's fixed make-up gain. */
    constexpr float fixedMakeUp = 1.5399265f;

    /** +13.75 dB: the make-up gain left behind by the limiter's initial threshold of -10 dB. */
    constexpr float initialMakeUp = 4.869675f;

    /** Sets a limiter up the way the processor's prepareToPlay does. */
    void configureAsTheProcessorDoes (Limiter& limiter, double sampleRate, juce::uint32 numChannels = 2)
    {
        // The maximum block size is 512, the largest buffer any test here passes. A 0 dB threshold
        // makes fixedMakeUp the steady target, while the ramp starts from initialMakeUp.
        limiter.prepare ({ sampleRate, 512, numChannels });
        limiter.setThreshold (0.0f);
        limiter.setAttack (10.0f);
        limiter.setRelease (10.0f);
    }

    void processInPlace (Limiter& limiter, juce::AudioBuffer<float>& buffer)
    {
        // The block wraps the buffer's own channels, so process overwrites the buffer and the
        // caller reads the result straight from it.
        juce::dsp::AudioBlock<float> block (buffer);
        limiter.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    /** Fills every channel of the buffer from a function of (channel, sample index). */
    void fill (juce::AudioBuffer<float>& buffer, const std::function<float (int, int)>& signal, int firstIndex = 0)
    {
        // firstIndex lets consecutive blocks continue one signal: block b passes b * 512, so
        // sample i reads index b * 512 + i instead of restarting at zero.
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (channel, i, signal (channel, firstIndex + i));
    }

    float sine (double frequency, double sampleRate, int index)
    {
        // Computed in double and narrowed only at the end, so calling it again for the expected
        // value gives the same float that went into the buffer.
        return (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (double) index / sampleRate);
    }
}

//==============================================================================
struct RateCase
{
    const char* name;
    double sampleRate;
    // At 22050 Hz one millisecond is 22.05 samples, hence 22. The tests use this both as the ramp
    // length and as the count of leading samples to skip.
    int rampSamples;   // one millisecond, rounded down
};

class LimiterAtRate : public ::testing::TestWithParam<RateCase> {};

TEST_P (LimiterAtRate, QuietSignalPassesWithTheMakeUpGainAfterTheFirstMillisecond)
{
    const auto& param = GetParam();

    Limiter limiter;
    configureAsTheProcessorDoes (limiter, param.sampleRate);

    // Peaks of 0.3 stay below -10 dBFS (0.316), so neither stage touches the signal.
    const auto signal = [&] (int channel, int i)
    {
        // Different frequencies on the two channels make a swapped or mixed channel show up as a
        // mismatch.
        return 0.3f * sine (channel == 0 ? 440.0 : 1250.0, param.sampleRate, i);
    };

    juce::AudioBuffer<float> buffer (2, 512);

    for (int block = 0; block < 4; ++block)
    {
        fill (buffer, signal, block * 512);
        processInPlace (limiter, buffer);

        for (int channel = 0; channel < 2; ++channel)
        {
            for (int i = 0; i < 512; ++i)
            {
                // Only the first rampSamples samples of block 0 still carry the ramp from
                // initialMakeUp. Every later sample must equal the input times fixedMakeUp to
                // float precision.
                if (block == 0 && i < param.rampSamples)
                    continue;

                ASSERT_FLOAT_EQ (buffer.getSample (channel, i), signal (channel, block * 512 + i) * fixedMakeUp)
                    << "block " << block << ", channel " << channel << ", sample " << i;
            }
        }
    }
}

TEST_P (LimiterAtRate, FirstMillisecondRampsTheMakeUpGainDown)
{
    const auto& param = GetParam();
    const auto n = param.rampSamples;

    Limiter limiter;
    configureAsTheProcessorDoes (limiter, param.sampleRate);

    // A constant 0.01 shows the gain directly. The ramp is linear from 4.869675 to 1.5399265
    // in n steps, the first sample already one step along and sample n - 1 on the target.
    const auto input = 0.01f;
    juce::AudioBuffer<float> buffer (2, 512);
    fill (buffer, [&] (int, int) { return input; });

    processInPlace (limiter, buffer);

    // The step is negative. At 48 kHz it is (1.5399265 - 4.869675) / 48 ≈ -0.06937, so sample 0
    // expects about 4.8003 and sample 47 lands on 1.5399265.
    const auto stepSize = (double) (fixedMakeUp - initialMakeUp) / n;

    for (int i = 0; i < n; ++i)
    {
        const auto expectedGain = (double) initialMakeUp + stepSize * (i + 1);

        EXPECT_NEAR (buffer.getSample (0, i) / input, expectedGain, 1.0e-4) << "sample " << i;
        // Identical input on both channels must give identical ramp values, so neither channel may
        // run ahead of or behind the other.
        EXPECT_EQ (buffer.getSample (1, i), buffer.getSample (0, i)) << "sample " << i;

        if (i > 0)
        {
            // Strictly decreasing values show that the ramp moves on every sample and never holds
            // a value.
            EXPECT_LT (buffer.getSample (0, i), buffer.getSample (0, i - 1)) << "sample " << i;
        }
    }

    // Sample n - 1 must sit exactly on the target, not one step short of it.
    EXPECT_FLOAT_EQ (buffer.getSample (0, n - 1), input * fixedMakeUp);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = n; i < 512; ++i)
            EXPECT_FLOAT_EQ (buffer.getSample (channel, i), input * fixedMakeUp) << "sample " << i;
}

TEST_P (LimiterAtRate, RampRunsOnAcrossSmallBlocks)
{
    const auto& param = GetParam();
    const auto n = param.rampSamples;

    Limiter limiter;
    // One channel and 5-sample blocks mean the ramp spans many process calls, so it must carry its
    // position from one call to the next.
    configureAsTheProcessorDoes (limiter, param.sampleRate, 1);

    const auto input = 0.01f;
    const auto stepSize = (double) (fixedMakeUp - initialMakeUp) / n;
    juce::AudioBuffer<float> buffer (1, 5);

    // The loop runs about 20 samples past the ramp. At 48 kHz start goes 0, 5, …, 65, covering
    // indices 0 to 69 and checking the gain stays on fixedMakeUp from index 48 on.
    for (int start = 0; start < n + 20; start += 5)
    {
        fill (buffer, [&] (int, int) { return input; });
        processInPlace (limiter, buffer);

        for (int i = 0; i < 5; ++i)
        {
            const auto index = start + i;
            // index counts samples since prepare, so the expected gain uses the same formula as
            // the single-block test.
            const auto expectedGain = index < n ? (double) initialMakeUp + stepSize * (index + 1)
                                                : (double) fixedMakeUp;

            EXPECT_NEAR (buffer.getSample (0, i) / input, expectedGain, 1.0e-4) << "sample " << index;
        }
    }
}

TEST_P (LimiterAtRate, FullScaleSquareSettlesWellBelowFullScale)
{
    const auto& param = GetParam();

    Limiter limiter;
    configureAsTheProcessorDoes (limiter, param.sampleRate);

    // The first stage alone brings a full-scale square to about 0.42, the make-up gain
    // then lifts it by 1.5399265; the second stage and the clip stay out of it.
    const auto expected = 0.42f * fixedMakeUp;
    // At 48 kHz the period is 480 samples: 240 at +1, then 240 at -1, a 100 Hz square.
    const auto period = (int) (param.sampleRate / 100.0);
    const auto square = [&] (int, int i) { return (i % period) < period / 2 ? 1.0f : -1.0f; };

    juce::AudioBuffer<float> buffer (2, 512);
    // At 48 kHz, 48000 / 512 truncates to 93 blocks. That is long enough to settle before only the
    // last block is checked.
    const auto totalBlocks = (int) (param.sampleRate / 512.0);   // about one second

    for (int block = 0; block < totalBlocks; ++block)
    {
        fill (buffer, square, block * 512);
        processInPlace (limiter, buffer);
    }

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 512; ++i)
            EXPECT_NEAR (std::abs (buffer.getSample (channel, i)), expected, expected * 0.03f)
                << "channel " << channel << ", sample " << i;
}

INSTANTIATE_TEST_SUITE_P (Limiter, LimiterAtRate, ::testing::Values (
    RateCase { "At22050", 22050.0, 22 },
    RateCase { "At44100", 44100.0, 44 },
    RateCase { "At48000", 48000.0, 48 },
    RateCase { "At96000", 96000.0, 96 }),
    [] (const auto& paramInfo) { return std::string (paramInfo.param.name); });

//==============================================================================
struct LoudInputCase
{
    const char* name;
    float amplitude;
    bool noise;   // else a square wave
};

class LimiterCeiling : public ::testing::TestWithParam<LoudInputCase> {};

TEST_P (LimiterCeiling, NothingLeavesAboveFullScale)
{
    const auto& param = GetParam();

    Limiter limiter;
    configureAsTheProcessorDoes (limiter, 48000.0);

    // A fixed seed keeps the noise identical on every run.
    juce::Random random (11);
    juce::AudioBuffer<float> buffer (2, 512);

    // From the very first block, while the make-up gain is still far above its target.
    for (int block = 0; block < 40; ++block)
    {
        // Noise draws fresh values for each block. The square flips sign every 37 samples, and
        // block * 512 continues its index across blocks.
        if (param.noise)
            fill (buffer, [&] (int, int) { return param.amplitude * (random.nextFloat() * 2.0f - 1.0f); });
        else
            fill (buffer, [&] (int, int i) { return (i / 37) % 2 == 0 ? param.amplitude : -param.amplitude; }, block * 512);

        processInPlace (limiter, buffer);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 512; ++i)
                ASSERT_LE (std::abs (buffer.getSample (channel, i)), 1.0f)
                    << "block " << block << ", channel " << channel << ", sample " << i;
    }
}

// Amplitudes go up to the largest finite float, where multiplying by a make-up gain above 1 would
// leave the float range. Every output must still stay within ±1.
INSTANTIATE_TEST_SUITE_P (Limiter, LimiterCeiling, ::testing::Values (
    LoudInputCase { "QuietNoise", 0.3f, true },
    LoudInputCase { "FullScaleNoise", 1.0f, true },
    LoudInputCase { "LoudNoise", 10.0f, true },
    LoudInputCase { "HugeNoise", 1.0e6f, true },
    LoudInputCase { "LargestFloatNoise", std::numeric_limits<float>::max(), true },
    LoudInputCase { "FullScaleSquare", 1.0f, false },
    LoudInputCase { "HugeSquare", 1.0e20f, false },
    LoudInputCase { "LargestFloatSquare", std::numeric_limits<float>::max(), false }),
    [] (const auto& paramInfo) { return std::string (paramInfo.param.name); });

TEST (Limiter, SuddenPeakAfterSilenceIsClippedToFullScale)
{
    // The first stage's 10 ms attack lets a sudden 0.9 through, the second stage sees it
    // below its threshold, and the make-up gain would carry it to 1.386: the clip stops it.
    Limiter limiter;
    configureAsTheProcessorDoes (limiter, 48000.0, 1);

    juce::AudioBuffer<float> buffer (1, 512);
    // The silent first block uses up the make-up ramp, so the second block meets the settled gain
    // with quiet envelopes just before the peaks.
    buffer.clear();
    processInPlace (limiter, buffer);

    buffer.clear();
    buffer.setSample (0, 100, 0.9f);
    buffer.setSample (0, 300, -0.9f);
    processInPlace (limiter, buffer);

    // Exact equality is required: 0.9 * 1.5399265 ≈ 1.386 is above full scale, so the output must
    // land on ±1.0 itself.
    EXPECT_EQ (buffer.getSample (0, 100), 1.0f);
    EXPECT_EQ (buffer.getSample (0, 300), -1.0f);
}

TEST (Limiter, ChannelsAreCompressedIndependently)
{
    // A 0.2 sine stays below both thresholds, so alone it would pass with only the make-up gain.
    const auto quiet = [] (int, int i) { return 0.2f * sine (300.0, 48000.0, i); };

    Limiter limiter;
    configureAsTheProcessorDoes (limiter, 48000.0);

    juce::Random random (5);
    juce::AudioBuffer<float> buffer (2, 512);

    for (int block = 0; block < 20; ++block)
    {
        for (int i = 0; i < 512; ++i)
        {
            buffer.setSample (0, i, random.nextFloat() * 2.0f - 1.0f);   // loud, far above both thresholds
            buffer.setSample (1, i, quiet (1, block * 512 + i));
        }

        processInPlace (limiter, buffer);

        // The quiet right channel comes through as if the left were silent.
        for (int i = block == 0 ? 48 : 0; i < 512; ++i)
            ASSERT_FLOAT_EQ (buffer.getSample (1, i), quiet (1, block * 512 + i) * fixedMakeUp)
                << "block " << block << ", sample " << i;
    }
}

//==============================================================================
struct ThresholdCase
{
    const char* name;
    float thresholdDb;
    // The expected steady gain for the threshold. Zero means the output must be exactly silent.
    float makeUpGain;
};

class LimiterThreshold : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P (LimiterThreshold, SetsTheMakeUpTarget)
{
    const auto& param = GetParam();

    Limiter limiter;
    configureAsTheProcessorDoes (limiter, 48000.0);
    // Replaces the 0 dB set by configure before any processing, so the ramp runs from
    // initialMakeUp toward this case's target.
    limiter.setThreshold (param.thresholdDb);

    // 0.01 is below the first stage's threshold in every case, so only the make-up gain acts.
    const auto input = 0.01f;
    juce::AudioBuffer<float> buffer (2, 512);

    // Three blocks leave the 48-sample ramp far behind, and only the last block is checked.
    for (int block = 0; block < 3; ++block)
    {
        fill (buffer, [&] (int, int) { return input; });
        processInPlace (limiter, buffer);
    }

    for (int channel = 0; channel < 2; ++channel)
    {
        for (int i = 0; i < 512; ++i)
        {
            // A zero target would make the relative tolerance zero, so those cases test for exact
            // silence instead.
            if (param.makeUpGain == 0.0f)
            {
                ASSERT_EQ (buffer.getSample (channel, i), 0.0f);
            }
            else
            {
                ASSERT_NEAR (buffer.getSample (channel, i) / input, param.makeUpGain, param.makeUpGain * 1.0e-4f);
            }
        }
    }
}

// 0 dB gives fixedMakeUp and -10 dB gives initialMakeUp. 100 dB and 150 dB both expect silence, so
// thresholds beyond 100 dB behave like 100 dB.
INSTANTIATE_TEST_SUITE_P (Limiter, LimiterThreshold, ::testing::Values (
    ThresholdCase { "ZeroDb", 0.0f, 1.5399265f },
    ThresholdCase { "MinusSixDb", -6.0f, 3.0725f },
    ThresholdCase { "MinusTenDb", -10.0f, 4.869675f },
    ThresholdCase { "HundredDb", 100.0f, 0.0f },
    ThresholdCase { "FarAboveHundredDb", 150.0f, 0.0f }),
    [] (const auto& paramInfo) { return std::string (paramInfo.param.name); });

TEST (Limiter, ThresholdChangeRampsOverOneMillisecond)
{
    Limiter limiter;
    configureAsTheProcessorDoes (limiter, 48000.0, 1);

    const auto input = 0.01f;
    juce::AudioBuffer<float> buffer (1, 512);
    fill (buffer, [&] (int, int) { return input; });
    // The first block uses up the initial ramp, so the threshold change starts from the steady
    // 1.5399265.
    processInPlace (limiter, buffer);

    // From 1.5399265 up to 3.0725 over 48 samples.
    limiter.setThreshold (-6.0f);
    fill (buffer, [&] (int, int) { return input; });
    processInPlace (limiter, buffer);

    for (int i = 0; i < 48; ++i)
    {
        // Sample 0 is already one step up: 1.5399265 + 1.5325735 / 48 ≈ 1.5719.
        const auto expectedGain = 1.5399265 + (3.0725 - 1.5399265) * (i + 1) / 48.0;
        EXPECT_NEAR (buffer.getSample (0, i) / input, expectedGain, 1.0e-3) << "sample " << i;
    }

    for (int i = 48; i < 512; ++i)
        EXPECT_NEAR (buffer.getSample (0, i) / input, 3.0725, 3.0e-4) << "sample " << i;
}

//==============================================================================
struct SecondPrepareCase
{
    const char* name;
    int samplesBefore;   // processed between the two prepareToPlay calls
};

class LimiterSecondPrepare : public ::testing::TestWithParam<SecondPrepareCase> {};

TEST_P (LimiterSecondPrepare, FindsTheThresholdSetAndGivesNoRamp)
{
    const auto& param = GetParam();
    const auto input = 0.01f;

    Limiter limiter;
    configureAsTheProcessorDoes (limiter, 48000.0);

    if (param.samplesBefore > 0)
    {
        juce::AudioBuffer<float> buffer (2, param.samplesBefore);
        fill (buffer, [&] (int, int) { return input; });
        processInPlace (limiter, buffer);
    }

    // This second configure uses the same threshold. It must put the gain on its target at once,
    // whether the first ramp had not started, was part way through or had finished.
    configureAsTheProcessorDoes (limiter, 48000.0);

    juce::AudioBuffer<float> buffer (2, 128);
    fill (buffer, [&] (int, int) { return input; });
    processInPlace (limiter, buffer);

    // Every sample from index 0 is checked, so even a single ramp step would fail.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 128; ++i)
            ASSERT_FLOAT_EQ (buffer.getSample (channel, i), input * fixedMakeUp) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P (Limiter, LimiterSecondPrepare, ::testing::Values (
    SecondPrepareCase { "Immediately", 0 },
    SecondPrepareCase { "DuringTheFirstRamp", 10 },
    SecondPrepareCase { "AfterTheFirstRamp", 1024 }),
    [] (const auto& paramInfo) { return std::string (paramInfo.param.name); });

TEST (Limiter, SecondPrepareClearsTheEnvelopes)
{
    // After a loud passage the stages hold their gain down; a new prepareToPlay starts clean,
    // so a quiet signal right afterwards passes with only the make-up gain.
    Limiter limiter;
    configureAsTheProcessorDoes (limiter, 48000.0, 1);

    juce::AudioBuffer<float> buffer (1, 512);

    for (int block = 0; block < 4; ++block)
    {
        // Alternating ±1 at full scale for four blocks drives both stages into gain reduction.
        fill (buffer, [] (int, int i) { return i % 2 == 0 ? 1.0f : -1.0f; });
        processInPlace (limiter, buffer);
    }

    configureAsTheProcessorDoes (limiter, 48000.0, 1);

    fill (buffer, [] (int, int) { return 0.2f; });
    processInPlace (limiter, buffer);

    // Every sample, including the first, must equal 0.2 * fixedMakeUp. This allows neither held
    // gain reduction nor a fresh ramp after the same-threshold prepare.
    for (int i = 0; i < 512; ++i)
        ASSERT_FLOAT_EQ (buffer.getSample (0, i), 0.2f * fixedMakeUp) << "sample " << i;
}

//==============================================================================
TEST (Limiter, ProcessDoesNotAllocate)
{
    Limiter limiter;
    configureAsTheProcessorDoes (limiter, 48000.0);

    juce::Random random (9);
    juce::AudioBuffer<float> buffer (2, 512);

    // Block and context are built once before the loop, so their construction happens outside
    // every counter's scope.
    juce::dsp::AudioBlock<float> block (buffer);
    const juce::dsp::ProcessContextReplacing<float> context (block);

    // The first block runs through the make-up ramp, the later ones without it.
    for (int repeat = 0; repeat < 4; ++repeat)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (channel, i, 2.0f * (random.nextFloat() * 2.0f - 1.0f));

        // A fresh counter for each repeat makes every block report its own count, including the
        // first block that carries the ramp.
        ScopedAllocationCounter counter;
        limiter.process (context);
        EXPECT_EQ (counter.count(), 0u) << "block " << repeat;
    }
}
